#include "calibration/replace.h"

// Replacement becomes active only once a value file has been read; until the
// replacement cards are built nothing switches it on.
int DoingReplace() { return 0; }

void rpReplaceValues(std::string&) {}

// Nothing builds a replacement set until the replacement cards exist.
void rpDestroyReplaceSet() {}
