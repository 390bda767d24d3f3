// Program entry: everything happens in korve_main (run/run_modes.h), after the thread
// runtime has been given a short spin (framework/threads.h).
#include "framework/threads.h"
#include "run/run_modes.h"

int main(int argc, char** argv) {
    threads_short_spin(argv);
    return korve_main(argc, argv);
}
