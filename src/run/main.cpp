// Program entry: everything happens in korve_main (run/run_modes.h), after the thread
// runtime has been given a short spin (framework/threads.h) and memory that runs out anywhere
// has been made to end the process with a line of its own (framework/alloc.h).
#include "framework/alloc.h"
#include "framework/threads.h"
#include "run/run_modes.h"

int main(int argc, char** argv) {
    threads_short_spin(argv);
    alloc_end_on_bad_alloc();
    return korve_main(argc, argv);
}
