/*
 * Keeps each calibration evaluation once, as a results_log in an append-only chain, and indexes it
 * six times through sorted singly linked lists of results_ctr, one per measure. add_log creates
 * the log and its six list elements. The lists point at logs but never free them. restart_logs,
 * which the wrapper's destructor also runs, frees each list and then the chain, each iteratively
 * from its head. print picks a list by listing type and writes one line per log in that list's
 * order.
 */
#include "calibration/results_log.h"

#include <algorithm>
#include <initializer_list>

#include "framework/gfile.h"

namespace {

// Written only when print creates the file; the columns follow the R_ALL line of print_results.
constexpr const char* kAllHeading = "--Cost--\t----HMLE----\t----RMSE----\t-Log Error--\t"
                                    "--Max Peak--\t--Max Vol---\t: params\n";
constexpr const char* kEndOfRecords =
    "--------------------  End of Records  --------------------\n";

} // namespace

results_log::results_log(double cost_, double hmle_, double rmse_, double log_error_,
                         double max_peak_, double max_vol_, const double* values, int n,
                         results_log** chain)
    : cost(cost_), hmle(hmle_), rmse(rmse_), max_peak(max_peak_), max_vol(max_vol_),
      log_error(log_error_), count(n < 0 ? 0 : n) {
    // The count + 1 zero-filled slots let values index from 1, like the caller's. Slot 0 stays 0,
    // a negative n gives no values, and a null values leaves them all 0.
    params = new double[count + 1]();
    for (int i = 1; i <= count && values != nullptr; ++i)
        params[i] = values[i];
    append_to(chain);
}

results_log::results_log(const results_log& other, results_log** chain)
    : results_log(other.cost, other.hmle, other.rmse, other.log_error, other.max_peak,
                  other.max_vol, other.params, other.count, chain) {}

results_log::~results_log() {
    delete[] params;
    // Every log starts owning, so deleting any log frees the logs after it. The walk clears each
    // later log's flag first, so that log's own deletion frees only its values.
    if (owns_chain != 1) return;
    // Iteratively, so that a long chain does not nest one destructor per log.
    results_log* p = next;
    while (p != nullptr) {
        results_log* after = p->delete_chain(0);
        delete p;
        p = after;
    }
}

// Walks to the end on every append, so n appends cost about n²/2 steps; a null chain leaves the
// log unlinked.
void results_log::append_to(results_log** chain) {
    if (chain == nullptr) return;
    if (*chain == nullptr) {
        *chain = this;
        return;
    }
    results_log* last = *chain;
    while (last->next != nullptr)
        last = last->next;
    last->next = this;
}

results_log* results_log::delete_chain(int flag) {
    owns_chain = flag;
    return next;
}

void results_log::print_results(std::FILE* f, int type) const {
    switch (type) {
    case R_COST:
        std::fprintf(f, "%-12.2lf     (%-12.2lf, %-8.2lf, %-8.2lf, %-8.2lf) : ", cost, hmle, rmse,
                     max_peak, max_vol);
        break;
    case R_HMLE:
        std::fprintf(f, "%-12.2lf     (%-12.2lf, %-8.2lf, %-8.2lf, %-8.2lf) : ", hmle, cost, rmse,
                     max_peak, max_vol);
        break;
    case R_RMSE:
        std::fprintf(f, "%-12.2lf     (%-12.2lf, %-8.2lf, %-8.2lf, %-8.2lf) : ", rmse, cost, hmle,
                     max_peak, max_vol);
        break;
    case R_PEAK:
        std::fprintf(f, "%-8.2lf     (%-8.2lf, %-12.2lf, %-12.2lf, %-12.2lf) : ", max_peak, max_vol,
                     cost, hmle, rmse);
        break;
    case R_VOL:
        std::fprintf(f, "%-8.2lf     (%-8.2lf, %-8.2lf, %-12.2lf, %-12.2lf) : ", max_vol, max_peak,
                     cost, hmle, rmse);
        break;
    case R_LOGERR:
        std::fprintf(f,
                     "%-8.2lf     (%-8.2lf, %-8.2lf, %-12.2lf, %-12.2lf, %-12.2lf) : ", log_error,
                     max_vol, max_peak, cost, hmle, rmse);
        break;
    case R_ALL:
        std::fprintf(f, "%-8.2lf\t%-12.4lf\t%-12.2lf\t%-12.6lf\t%-12.2lf\t%-12.2lf\t: ", cost, hmle,
                     rmse, log_error, max_peak, max_vol);
        break;
    default:
        return;
    }
    for (int i = 1; i <= count; ++i)
        std::fprintf(f, "%-6.4lf  ", params[i]);
    std::fputc('\n', f);
}

results_ctr::results_ctr(double key_, results_log* log_, results_ctr** list)
    : key(key_), log(log_) {
    // An equal key passes its equals, which keeps insertion order: with keys 1, 3, 3, 5, a new 3
    // lands between the second 3 and the 5.
    if (*list == nullptr || key < (*list)->key) {
        next = *list;
        *list = this;
        return;
    }
    results_ctr* at = *list;
    while (at->next != nullptr && !(key < at->next->key))
        at = at->next;
    next = at->next;
    at->next = this;
}

results_ctr::~results_ctr() {
    results_ctr* p = next;
    while (p != nullptr) {
        results_ctr* after = p->next;
        // Cut first so that p's destructor finds no followers and the walk stays flat; the logs
        // are not touched.
        p->next = nullptr;
        delete p;
        p = after;
    }
}

void results_ctr::print(std::FILE* f, int type) const {
    for (const results_ctr* p = this; p != nullptr; p = p->next)
        p->log->print_results(f, type);
}

results_wrapper::~results_wrapper() {
    restart_logs();
}

void results_wrapper::add_log(double cost, double hmle, double rmse, double log_error,
                              double max_peak, double max_vol, const double* values, int n) {
    auto* log = new results_log(cost, hmle, rmse, log_error, max_peak, max_vol, values, n, &head);
    // Each element links itself into its list in its constructor, so the pointer from new is not
    // kept.
    new results_ctr(cost, log, &by_cost);
    new results_ctr(hmle, log, &by_hmle);
    new results_ctr(rmse, log, &by_rmse);
    new results_ctr(log_error, log, &by_log_error);
    new results_ctr(max_peak, log, &by_peak);
    new results_ctr(max_vol, log, &by_vol);
}

void results_wrapper::restart_logs() {
    for (results_ctr** list : {&by_cost, &by_hmle, &by_rmse, &by_peak, &by_vol, &by_log_error}) {
        delete *list;
        *list = nullptr;
    }
    delete head;
    head = nullptr;
}

int results_wrapper::print(int type, const char* name) {
    // Checked before the open, which creates a missing file; the answer picks append or create and
    // decides whether listing 6 gets its heading.
    const bool existed = WrittenFileExists(name);
    gFILE out;
    if (!out.open(name, existed ? "a" : "w")) return -1;
    const char* heading = nullptr;
    const results_ctr* list = nullptr;
    switch (type) {
    case R_COST:
        heading = "----COST----   (HMLE,RMSE,PEAK,VOL) : params\n";
        list = by_cost;
        break;
    case R_HMLE:
        heading = "----HMLE----   (COST,RMSE,PEAK,VOL) : params\n";
        list = by_hmle;
        break;
    case R_RMSE:
        heading = "----RMSE----   (COST,HMLE,PEAK,VOL) : params\n";
        list = by_rmse;
        break;
    case R_PEAK:
        heading = "--PEAK--   (COST,HMLE,RMSE,VOL) : params\n";
        list = by_peak;
        break;
    case R_VOL:
        heading = "--VOL---   (COST,HMLE,RMSE,PEAK) : params\n";
        list = by_vol;
        break;
    case R_ALL:
        if (!existed) std::fputs(kAllHeading, out);
        // Lines come in ascending max volume, with no end marker.
        if (by_vol != nullptr) by_vol->print(out, R_ALL);
        return 0;
    // Listing 5 and unknown types write nothing and return 0.
    default:
        return 0;
    }
    std::fputs(heading, out);
    if (list != nullptr) list->print(out, type);
    std::fputs(kEndOfRecords, out);
    return 0;
}

void results_wrapper::pack_buff(const results_log* log, double* buffer) {
    const double fixed[6] = {log->cost,      log->hmle,     log->rmse,
                             log->log_error, log->max_peak, log->max_vol};
    std::copy(fixed, fixed + 6, buffer);
    // With count 3, buffer[6..8] take params[1..3], so buffer must hold 6 + count doubles.
    for (int i = 1; i <= log->count; ++i)
        buffer[5 + i] = log->params[i];
}

// Passing buffer + 5 makes the constructor's values[i] read buffer[5 + i], the inverse of
// pack_buff: with n 2, it takes buffer[6] and buffer[7].
void results_wrapper::unpack_buff(const double* buffer, int n) {
    // The packed values run 0..n-1 after the six measures; the log takes them as 1..n.
    add_log(buffer[0], buffer[1], buffer[2], buffer[3], buffer[4], buffer[5], buffer + 5, n);
}

void results_wrapper::aggregate_across_partitions(int, int, int, int, int, int) {
    // Logs would travel between partitions in their packed form; this program runs a single
    // partition, so every log is here already.
}
