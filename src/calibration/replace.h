// Parameter replacement: trial values of batch and calibration runs put into input lines.
// The line readers call DoingReplace after every line and hand the line to rpReplaceValues
// while replacement is active.
#pragma once

#include <string>

// Non-zero while parameter replacement is active in the process.
int DoingReplace();
// Rewrites the bracketed keys of `line` with their current values, in place.
void rpReplaceValues(std::string& line);
// Frees the process-wide parameter-replacement set and leaves it empty.
void rpDestroyReplaceSet();
