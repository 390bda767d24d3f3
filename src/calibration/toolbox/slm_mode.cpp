/*
 * Runs the -slm mode. slm_run checks the argument count, reads the control file and opens the
 * template and instruction files. It then clears any old stop request and refuses control files
 * that cannot be searched. After that it derives the case's file names and opens the case files,
 * writes the record file's opening, and passes all of them to GML in estimation mode.
 * tb_open_tables closes the tables in its destructor on every return path, and slm_run closes the
 * case files itself once GML returns.
 */
#include "calibration/toolbox/slm_mode.h"

#include <cstdio>
#include <cstring>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/gml.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/pest_io.h"
#include "calibration/toolbox/run_record.h"

// The prediction check comes first, so parameters are counted only for a mode that could search.
int tb_refuse_control(PESTControlFile* c, const char* prediction) {
    if (c->PESTMODE == "prediction") {
        std::printf("%s", prediction);
        return 1;
    }
    NumAdjustableParams(c);
    if (c->numAdjustable == 0) {
        std::printf("%s", calibration_msg::kSlmNoAdjustable);
        return 1;
    }
    bool outside = false;
    // The loop does not stop at the first fault, so every out-of-bounds starting value is named
    // before the refusal.
    for (int i = 1; i <= c->NPAR; ++i) {
        const PESTParameter& p = c->params[i];
        if (p.PARVAL1 < p.PARLBND || p.PARVAL1 > p.PARUBND) {
            std::printf(calibration_msg::kSlmOutsideBounds, p.PARNME.c_str());
            outside = true;
        }
    }
    if (outside) {
        std::printf("%s", calibration_msg::kSlmModifyControl);
        return 1;
    }
    return 0;
}

// Only what open() reached is closed; the flags keep a partly opened set from being closed twice
// or closed unopened.
tb_open_tables::~tb_open_tables() {
    if (instructions_open) ClosePESTInstructionFiles(c, &instructions);
    if (templates_open) ClosePESTTemplateFiles(c, &templates);
}

int tb_open_tables::open() {
    if (OpenPESTTemplateFiles(c, &templates)) return 1;
    // The flag is set before the read, so a failed ReadPESTTemplateFiles still leaves the
    // templates to be closed by the destructor.
    templates_open = true;
    if (ReadPESTTemplateFiles(c, &templates)) return 1;
    if (OpenPESTInstructionFiles(c, &instructions)) return 1;
    instructions_open = true;
    return 0;
}

int FilesNamesForWrite(char** argv, FileWrite* names) {
    const char* arg = argv[2];
    // The first dot ends the name, so "case.v2.pst" gives the case name "case".
    const char* dot = std::strchr(arg, '.');
    names->caseName = dot ? std::string(arg, dot) : std::string(arg);
    names->recFile = names->caseName + ".rec";
    names->senFile = names->caseName + ".sen";
    names->mttFile = names->caseName + ".mtt";
    names->parFile = names->caseName + ".par";
    names->rstFile = names->caseName + ".rst";
    return 0;
}

int tb_open_case_files(const FileWrite& names, bool restart, tb_case_files* files) {
    *files = tb_case_files();
    // A restart appends to the record and sensitivity files; ".mtt" and ".par" are always
    // rewritten.
    const char* continued = restart ? "a" : "w";
    const struct {
        FILE** fp;
        const std::string* name;
        const char* mode;
    } wanted[4] = {{&files->rec, &names.recFile, continued},
                   {&files->sen, &names.senFile, continued},
                   {&files->mtt, &names.mttFile, "w"},
                   {&files->par, &names.parFile, "w"}};
    for (const auto& w : wanted) {
        *w.fp = std::fopen(w.name->c_str(), w.mode);
        if (!*w.fp) {
            std::printf(calibration_msg::kCaseFileOpen, w.name->c_str());
            // The reset above left every handle null, so this closes only the files already
            // opened.
            tb_close_case_files(files);
            return 1;
        }
    }
    return 0;
}

void tb_close_case_files(tb_case_files* files) {
    for (FILE** fp : {&files->rec, &files->sen, &files->mtt, &files->par})
        if (*fp) {
            std::fclose(*fp);
            *fp = nullptr;
        }
}

int slm_qel(int argc, char** argv) {
    return slm_run(argc, argv, nullptr);
}

int slm_run(int argc, char** argv, gml_policy* policy) {
    if (argc < 3) {
        std::printf("%s", calibration_msg::kSlmNoArguments);
        return 1;
    }
    std::printf("%s", calibration_msg::kSlmBanner);
    PESTControlFile c;
    if (ReadPESTControlFileData(&c, argc, argv)) return 1;
    tb_open_tables tables(&c);
    if (tables.open()) return 1;
    // A stop request left from an earlier search must not end this one.
    std::remove("pest.stp");
    if (tb_refuse_control(&c, calibration_msg::kSlmPrediction)) return 1;
    DetermineTiedParamRatios(&c);
    FileWrite names;
    FilesNamesForWrite(argv, &names);
    // Restart is chosen only when a fourth argument is exactly "/r".
    const bool restart = argc >= 4 && std::strcmp(argv[3], "/r") == 0;
    tb_case_files files;
    if (tb_open_case_files(names, restart, &files)) return 1;
    WriteInitRecFileInfo(argv, &c, files.rec);
    int status;
    if (c.PESTMODE == "estimation") {
        status = GML(argc, argv, &c, &names, files.rec, files.sen, files.mtt, files.par,
                     &tables.templates, &tables.instructions, policy);
    } else {
        std::printf(calibration_msg::kSlmEstimationOnly, c.PESTMODE.c_str());
        status = 1;
    }
    // The case files are closed whichever branch ran, and then GML's status or 1 is returned.
    tb_close_case_files(&files);
    return status;
}
