// Time series read from series files and mapping tables, held in a process-wide list
// with its index table; both live for one run.
#pragma once

// Frees every series and empties the list and the index table.
void tsDestroyTheList();
