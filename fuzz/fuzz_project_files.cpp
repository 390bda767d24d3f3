// libFuzzer harness: a small V-catchment project with a channel, one of whose files (chosen at
// build time by KORVE_FUZZ_FILE) is the fuzzer's input, run whole through the driver. Any
// crash, hang, leak or undefined behaviour in the readers of that file shows up here. The
// project carries a mapping table, a stream mapping table, XY boundary inputs, channel point
// inputs and a channel hot start so that their readers see the fuzzer's input too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/st_mapping_table.h"
#include "run/driver.h"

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
// A mapping-table row: the ID in characters 1-6, a description up to 86, the values after.
std::string table_row(const char* id, const char* values) {
    std::string s = id;
    s.resize(86, ' ');
    return s + values + "\n";
}

const std::string kIndexMap = "north: 40\nsouth: 0\neast: 30\nwest: 0\nrows: 4\ncols: 3\n"
                              "1 2 1\n1 2 1\n1 2 1\n1 2 1\n";
const std::string kTable = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP \"v.idx\" Land use\n"
                           "ROUGHNESS Land use\nNUM_IDS 2\nID DESC N\n" +
                           table_row("1", "0.05") + table_row("2", "0.03");
const std::string kStTable = "KORVE_STREAM_INDEX_MAP_TABLES\nST_INDEX_MAP \"v.smp\" Reaches\n"
                             "ROUGHNESS Reaches\nNUM_IDS 1\nID DESC N\n" +
                             table_row("1", "0.03");
const char* const kStMap = "STREAM_MAP\nLINKS 1\n1\n";
const char* const kXyOverland = "XY_OV_DEPTH\n2 points\nDATE TIME 1 3\n"
                                "2001 7 4 0 0 0.0 0.1\n2001 7 4 1 0 0.2 0.0\nEND_TS\n";
const char* const kXyStream = "XY_STREAM_HYDROGRAPHS\n1\nX 15\nY 5\n"
                              "2001 7 4 0 0 0.5\n2001 7 4 1 0 1.5\n";
const char* const kPoints =
    "NUMPT 2\nPOINT 1 1 0.5\nPOINT 3 1 0.25\nNRPDS 2\nINPUT 2001 7 4 0 0\n0.5 0.25\n"
    "INPUT 2001 7 4 1 0\n1.0 0.0\n";
const char* const kHot = "1 1 100.45\n2 1 100.30 0.1\n3 1 100.2\n4 1 100.05\n";
const char* const kProject =
    "KORVEPROJECT\nWATERSHED_MASK v.msk\nELEVATION v.ele\nROWS 4\nCOLS 3\nGRIDSIZE 10\n"
    "TOT_TIME 2\nTIMESTEP 10\nHYD_FREQ 1\nOUTROW 4\nOUTCOL 2\nOUTSLOPE 0.01\n"
    "START_DATE 2001 7 4\nSTART_TIME 0 0\nPRECIP_FILE v.gag\nMAPPING_TABLE v.cmt\n"
    "ST_MAPPING_TABLE v.smt\nOVERTYPE ADE\nCHAN_EXPLIC\nCHANNEL_INPUT v.chn\n"
    "STREAM_CELL v.gst\nXYBDYINPUT_OVDEP v.xyo\nXYBDYINPUT_STFLOW v.xys\n"
    "CHAN_POINT_INPUT v.cpi\nREAD_CHAN_HOTSTART v\nSUMMARY v.sum\nOUTLET_HYDRO v.otl\n";

// With the mapping table fuzzed, a second project turns sediment and constituent transport on,
// so that the SEDIMENTS, SOIL_EROSION_PROPS and CONTAMINANT_TRANSPORT readers see it too (its
// channel point inputs, which carry no concentrations, are left out).
std::string quality_project() {
    std::string p = kProject;
    const std::string points = "CHAN_POINT_INPUT v.cpi\n";
    p.erase(p.find(points), points.size());
    return p + "SOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX v.sed\nOV_CON_TRANS\nCHAN_CON_TRANS\n";
}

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
    const std::pair<const char*, std::string> files[] = {
        {"v.prj", kProject}, {"v.msk", kMask},     {"v.ele", kElev},     {"v.chn", kChan},
        {"v.gst", kGst},     {"v.gag", kRain},     {"v.cmt", kTable},    {"v.idx", kIndexMap},
        {"v.smt", kStTable}, {"v.smp", kStMap},    {"v.xyo", kXyOverland}, {"v.xys", kXyStream},
        {"v.cpi", kPoints},  {"v.dht", kHot},      {"v.qht", ""}};
    for (const auto& [name, text] : files) {
        if (std::string(name) == KORVE_FUZZ_FILE)
            put(name, reinterpret_cast<const char*>(data), size);
        else
            put(name, text.data(), text.size());
    }
    errptr = err_struct();
    ResetNamingSettings();
    SetProjectFolder(folder);
    main_korve((folder + "v.prj").c_str(), nullptr, nullptr);
    if (std::string("v.cmt") == KORVE_FUZZ_FILE) {
        const std::string quality = quality_project();
        put("w.prj", quality.data(), quality.size());
        errptr = err_struct();
        ResetNamingSettings();
        SetProjectFolder(folder);
        main_korve((folder + "w.prj").c_str(), nullptr, nullptr);
    }
    // No process of this build reads the stream tables during a run (only their check list),
    // so every table is read here directly onto the one link of five nodes.
    if (std::string("v.smt") == KORVE_FUZZ_FILE || std::string("v.smp") == KORVE_FUZZ_FILE) {
        int nodes[2] = {0, 5};
        double out[6][12];
        for (int code = 1; code <= 6; ++code) {
            errptr = err_struct();
            ReadSt1dMasterTable(folder + "v.smt", code, out[0], out[1], out[2], out[3], out[4],
                                out[5], 1, 5, nodes);
        }
    }
    ResetNamingSettings();
    return 0;
}
