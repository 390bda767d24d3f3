/*
 * Carries a global search from its command line to its samples and its end. tb_global_start fills
 * a tb_global_case in a fixed order: settings tokens, the mode's record, the control file, tables,
 * refusals, then the case's files. The setting readers afterwards pick that case's tokens by their
 * 1-based number. Each sample goes through tb_evaluate_sample, which stores the point and runs the
 * plain optimiser once, and the table writers print names and natural values in adjustable order.
 * tb_run_best ends a search with one more run at the best held set, and the case's destructor
 * closes whatever files start-up managed to open.
 */
#include "calibration/toolbox/global_search.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/gml.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/run_record.h"
#include "calibration/toolbox/sampling.h"
#include "framework/checked_read.h"

namespace {

// The token of setting `number`, or null after the message that it cannot be read.
const std::string* token(const tb_global_case& g, int number, const char* what) {
    // Setting numbers are 1-based: number 1 is settings[0], while 0 or a number past the last
    // token falls through to the message.
    if (number >= 1 && number <= static_cast<int>(g.settings.size()))
        return &g.settings[number - 1];
    std::printf(calibration_msg::kGsSettingUnread, number, what, g.settings_name.c_str());
    return nullptr;
}

// Prints the same message as token() but returns false, so a reader that found the token but not a
// usable value can return its result directly.
bool unread(const tb_global_case& g, int number, const char* what) {
    std::printf(calibration_msg::kGsSettingUnread, number, what, g.settings_name.c_str());
    return false;
}

} // namespace

tb_global_case::~tb_global_case() {
    // Null members are skipped, so a case whose start-up stopped part-way closes just what it
    // opened.
    for (FILE* fp : {record, seeds, values})
        if (fp) std::fclose(fp);
    tb_close_case_files(&files);
}

int tb_global_start(int argc, char** argv, const tb_global_mode& mode, tb_global_case* g) {
    if (argc < 3) {
        std::printf("%s", calibration_msg::kGsNoArguments);
        return 1;
    }
    g->argc = argc;
    g->argv = argv;
    std::printf("%s", mode.banner);
    // Every search of the run would resume from the one restart file, and the first to end
    // would remove it under the next.
    if (argc >= 4 && std::strcmp(argv[3], "/r") == 0) {
        std::printf("%s", calibration_msg::kGsNoRestart);
        return 1;
    }
    g->settings_name = mode.settings;
    // The settings file is split at whitespace into tokens; a missing setting only shows up when a
    // reader asks for its number.
    std::ifstream in(mode.settings);
    if (!in) {
        std::printf(calibration_msg::kGsSettingsOpen, mode.settings);
        return 1;
    }
    for (std::string t; in >> t;)
        g->settings.push_back(t);
    // The mode's record is created, and so emptied, before the control file is read, so a failed
    // read still leaves it empty.
    g->record = tb_create(mode.record);
    if (!g->record) return 1;
    if (ReadPESTControlFileData(&g->c, argc, argv)) return 1;
    if (g->tables.open()) return 1;
    // A stop request left from an earlier search must not end this one.
    std::remove("pest.stp");
    if (tb_refuse_control(&g->c, mode.prediction)) return 1;
    DetermineTiedParamRatios(&g->c);
    FilesNamesForWrite(argv, &g->names);
    if (tb_open_case_files(g->names, false, &g->files)) return 1;
    // The toolbox's random generator is reset as the last step, after every check that could still
    // refuse the run.
    tb_ran1_reset();
    return 0;
}

FILE* tb_create(const char* name) {
    FILE* fp = std::fopen(name, "w");
    if (!fp) std::printf(calibration_msg::kGsFileOpen, name);
    return fp;
}

bool tb_setting_word(const tb_global_case& g, int number, const char* what, std::string* out) {
    const std::string* t = token(g, number, what);
    if (!t) return false;
    *out = *t;
    return true;
}

bool tb_setting_int(const tb_global_case& g, int number, const char* what, int* out) {
    const std::string* t = token(g, number, what);
    if (!t) return false;
    int v = 0;
    // Only the full int range is checked here.
    if (check_int_word(*t, INT_MIN, INT_MAX, &v) != read_fault::none)
        return unread(g, number, what);
    *out = v;
    return true;
}

bool tb_setting_seed(const tb_global_case& g, int number, const char* what, unsigned* out) {
    const std::string* t = token(g, number, what);
    if (!t) return false;
    // Digits only and at most 10 of them, so strtoull cannot overflow; a sign is refused.
    // "4294967296" passes this test and is refused by the next one as above the largest unsigned
    // 32-bit value.
    if (t->empty() || t->find_first_not_of("0123456789") != std::string::npos || t->size() > 10)
        return unread(g, number, what);
    const unsigned long long v = std::strtoull(t->c_str(), nullptr, 10);
    if (v > 4294967295ULL) return unread(g, number, what);
    *out = static_cast<unsigned>(v);
    return true;
}

bool tb_setting_real(const tb_global_case& g, int number, const char* what, double* out) {
    const std::string* t = token(g, number, what);
    if (!t) return false;
    char* end = nullptr;
    const double v = std::strtod(t->c_str(), &end);
    // The whole token must be consumed and finite: strtod stops "1.5x" at 'x', and "inf" or "nan"
    // fail isfinite, so all three are refused.
    if (end == t->c_str() || *end != '\0' || !std::isfinite(v)) return unread(g, number, what);
    *out = v;
    return true;
}

int tb_setting_refuse(const tb_global_case& g, int number, const char* what,
                      const std::string& value, const char* requirement) {
    std::printf(calibration_msg::kGsSettingRange, number, what, g.settings_name.c_str(),
                value.c_str(), requirement);
    return 1;
}

bool tb_open_seeds(tb_global_case* g, const std::string& word, int* use) {
    const char* name = "RandomNumberSeeds.prn";
    *use = SEEDS_NONE;
    if (word == "Y") {
        g->seeds = tb_create(name);
        if (!g->seeds) return false;
        *use = SEEDS_WRITE;
    } else if (word == "N") {
        g->seeds = std::fopen(name, "r");
        if (!g->seeds) {
            std::printf(calibration_msg::kGsSeedsOpen, name, g->settings_name.c_str());
            return false;
        }
        *use = SEEDS_READ;
    }
    return true;
}

int tb_run_gml(tb_global_case* g) {
    return GML(g->argc, g->argv, &g->c, &g->names, g->files.rec, g->files.sen, g->files.mtt,
               g->files.par, &g->tables.templates, &g->tables.instructions);
}

int tb_run_best(tb_global_case* g, const double* best) {
    PESTControlFile* c = &g->c;
    // Indices run 1..NPAR over every parameter, not just the adjustable ones, so best must hold a
    // value for each.
    for (int i = 1; i <= c->NPAR; ++i)
        c->params[i].PARVAL1 = best[i];
    std::printf("%s", calibration_msg::kFinalRunScreen);
    tb_rewrite_par_file(g->files.par, c, best);
    // Past the first run: the model's inputs were checked then.
    int calls = 1;
    tb_outputs out;
    if (tb_evaluate(c, g->argv[1], &g->tables.instructions, VALUES_CURRENT, true, &calls, &out))
        return 1;
    std::fprintf(g->files.rec, "%s", calibration_msg::kFinalRunRecord);
    return 0;
}

int tb_evaluate_sample(tb_global_case* g, tb_point_table* samples, int k,
                       std::vector<double>* phi) {
    // The point is stored before the run, so column k holds it even when the run fails.
    samples->store(k, &g->c);
    if (const int status = tb_run_gml(g)) return status;
    // phi gets NOBSGP + 1 elements: with 3 groups, phi[0] is their sum and phi[1..3] each group's
    // own contribution.
    phi->assign(g->c.NOBSGP + 1, 0.0);
    (*phi)[0] = tb_total_phi(&g->c);
    for (int j = 1; j <= g->c.NOBSGP; ++j)
        (*phi)[j] = g->c.obsGroups[j].groupPhi;
    return 0;
}

void tb_write_sample_row(FILE* fp, const PESTControlFile* c, const double* held, const char* format,
                         const std::vector<double>& phi) {
    tb_write_adjustable(fp, c, held, format);
    for (double v : phi)
        std::fprintf(fp, calibration_msg::kGsValue, v);
    std::fprintf(fp, "\n");
}

double tb_total_phi(const PESTControlFile* c) {
    double total = 0.0;
    for (int g = 1; g <= c->NOBSGP; ++g)
        total += c->obsGroups[g].groupPhi;
    return total;
}

void tb_write_table_head(FILE* fp, const PESTControlFile* c, bool groups) {
    // Names go through tb_each_adjustable, the same walk tb_write_adjustable and
    // tb_write_search_result use, so head columns and row values follow one order.
    tb_each_adjustable(c, [&](int i, int) {
        std::fprintf(fp, calibration_msg::kGsName, c->params[i].PARNME.c_str());
    });
    std::fprintf(fp, "%s", calibration_msg::kGsTotal);
    if (groups)
        for (int g = 1; g <= c->NOBSGP; ++g)
            std::fprintf(fp, calibration_msg::kGsName, c->obsGroups[g].OBGNME.c_str());
    std::fprintf(fp, "\n");
}

void tb_write_adjustable(FILE* fp, const PESTControlFile* c, const double* held,
                         const char* format) {
    tb_each_adjustable(
        c, [&](int i, int) { std::fprintf(fp, format, tb_natural(c->params[i], held[i])); });
}

void tb_write_search_result(FILE* fp, const PESTControlFile* c, const double* start,
                            const double* start_phi, const char* row, const char* phi_row) {
    std::fprintf(fp, "%s", calibration_msg::kGsParamHead);
    tb_each_adjustable(c, [&](int i, int) {
        const PESTParameter& p = c->params[i];
        std::fprintf(fp, row, p.PARNME.c_str(), tb_natural(p, start[i]), tb_natural(p, p.PARVAL1));
    });
    std::fprintf(fp, "%s", calibration_msg::kGsObjectiveHead);
    // start_phi must hold NOBSGP + 1 values, indexed the way tb_evaluate_sample fills phi.
    std::fprintf(fp, phi_row, calibration_msg::kGsTotalName, start_phi[0], tb_total_phi(c));
    for (int g = 1; g <= c->NOBSGP; ++g)
        std::fprintf(fp, phi_row, c->obsGroups[g].OBGNME.c_str(), start_phi[g],
                     c->obsGroups[g].groupPhi);
}
