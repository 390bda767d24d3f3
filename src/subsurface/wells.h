// Wells of the groundwater model, held in a process-wide list that lives for one run.
// The run-state record's destructor and the end-of-program clean-up empty it.
#pragma once

// Deletes every well of the process-wide list and leaves it empty.
void wlDestroyWellList();
