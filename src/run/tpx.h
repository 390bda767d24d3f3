// Land-management coupling: a run inside the TPX framework exchanges GRASS maps and a
// two-number day file with the BRUK ecological model through the folder "exchange/". The
// start-up chain reads BRUK's maps before the first event; the event-over step writes the
// model's maps at the end of every event and reads BRUK's answers back for the next one.
#pragma once

class main_var_struct;

// Start-up: with TPX, BRUK and BRUK_FIRST, replaces soil moisture, roughness and saturated
// conductivity by BRUK's maps; a map that cannot be opened stops the run.
void main_tpx_init(main_var_struct* var);
// End of an event: writes the exchange maps and the day file and, unless the event was the
// last or the only one asked for, reads BRUK's maps back. False after a stop.
bool tpx_exchange_at_event_end(main_var_struct* var);
// Whole days from 01:00 on 31 December of the year before `now`'s year to `t`.
int tpx_day_number(double now, double t);
