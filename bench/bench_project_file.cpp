// Reading a project file of a few hundred cards: the cost per card of the lookup and the
// argument readers. Items are cards.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/run_state.h"
#include "input/cards.h"
#include "input/options.h"
#include "input/project_file.h"
#include "input/readprj.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "run/run_record.h"

namespace {

// One line per quiet card of the catalogue (no printing, no immediate action).
std::string write_project(int& cards) {
    std::string text = "KORVEPROJECT\n";
    cards = 0;
    for (const dq_card& c : dq_catalogue()) {
        if (c.action != nullptr || c.text != nullptr || c.shape == dq_shape::action ||
            c.shape == dq_shape::echo_int || c.shape == dq_shape::echo_double)
            continue;
        std::string word = c.word;
        for (char& ch : word)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        text += word + " 12.5 3 4 5 6 \"some file.dat\"\n";
        ++cards;
    }
    std::string path = std::filesystem::temp_directory_path() / "korve_bench_project.prj";
    std::ofstream(path) << text;
    return path;
}

void BM_ReadProject(benchmark::State& state) {
    // The process folders' cards join the catalogue as they do before a run reads its project.
    install_process_cards();
    int cards = 0;
    const std::string path = write_project(cards);
    auto var = std::make_unique<run_record>();
    dq_records rec = project_records(var.get());
    for (auto _ : state) {
        dqReadDUNVELProject(path, rec, 0);
        benchmark::DoNotOptimize(var->job->rows);
    }
    state.SetItemsProcessed(state.iterations() * cards);
    state.counters["cards"] = cards;
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
