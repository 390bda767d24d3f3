// libFuzzer harness: a small V-catchment project with a channel, one of whose files (chosen at
// build time by KORVE_FUZZ_FILE) is the fuzzer's input, run whole through the driver. Any
// crash, hang, leak or undefined behaviour in the readers of that file shows up here.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/driver.h"
#include "framework/errors.h"
#include "framework/gfile.h"

namespace {

const char* const kMask = "north: 40\nsouth: 0\neast: 30\nwest: 0\nrows: 4\ncols: 3\n"
                          "1 1 1\n1 1 1\n1 1 1\n1 1 1\n";
const char* const kElev = "north: 40\nsouth: 0\neast: 30\nwest: 0\nrows: 4\ncols: 3\n"
                          "101.3 100.8 101.3\n101.2 100.7 101.2\n101.1 100.6 101.1\n"
                          "101.0 100.5 101.0\n";
const char* const kChan = "KORVE_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 1\nMAXNODES 5\n"
                          "CONNECT 1 0 0\nLINK 1\nDX 10\nTRAPEZOID\nNODES 5\nMANNINGS_N 0.03\n"
                          "NODE 1\nELEV 100.35\nXSEC\nBOTTOM_WIDTH 2\nBANKFULL_DEPTH 0.5\n"
                          "SIDE_SLOPE 1\nNODE 2\nELEV 100.25\nNODE 3\nELEV 100.15\nNODE 4\n"
                          "ELEV 100.05\nNODE 5\nELEV 99.95\n";
const char* const kGst = "GRIDSTREAMFILE\nSTREAMCELLS 4\nCELLIJ 1 2\nNUMNODES 1\n"
                         "LINKNODE 1 1 1.0\nCELLIJ 2 2\nNUMNODES 1\nLINKNODE 1 2 1.0\n"
                         "CELLIJ 3 2\nNUMNODES 1\nLINKNODE 1 3 1.0\nCELLIJ 4 2\nNUMNODES 1\n"
                         "LINKNODE 1 4 1.0\n";
const char* const kRain =
    "EVENT \"storm\"\nNRGAG 1\nNRPDS 3\nCOORD 15 20\n"
    "GAGES 2001 7 4 0 0 0.0\nGAGES 2001 7 4 0 1 2.0\nGAGES 2001 7 4 0 2 1.0\n";
const char* const kProject =
    "KORVEPROJECT\nWATERSHED_MASK v.msk\nELEVATION v.ele\nROWS 4\nCOLS 3\nGRIDSIZE 10\n"
    "TOT_TIME 2\nTIMESTEP 10\nHYD_FREQ 1\nOUTROW 4\nOUTCOL 2\nOUTSLOPE 0.01\n"
    "START_DATE 2001 7 4\nSTART_TIME 0 0\nPRECIP_FILE v.gag\nMANNING_N 0.05\nOVERTYPE ADE\n"
    "CHAN_EXPLIC\nCHANNEL_INPUT v.chn\nSTREAM_CELL v.gst\nSUMMARY v.sum\nOUTLET_HYDRO v.otl\n";

std::string folder;

void put(const std::string& name, const char* data, size_t size) {
    std::ofstream f(folder + name, std::ios::binary);
    f.write(data, static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/korve_fuzz_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    folder = std::string(tmpl) + "/";
    // The program's screen output would drown the fuzzer's.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::pair<const char*, const char*> files[] = {{"v.prj", kProject}, {"v.msk", kMask},
                                                         {"v.ele", kElev},    {"v.chn", kChan},
                                                         {"v.gst", kGst},     {"v.gag", kRain}};
    for (const auto& [name, text] : files) {
        if (std::string(name) == KORVE_FUZZ_FILE)
            put(name, reinterpret_cast<const char*>(data), size);
        else
            put(name, text, std::char_traits<char>::length(text));
    }
    errptr = err_struct();
    ResetNamingSettings();
    SetProjectFolder(folder);
    main_korve((folder + "v.prj").c_str(), nullptr, nullptr);
    ResetNamingSettings();
    return 0;
}
