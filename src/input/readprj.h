// Options into the run state: the first working step of every run. Has the project file read
// into the two option records and the option groups of the run state and copies them, with the
// settings that no single card holds (method flags, mapping-table presence, unit changes,
// composed file names), into the working fields that every later step reads; each process
// folder's section derives its own. Called by the per-run driver.
#pragma once

class main_var_struct;
struct dq_records;

// The option records and every folder's option group of `var`, as one reading fills them.
dq_records project_records(main_var_struct* var);
// Reads `project_file` into the option records of `var` and copies them into its working
// fields; a missing project (code 3) or the TALF map type (code 5) stop the run.
void main_readprj(char* project_file, main_var_struct* var);
// The copy alone, on option records already filled: everything main_readprj does after the
// reading, from the missing-project test on.
void main_copy_options(main_var_struct* var);
// Sets the calendar fields (year ... second, start_hhmm, start_yyyymmdd) from the START_DATE and
// START_TIME of the job record.
void set_calendar_from_start_cards(main_var_struct* var);

// What the processes' set-ups change in the working fields derived from the cards, at their
// place in the start-up:

// What the soil's set-up derives into the input's state: the node dimension of the Richards columns (their largest node count plus two).
void input_set_richards_node_count(main_var_struct* var, int count);
