#include "input/elevseries.h"

// No series is ever put on the list until the series reader exists.
void elDestroyTheList() {}
