// Program entry: everything happens in korve_main (run/run_modes.h).
#include "run/run_modes.h"

int main(int argc, char** argv) {
    return korve_main(argc, argv);
}
