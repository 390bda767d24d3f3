/*
 * Saves and restores a search's restart file by running one item list, rst_items, through a writer
 * that prints each value on its own line or through a reader that parses whitespace-separated
 * words. The reader never stores as it goes. It queues each parsed value with its destination, and
 * read_rst applies the queues only when every item parsed, every range held and no word was left
 * over. The reader counts items as it goes, so a damage message names the failing item of the
 * layout. The four public functions only choose the plain or the regularisation layout.
 */
#include "calibration/toolbox/restart.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/calibration_messages.h"
#include "framework/checked_read.h"

namespace {

// Writes the items as they are.
struct rst_writer {
    // Opened and closed by write_rst; every item goes to it in rst_items order.
    FILE* fp;
    // rst_items increments item between groups, so the writer needs the member even though it
    // never reads it.
    int item = 0;
    // Lets rst_items choose the writer-only phi-history slot at compile time.
    static constexpr bool reading = false;
    // Prints the value and returns it, so rst_items can use the written iteration number as the
    // phi-history length; the name and bounds serve only the reader.
    int integer(const char*, int* v, int, int) {
        std::fprintf(fp, "%d\n", *v);
        return *v;
    }
    void real(const char*, double* v) { value(nullptr, v); }
    // Fixed-point with 18 decimals, one value per line.
    void value(const char*, double* v) { std::fprintf(fp, "%.18lf\n", *v); }
    // Prints entries 1..n of a one-based row, tab-separated, with one newline per row.
    void row(const char*, double* v, int n) {
        for (int j = 1; j <= n; ++j)
            std::fprintf(fp, "%.18lf\t", v[j]);
        std::fprintf(fp, "\n");
    }
};

// Reads the items into a list of pending stores, applied only when the whole file has read.
struct rst_reader {
    static constexpr bool reading = true;
    // Used only in messages; it is held by reference, so read_rst's names.rstFile must outlive the
    // reader.
    const std::string& file;
    // Every word of the file, filled by read_rst before rst_items runs; next is the index of the
    // first unread one.
    std::vector<std::string> words;
    size_t next = 0;
    // Number of the item being read, shown in damage messages; rst_items bumps it before each
    // group and integer/real bump it for single items.
    int item = 0;
    // Set by the first fault. Every later read then returns at once without consuming words or
    // printing, so only the first fault is reported.
    bool failed = false;
    // Pending stores in read order; only read_rst writes them through, after a complete read.
    std::vector<std::pair<int*, int>> ints;
    std::vector<std::pair<double*, double>> reals;

    // Returns the next word, or null after a fault or at the end of the list; running out is
    // itself a fault reported as "no number".
    const std::string* word(const char* what) {
        if (failed) return nullptr;
        if (next >= words.size()) {
            fail(what, "no number");
            return nullptr;
        }
        return &words[next++];
    }
    // Prints the damage message once: file, offending text, item number and item name.
    void fail(const char* what, const std::string& found) {
        if (failed) return;
        failed = true;
        std::printf(calibration_msg::kRestartDamaged, file.c_str(), found.c_str(), item, what);
    }
    // Parses the word over the full int range, then checks lo..hi. On any fault it returns lo, so
    // rst_items still gets a usable count for later loops.
    int integer(const char* what, int* v, int lo, int hi) {
        ++item;
        const std::string* w = word(what);
        if (!w) return lo;
        int x = 0;
        if (check_int_word(*w, INT_MIN, INT_MAX, &x) != read_fault::none) {
            fail(what, "\"" + *w + "\"");
            return lo;
        }
        // A range fault sets failed directly and prints its own range message; any later fail call
        // then stays silent.
        if (x < lo || x > hi) {
            failed = true;
            std::printf(calibration_msg::kRestartRange, file.c_str(), what, static_cast<int>(x), lo,
                        hi);
            return lo;
        }
        // The value is queued, not stored, but it is returned so the caller can use it as a count
        // at once.
        ints.emplace_back(v, static_cast<int>(x));
        return static_cast<int>(x);
    }
    void real(const char* what, double* v) {
        ++item;
        value(what, v);
    }
    // Does not bump item, so all values of a row or loop share the item number that rst_items gave
    // the group.
    void value(const char* what, double* v) {
        const std::string* w = word(what);
        if (!w) return;
        char* end = nullptr;
        // The word must be consumed whole and be finite: "1.5x", "nan" and "inf" are all faults.
        const double x = std::strtod(w->c_str(), &end);
        if (end == w->c_str() || *end != '\0' || !std::isfinite(x)) {
            fail(what, "\"" + *w + "\"");
            return;
        }
        // A null slot still consumes its word, which drops phi-history entries beyond NOPTMAX or
        // without a history array.
        if (v) reals.emplace_back(v, x);
    }
    void row(const char* what, double* v, int n) {
        for (int j = 1; j <= n; ++j)
            value(what, &v[j]);
    }
};

// Bound for items with no real limit; -kNoLimit..kNoLimit accepts every int except the most
// negative one.
constexpr int kNoLimit = 2147483647;

// The items in file order; `reg` gives the regularisation form. The history length is the
// iteration number just read or written.
template <typename IO> void rst_items(IO& io, PESTControlFile* c, slm_search_state* s, bool reg) {
    // Jacobian rows are observations only in the regularisation form and observations plus prior
    // items otherwise, with one column per adjustable parameter.
    const int rows = reg ? c->NOBS : c->NOBS + c->NPRIOR;
    const int n = c->numAdjustable;
    // The settings block exists only in the plain form, so a file written in one form does not
    // read in the other.
    if (!reg) {
        io.integer("slmMethod", &c->slmMethod, -kNoLimit, kNoLimit);
        io.integer("slmFullUpdate", &c->slmFullUpdate, -kNoLimit, kNoLimit);
        io.real("slmFullUpdateRatio", &c->slmFullUpdateRatio);
        io.integer("slmCyclicColumns", &c->slmCyclicColumns, 0, kNoLimit);
        io.real("phiRatio", &c->phiRatio);
    }
    // One item number covers the whole Jacobian, so a bad entry anywhere in it reports the same
    // item.
    ++io.item;
    for (int i = 1; i <= rows; ++i)
        io.row("Jacobian", s->jacobian[i], n);
    ++io.item;
    for (int i = 1; i <= rows; ++i)
        io.row("best Jacobian", s->best_jacobian[i], n);
    // The file is written after an iteration, so it names at most the one after the last.
    const int iter = io.integer("iteration number", &s->iteration, 1, c->NOPTMAX + 1);
    io.real("phi", &s->phi);
    if (!reg) io.real("starting phi", &s->starting_phi);
    ++io.item;
    // The history holds iter words. Example: with NOPTMAX 3 and iter 4, four words are read, and
    // the first three go to phi_history[1..3].
    for (int i = 1; i <= iter; ++i) {
        double* slot = i <= c->NOPTMAX && s->phi_history ? &s->phi_history[i] : nullptr;
        // The writer's last entry is the phi that the next iteration puts there.
        if (!IO::reading && i == iter) slot = &s->phi;
        io.value("phi history", slot);
    }
    ++io.item;
    // Covers all NPAR parameters, not only the n adjustable ones.
    io.row("best values", s->best_values, c->NPAR);
    ++io.item;
    io.row("best simulated values", s->best_simulated, c->NOBS);
    io.real("best phi", &s->best_phi);
    // Must not exceed the iteration number just read.
    io.integer("best iteration", &s->best_iteration, 0, iter);
    io.integer("three-point flag", &s->three_point, 0, 1);
    ++io.item;
    for (int i = 1; i <= c->NOBS; ++i)
        io.value("simulated", &c->observations[i].simulated);
    ++io.item;
    for (int i = 1; i <= c->NOBS; ++i)
        io.value("simulated1", &c->observations[i].simulated1);
    ++io.item;
    for (int i = 1; i <= c->NPAR; ++i)
        io.value("PARVAL1", &c->params[i].PARVAL1);
    ++io.item;
    for (int g = 1; g <= c->NOBSGP; ++g)
        io.value("groupPhi", &c->obsGroups[g].groupPhi);
    io.real("RLAMBDA1", &c->RLAMBDA1);
    io.real("largest relative change", &s->largest_relative_change);
    io.integer("small-change count", &s->small_change_count, 0, kNoLimit);
    io.real("last relative change", &s->last_relative_change);
    ++io.item;
    io.row("start values", s->start_values, n);
    io.integer("model-call count", &s->model_calls, 0, kNoLimit);
    if (!reg) io.integer("last cyclic column", &s->last_cyclic_column, 0, c->NPAR);
}

int write_rst(const PESTControlFile* c, const FileWrite& names, const slm_search_state* s,
              bool reg) {
    // Removed first, so when the open below fails no older restart file is left to resume from.
    std::remove(names.rstFile.c_str());
    // A restart file that cannot be written does not stop the search; the user is told.
    FILE* fp = std::fopen(names.rstFile.c_str(), "w");
    if (!fp) {
        std::printf(calibration_msg::kRestartWrite, names.rstFile.c_str());
        return 0;
    }
    rst_writer w{fp, 0};
    // The writer reads through the same item list as the reader; it changes nothing.
    rst_items(w, const_cast<PESTControlFile*>(c), const_cast<slm_search_state*>(s), reg);
    // The error flag is checked before fclose, and fclose can still fail flushing buffered output;
    // either failure removes the file.
    const bool failed = std::ferror(fp) != 0;
    if (std::fclose(fp) != 0 || failed) {
        std::printf(calibration_msg::kRestartWrite, names.rstFile.c_str());
        std::remove(names.rstFile.c_str()); // a cut file would only be refused on resuming
    }
    return 0;
}

// Returns 1 without touching c or s on any fault. After a complete read it stores the integers,
// then the reals, then recomputes phiRatio.
int read_rst(PESTControlFile* c, const FileWrite& names, slm_search_state* s, bool reg) {
    std::ifstream in(names.rstFile, std::ios::binary);
    if (!in) {
        std::printf("%s", calibration_msg::kRestartOpen);
        return 1;
    }
    rst_reader r{names.rstFile, {}, 0, 0, false, {}, {}};
    std::string w;
    // Splits on whitespace only; the writer's tabs and newlines carry no meaning.
    while (in >> w)
        r.words.push_back(w);
    rst_items(r, c, s, reg);
    // Words left after the last item mean the file's layout does not match the current counts.
    if (!r.failed && r.next < r.words.size()) {
        std::printf(calibration_msg::kRestartTooLong, names.rstFile.c_str());
        r.failed = true;
    }
    if (r.failed) return 1;
    for (auto& [p, v] : r.ints)
        *p = v;
    for (auto& [p, v] : r.reals)
        *p = v;
    // In the plain form this overwrites the phiRatio just read from the file.
    if (!reg) c->phiRatio = s->phi / s->starting_phi;
    return 0;
}

} // namespace

int WriteRSTFile(const PESTControlFile* c, const FileWrite& names, const slm_search_state* s) {
    return write_rst(c, names, s, false);
}

int ReadRSTFile(PESTControlFile* c, const FileWrite& names, slm_search_state* s) {
    return read_rst(c, names, s, false);
}

// The Reg functions differ only in passing true, which selects the regularisation layout in
// rst_items.
int WriteRSTFileReg(const PESTControlFile* c, const FileWrite& names, const slm_search_state* s) {
    return write_rst(c, names, s, true);
}

int ReadRSTFileReg(PESTControlFile* c, const FileWrite& names, slm_search_state* s) {
    return read_rst(c, names, s, true);
}
