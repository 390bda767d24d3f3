// The start of the current rain event and of each event of the rain file, which the project
// reader sets for a uniform-rain run and the rain reader sets as it reads the file's events.
#pragma once

class main_var_struct;

// The current rain event starts at year y, month mo, day d, hour h, minute mi.
void input_set_event_date(main_var_struct* var, int y, int mo, int d, int h, int mi);
// The current event's year alone (1000 when the rain file holds no more data).
void input_set_event_year(main_var_struct* var, int y);
// Event i (1-based) of the rain file starts at Julian time `julian`.
void input_set_event_start(main_var_struct* var, int i, double julian);

// The kinds of rain periods the rain reader found in the current event of the rain file: radar
// (0 none, 1 values per gage, 2 grid files), GAGES depth cards, RATES cards.
void input_set_rain_file_kinds(main_var_struct* var, int radar, int gages, int rates);
