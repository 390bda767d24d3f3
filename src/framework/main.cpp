// Program entry: banner, command line and run-mode dispatch.
#include <cstdio>
#include <cstring>

#include "framework/run_context.h"

static const double KORVE_VERSION = 7.0;
static const char KORVE_VERSION_LETTER = ' ';

int main(int argc, char** argv) {
    std::printf("Parallel version of KORVE (%2.1lf%c) with SCE (OpenMP), %d total threads.\n",
                KORVE_VERSION, KORVE_VERSION_LETTER, mpidata.GetNPes());
    std::fflush(stdout);
    if (argc >= 3 && std::strncmp(argv[1], "-v", 2) == 0) {
        std::printf("\n    -- KORVE version %4.2lf%c --\n \n", KORVE_VERSION, KORVE_VERSION_LETTER);
        return 0;
    }
    std::printf("This build cannot run projects yet.\n");
    return 0;
}
