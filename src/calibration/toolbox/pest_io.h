// Template and instruction files of the estimation toolbox and the stop file. Templates are
// only checked (trial values reach the model through parameter replacement); instruction files
// are followed after every model run to read the observations' simulated values from the model
// output files; "pest.stp" lets the user stop a search. The run modes and the evaluation
// (toolbox/evaluation.h) call them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "calibration/toolbox/pest_control.h"

// Simulated values read by one evaluation, indexed by observation number (1..NOBS); `read`
// marks those an instruction file named.
struct tb_outputs {
    std::vector<double> value;
    std::vector<unsigned char> read;
    // Observation numbers by name, kept from one reading to the next of the same record
    // (names never change during a search).
    std::unordered_map<std::string, int> names;
    const PESTControlFile* names_of = nullptr;
};

// Opens the templates into slots 1..NTPLFLE; 1 after a message when there are more than 25 or
// one cannot be opened (those opened are closed again).
int OpenPESTTemplateFiles(const PESTControlFile* c, FileWrite2* table);
// Checks each template's header and matches its fields to parameters; 1 at the first that
// fails, after a message.
int ReadPESTTemplateFiles(PESTControlFile* c, FileWrite2* table);
int ClosePESTTemplateFiles(const PESTControlFile* c, FileWrite2* table);
// Opens the instruction files into slots 1..NINSFLE; 1 after a message as for templates.
int OpenPESTInstructionFiles(const PESTControlFile* c, FileWrite2* table);
int ClosePESTInstructionFiles(const PESTControlFile* c, FileWrite2* table);
// Follows instruction file k over its output file, storing the values read into `out`
// (sized NOBS + 1 by the caller). 0, or 1 after a message naming both files when the output
// cannot be opened or ends before a marker text or an observation.
int tb_read_output(const PESTControlFile* c, int k, const FileWrite2* table, tb_outputs* out);
// The same, storing into the simulated slot of `value_set` of every observation read.
int ModelCommandLineOutput(PESTControlFile* c, const FileWrite* names, int k, int value_set,
                           const FileWrite2* table);
// Copies the values an evaluation read into the simulated slot of `value_set`.
void tb_store_outputs(PESTControlFile* c, const tb_outputs& out, int value_set);
// Honours a stop request in "pest.stp": 1, 2 and 3 end the process with status 0; any other
// content deletes the file. Returns 0.
int CheckSTPFile();
