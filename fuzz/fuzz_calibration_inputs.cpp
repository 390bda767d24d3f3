// libFuzzer harness for the inputs of the calibration modes and the QTA weather file: the
// fuzzer's bytes are one file (chosen at build time by KORVE_FUZZ_KIND), read by its reader as
// the mode would read it. A count that would size arrays, words for numbers, NaN and infinite
// values, lines of any length and files cut anywhere must be read or refused with a message,
// never end in a crash, a hang, runaway memory or undefined behaviour.
//   pst   the estimation toolbox's control file
//   ins   an instruction file over a fixed model output, against a fixed control file
//   mcin  the Monte Carlo input file (its observed file is the fixed one)
//   sce   the SCE input file
//   obs   the observed event file of Monte Carlo and SCE
//   qta   an hourly QTA weather file, scanned and then read record by record
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "calibration/montecarlo.h"
#include "calibration/observed.h"
#include "calibration/sce.h"
#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/pest_control.h"
#include "calibration/toolbox/pest_io.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "run/run_context.h"
#include "run/run_record.h"

namespace {

const std::string kKind = KORVE_FUZZ_KIND;

const char* const kControl = "pcf\n* control data\nrestart estimation\n2 2 1 0 1\n"
                             "0 1 single point 1 0 0\n5.0 2.0 0.3 0.01 10\n5.0 5.0 0.001 0\n"
                             "0.1 word25\n30 0.01 3 3 0.01 3\n1 1 1\n0 0 1.1 1 0.2 project.prj\n"
                             "* parameter groups\ng1 relative 0.01 0.0 switch 2.0 parabolic\n"
                             "* parameter data\nk1 none relative 1.5 0.1 10.0 g1 1.0 0.0 1\n"
                             "k2 log factor 10.0 1.0 100.0 g1 1.0 0.0 1\n"
                             "* observation groups\nog\n* observation data\nq1 1.0 1.0 og\n"
                             "q2 2.0 0.5 og\n* model command line\npre.bat post.sh\n"
                             "* model input/output\nm.ins m.out\n* prior information\n";
const char* const kOutput = "flow at TIME 12.5 s\n1.5 2.5 3.5\n4.5\nq1 7.25\n";
const char* const kObserved = "2\n10 1 100 0.5\n20 0 200 1\n";

void put(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
void put(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

void read_instructions() {
    PESTControlFile c;
    char arg0[] = "korve", arg1[] = "-slm", arg2[] = "case.pst";
    char* argv[] = {arg0, arg1, arg2};
    if (ReadPESTControlFileData(&c, 3, argv) != 0) return;
    FileWrite2 table;
    if (OpenPESTInstructionFiles(&c, &table) != 0) return;
    tb_outputs out;
    out.value.assign(static_cast<size_t>(c.NOBS) + 1, 0.0);
    out.read.assign(static_cast<size_t>(c.NOBS) + 1, 0);
    (void)tb_read_output(&c, 1, &table, &out);
    ClosePESTInstructionFiles(&c, &table);
}

void read_weather() {
    run_record var;
    std::snprintf(var.forcing->hmet_file, sizeof var.forcing->hmet_file, "%s", "weather.txt");
    if (!var.forcing->hmet_fp.open("weather.txt", "r")) return;
    var.forcing->hmet_qta = 1;
    var.forcing->hmet_read_count = 1;
    if (read_hmet(&var) < 0 || errptr.stop) return;
    var.forcing->hmet_read_count = 2;
    // A few records, each repaired from the earlier hours: bounded, whatever the file says.
    for (int k = 0; k < 64 && !errptr.stop; ++k) {
        if (read_hmet(&var) < 0) break;
        ++var.forcing->hmet_read_count;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/korve_fuzz_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr || chdir(dir) != 0) std::abort();
    (void)std::freopen("/dev/null", "w", stdout);
    put("case.pst", kControl);
    put("m.out", kOutput);
    put("obs.txt", kObserved);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errptr = err_struct();
    if (kKind == "pst") {
        put("fuzz.pst", data, size);
        PESTControlFile c;
        char arg0[] = "korve", arg1[] = "-slm", arg2[] = "fuzz.pst";
        char* argv[] = {arg0, arg1, arg2};
        (void)ReadPESTControlFileData(&c, 3, argv);
    } else if (kKind == "ins") {
        // A semi-fixed observation "(" ends the program on purpose, which libFuzzer would
        // take for a crash: such inputs are passed over.
        for (size_t i = 0; i < size; ++i)
            if (data[i] == '(') return 0;
        put("m.ins", data, size);
        read_instructions();
    } else if (kKind == "mcin") {
        put("mc.in", data, size);
        montecarlo mc(1, "mc.in", calib_context_of(mpidata));
    } else if (kKind == "sce") {
        put("sce.in", data, size);
        optim_sce sce;
        (void)sce.init_sce("sce.in", "sce_output.out", 0, 1);
    } else if (kKind == "obs") {
        put("fuzz_obs.txt", data, size);
        observed_data obs;
        (void)obs.read_observed_weighted_peakvol("fuzz_obs.txt");
    } else if (kKind == "qta") {
        put("weather.txt", data, size);
        read_weather();
    }
    errptr = err_struct();
    return 0;
}
