// The estimation toolbox's own cost per model evaluation: the value file, the post-run command
// (a trivial one) and the reading of a 10,000-line output file through its instruction file,
// with a stand-in model that only writes that output. Also the reading alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/params.h"

namespace {

constexpr int kLines = 10000;
constexpr int kParams = 20;
// set_up fills this text and stand_in_model writes it, so set_up has to run first.
std::string output_text;

// Ignores both arguments, rewrites model.out in the current folder on every call and always
// returns 0.
int stand_in_model(const char*, const char*) {
    std::ofstream("model.out", std::ios::binary) << output_text;
    return 0;
}

// A record of kParams parameters and kLines observations, one per output line, in a fresh
// working folder.
PESTControlFile set_up(std::filesystem::path& folder) {
    // mkdtemp fills in the Xs of pattern in place. The working directory then moves into the new
    // folder, so model.ins, model.out and the value file all land there. Each benchmark restores
    // the previous directory and removes the folder.
    char pattern[] = "/tmp/korve_bench_toolbox_XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::current_path(folder);
    PESTControlFile c;
    c.NPAR = kParams;
    c.params.resize(kParams + 1);
    for (int i = 1; i <= kParams; ++i) {
        c.params[i].PARNME = "p" + std::to_string(i);
        // Odd-numbered parameters are log-transformed and even ones are not. Starting values run
        // from 0.5 for p1 to 10.0 for p20.
        c.params[i].PARTRANS = i % 2 ? "log" : "none";
        c.params[i].PARVAL1 = 0.5 * i;
    }
    c.NOBS = kLines;
    c.observations.resize(kLines + 1);
    std::string ins = "pif ~\n";
    output_text.clear();
    for (int i = 1; i <= kLines; ++i) {
        c.observations[i].OBSNME = "o" + std::to_string(i);
        ins += "l1 [o" + std::to_string(i) + "]1:20\n";
        output_text += "  " + std::to_string(i * 0.25) + "  \n";
    }
    std::ofstream("model.ins", std::ios::binary) << ins;
    c.NINSFLE = 1;
    c.instructionFiles.resize(2);
    // The instruction-file list is one-based, so slot 0 stays unused.
    c.instructionFiles[1] = PESTInstructionFile{"model.ins", "model.out"};
    c.postBatchFile = "true";
    return c;
}

void BM_ToolboxEvaluation(benchmark::State& state) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::path folder;
    PESTControlFile c = set_up(folder);
    tb_set_model_run(stand_in_model);
    FileWrite2 table;
    OpenPESTInstructionFiles(&c, &table);
    int calls = 0;
    tb_outputs out;
    for (auto _ : state) {
        if (tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out) != 0) {
            state.SkipWithError("evaluation failed");
            break;
        }
        benchmark::DoNotOptimize(out.value.data());
    }
    // tb_evaluate increments calls through its pointer, so this reports evaluations per second.
    state.counters["evaluations"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
    ClosePESTInstructionFiles(&c, &table);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ToolboxEvaluation)->Unit(benchmark::kMillisecond);

void BM_ToolboxReading(benchmark::State& state) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::path folder;
    PESTControlFile c = set_up(folder);
    // model.out is written once here, so that only the reading is timed.
    stand_in_model(nullptr, nullptr);
    FileWrite2 table;
    OpenPESTInstructionFiles(&c, &table);
    tb_outputs out;
    // Sized kLines + 1 because observations are one-based.
    out.value.assign(kLines + 1, 0.0);
    out.read.assign(kLines + 1, 0);
    for (auto _ : state) {
        if (tb_read_output(&c, 1, &table, &out) != 0) {
            state.SkipWithError("reading failed");
            break;
        }
        benchmark::DoNotOptimize(out.value.data());
    }
    ClosePESTInstructionFiles(&c, &table);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ToolboxReading)->Unit(benchmark::kMillisecond);

void BM_ToolboxValueFile(benchmark::State& state) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::path folder;
    PESTControlFile c = set_up(folder);
    for (auto _ : state)
        GenerateValuesInput(&c, VALUES_CURRENT);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ToolboxValueFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
