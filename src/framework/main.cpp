// Program entry: everything happens in korve_main (framework/run_modes.h).
#include "framework/run_modes.h"

int main(int argc, char** argv) {
    return korve_main(argc, argv);
}
