// Elevation series read from series files, held in a process-wide list that lives for
// one run.
#pragma once

// Frees every series and empties the list.
void elDestroyTheList();
