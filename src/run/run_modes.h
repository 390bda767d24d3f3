// Entry point and run modes: the web (CGI) answer, the start-up banner, the command line and
// the dispatch to a single run, the version text, the empty help mode or one of the
// calibration modes. The program's `main` calls korve_main; tests call the pieces.
#pragma once

#include <cstdio>

// Run modes of the command line.
enum run_mode_code : int {
    RUN_NONE = 0,
    RUN_SINGLE = 1,
    RUN_SCE = 2,
    RUN_BATCH = 3,
    RUN_VERSION = 4,
    RUN_HELP = 5,
    RUN_MONTECARLO = 6,
    RUN_SENSITIVITY = 7,
    RUN_SLM = 8,
    RUN_MS = 9,
    RUN_TR = 10,
    RUN_MLSL = 11,
};

// The parsed command line.
struct command_struct {
    int run_mode = RUN_NONE;
    char input_file[2056] = {}; // project or control file name, at most 2,055 characters
};

// The whole program: banner (or the web header), command line, dispatch. Returns the exit
// status: the single run's result (1 after a stopped run), 0 for every other mode.
int korve_main(int argc, char** argv);
// Parses the command line into `command` (cleared first); the run count, or -1 after the
// usage text or a refused argument.
int main_parseflags(int argc, char** argv, command_struct* command);
// Prints the usage text.
void main_printhelp();
// Prints the version text.
void main_version();
// Help mode: nothing to print.
void main_help(const char* file);
// URL-decodes the bytes [start, end) into `destination`, which gets a line feed and a
// terminator; `destination` must hold (end - start) + 2 bytes.
void unencode(const char* start, const char* end, char* destination);
// The web mode's start: header, title and the echoed form data read from `in` as the
// CONTENT_LENGTH environment variable (`content_length`, may be null) allows.
void main_web_start(const char* content_length, std::FILE* in);
