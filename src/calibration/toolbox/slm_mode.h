// The -slm run mode of the estimation toolbox: one (secant) Levenberg-Marquardt search from the
// starting values of a PEST-format control file, and the names of a case's output files, which
// the other toolbox modes share. The command-line dispatcher calls slm_qel.
#pragma once

#include "calibration/toolbox/gml.h"
#include "calibration/toolbox/pest_control.h"

// The case name (argv[2] up to its first ".") and the names of its ".rec", ".sen", ".mtt",
// ".par" and ".rst" files. Returns 0.
int FilesNamesForWrite(char** argv, FileWrite* names);

// Opens the case's record, sensitivity, ".mtt" and parameter-value files (the first two for
// appending on a restart); 1 after a message naming the first that cannot be opened (none is
// left open), else 0.
struct tb_case_files {
    FILE* rec = nullptr;
    FILE* sen = nullptr;
    FILE* mtt = nullptr;
    FILE* par = nullptr;
};
int tb_open_case_files(const FileWrite& names, bool restart, tb_case_files* files);
void tb_close_case_files(tb_case_files* files);

// The toolbox modes' refusals of a control file they cannot search with (prediction mode, with
// the mode's own text; no adjustable parameter; a starting value outside its bounds), each
// after its message; 0 when the search may start. Counts the parameters on the way.
int tb_refuse_control(PESTControlFile* c, const char* prediction);

// The template and instruction files, open for a mode's life and closed on the way out.
struct tb_open_tables {
    PESTControlFile* c;
    FileWrite2 templates, instructions;
    bool templates_open = false, instructions_open = false;
    explicit tb_open_tables(PESTControlFile* record) : c(record) {}
    ~tb_open_tables();
    tb_open_tables(const tb_open_tables&) = delete;
    tb_open_tables& operator=(const tb_open_tables&) = delete;
    // Opens and reads the templates, then opens the instruction files; 1 after a message.
    int open();
};

// The -slm mode with the search adapted by `policy` (the plain search when null).
int slm_run(int argc, char** argv, gml_policy* policy);
// The -slm mode as the command line starts it: 0 after a completed search (a stop request
// ends the process with 0), 1 when the mode cannot search or a step fails.
int slm_qel(int argc, char** argv);
