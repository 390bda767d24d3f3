// Project file reader: turns the project file of cards into the three option records at the
// start of every run (called by main_readprj), and finds a project's folder for the SCE
// calibration mode before any run. The cards themselves are catalogued in input/cards.h.
#pragma once

#include <string>

#include "framework/text.h"
#include "input/cards.h"
#include "input/options.h"

// Card code of a line that holds no card: blank, comment, ignored or unknown word.
inline constexpr int DQ_IGNORE = -1;

// Reads the project file `path` into the three records and the option groups `rec` holds
// (each cleared and given its defaults first); toolbox_mode 1 silences the unknown-card
// warning. A file that cannot be opened sets job.read_failed; other failures are left in the
// error record.
void dqReadDUNVELProject(const std::string& path, dq_records& rec, int toolbox_mode);
// Takes the first word off `line` and returns its card code (catalogue index) or DQ_IGNORE;
// warns of an unknown word on process 0 unless toolbox_mode is 1.
int dqGetDUNVELCommand(da_line& line, int toolbox_mode);
// Sets the process's project folder from a project file without reading its options: the
// first PROJECT_FOLDER/PROJECT_PATH card, else the folder part of `path`.
void dqReadDUNVELProjectPath(const std::string& path);
