#include "overland/dikes.h"

// The low-spot weirs are not built yet: the start-up refuses a low-spot file, so this pass
// never finds a low spot to serve.
void lowspot_q(main_var_struct* /*mv*/, double /*dt*/, double* /*lost*/, double* /*gained*/) {}
