// The start-up order of the process folders, as three tables: the card sections in the order
// the catalogue lists them, the file opening (input's own files and each folder's opener) and
// the consistency checks (input's own and each folder's); and the closing at the run's end, each
// folder's closer. A folder adds its row here, at its place; nothing is installed into a lower
// layer but the card sections, which the project reader (input/cards) must know before it
// reads. Called by the per-run driver.
#pragma once

class main_var_struct;

// Hands every folder's card section to the card catalogue, in the table's order (again: no
// change); before any project is read.
void install_process_cards();
// Opens the files the options ask for, row by row; the first row that leaves a stop ends it.
void main_openfiles(main_var_struct* var);
// Tests the options against each other, row by row; the first refusal (in the error record)
// ends the checks. The result carries no meaning.
int main_consistency_checks(main_var_struct* var);
// Closes every file of the run state, row by row (the permafrost diagnostics are written first),
// handles never opened or already closed left as they are, and detaches the error reporter from
// the run's summary file. Called at the end of every run, whatever stopped it.
void main_close_all_files(main_var_struct* var);
