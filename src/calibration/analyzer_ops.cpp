/*
 * Tests each node of a stream network (links 1..links, nodes 1..nx[i] per link) against a
 * threshold and reports the results. init_network sizes node_results by the largest slot, and the
 * comparison operators fill it and keep the operator text for print, which writes it to a file,
 * the screen or both. The st1d and st2d variants bind the arrays being tested before calling
 * init_network, so init_OP must come before any comparison or print.
 */
#include "calibration/analyzer_ops.h"

#include "framework/calendar.h"
#include "framework/gfile.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The value after an operator, written whole however wide it is.
std::string op_text_of(const char* op, double v) {
    // Measuring first with a null buffer lets any width fit, and the resize drops the terminator:
    // "<" with 2.5 gives "< 2.500000", so n is 10.
    const int n = std::snprintf(nullptr, 0, "%s %4.6lf", op, v);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%s %4.6lf", op, v);
    text.resize(static_cast<size_t>(n));
    return text;
}

void append(std::string& out, const char* pattern, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    out += text;
}

std::string time_text(double now) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0.0;
    calc_date(now, &year, &month, &day, &hour, &minute, &seconds);
    char text[96];
    std::snprintf(text, sizeof text, "%02d-%02d-%4d, %d:%d:%2.0lf", month, day, year, hour, minute,
                  seconds);
    return text;
}

std::string moment_text(int trigger, const std::string& time) {
    // Bit 1 and no bit set both give the bare time; otherwise the lowest set bit chooses the
    // phrase.
    const char* pattern = "%s";
    if (trigger & 1)
        pattern = "%s";
    else if (trigger & 2)
        pattern = "the beginning of an event at %s";
    else if (trigger & 4)
        pattern = "the end of an event at %s";
    else if (trigger & 8)
        pattern = "the beginning of the simulation at %s";
    else if (trigger & 16)
        pattern = "the end of simulation at %s";
    else if (trigger & 32)
        pattern = "the program crash point at %s";
    const int n = std::snprintf(nullptr, 0, pattern, time.c_str());
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, time.c_str());
    text.resize(static_cast<size_t>(n));
    return text;
}

// Bits of the flags argument of print, tested independently, so they can be combined.
constexpr int kPrintPassingOnly = 1;
constexpr int kPrintByLink = 2;
constexpr int kPrintScreen = 4;
constexpr int kPrintFile = 8;
constexpr int kPrintLogic = 16;
constexpr int kPrintValues = 32;

} // namespace

void stream_logical_OP::init_network(int links_, const int* nx_, int node_dim_,
                                     const double* time_ptr_, const std::string& name) {
    links = links_;
    nx = nx_;
    node_dim = node_dim_;
    time_ptr = time_ptr_;
    array_name = name;
    // The vector is made one past the largest slot of any node, so node_results[slot(i, j)] stays
    // in range in compare and print; with a null nx or no links it holds a single entry.
    int most = 0;
    for (int i = 1; i <= links && nx != nullptr; ++i)
        for (int j = 1; j <= nx[i]; ++j)
            if (slot(i, j) > most) most = slot(i, j);
    node_results.assign(static_cast<size_t>(most) + 1, 0);
}

// Every node is tested even after one passes, so node_results always reflects this comparison
// rather than an earlier one; the result is true when at least one node passed.
template <class Test> bool stream_logical_OP::compare(const char* text, double v, Test test) {
    bool any = false;
    for (int i = 1; i <= links; ++i)
        for (int j = 1; j <= nx[i]; ++j) {
            const bool pass = test(compare_value(i, j), v);
            node_results[slot(i, j)] = pass ? 1 : 0;
            any = any || pass;
        }
    op_text = op_text_of(text, v);
    // A null time pointer records time zero.
    test_time = time_ptr != nullptr ? *time_ptr : 0.0;
    return any;
}

bool stream_logical_OP::operator<(double v) {
    return compare("<", v, [](double x, double y) { return x < y; });
}
bool stream_logical_OP::operator<=(double v) {
    return compare("<=", v, [](double x, double y) { return x <= y; });
}
bool stream_logical_OP::operator>(double v) {
    return compare(">", v, [](double x, double y) { return x > y; });
}
bool stream_logical_OP::operator>=(double v) {
    return compare(">=", v, [](double x, double y) { return x >= y; });
}
bool stream_logical_OP::operator==(double v) {
    return compare("==", v, [](double x, double y) { return x == y; });
}

void stream_logical_OP::print(int flags, int trigger, gFILE& file) {
    // File output needs both the flag and an open file; with neither destination nothing is built.
    const bool to_file = (flags & kPrintFile) && file;
    const bool to_screen = (flags & kPrintScreen) != 0;
    if (!to_file && !to_screen) return;
    const std::string moment = moment_text(trigger, time_text(time_ptr ? *time_ptr : 0.0));
    const bool logic = (flags & kPrintLogic) != 0;
    std::string out = "\n\n";
    out += logic ? "Results for logic test of the 2D stream array " + array_name + " at " + moment +
                       ".  Nodes with values " + op_text + ":\n"
                 : "Values in the 2D stream array " + array_name + " at " + moment + ": \n";
    // listed counts every node, including those skipped in passing-only mode, so the summary reads
    // as passed out of all nodes in the network.
    int passed = 0, listed = 0;
    for (int i = 1; i <= links; ++i) {
        if (flags & kPrintByLink) append(out, "%4d:", i);
        for (int j = 1; j <= nx[i]; ++j) {
            const bool pass = node_results[slot(i, j)] != 0;
            ++listed;
            if (pass) ++passed;
            // Passing-only mode prints one line per passing node, and its value as well when
            // kPrintValues is set.
            if (flags & kPrintPassingOnly) {
                if (!pass) continue;
                append(out, "Link %3d, Node %3d", i, j);
                out += (flags & kPrintValues) ? format(":  %14.6lf\n", shown_value(i, j)) : "\n";
            } else if (flags & (kPrintLogic | kPrintValues)) {
                out += format(pass ? "[T, %6.4lf]" : "[F, %6.4lf]", shown_value(i, j));
            } else {
                out += pass ? "T" : "F";
            }
        }
        // With kPrintByLink each link gets its own line with its number in front; without it the
        // nodes of all links run on together.
        if (flags & kPrintByLink) out += "\n";
    }
    if (logic) append(out, "====> %d out of %d nodes passed the logic test.\n", passed, listed);
    if (to_file) {
        std::fputs(out.c_str(), file);
        std::fflush(file);
    }
    if (to_screen) std::fputs(out.c_str(), stdout);
}

void st1d_logical_OP::init_OP(const double* row, int links_, const int* nx_, int node_dim_,
                              const double* time_ptr_, const std::string& name) {
    bound_array = row;
    init_network(links_, nx_, node_dim_, time_ptr_, name);
}

void st2d_logical_OP::init_OP(const double* const* array, int links_, const int* nx_, int node_dim_,
                              const double* time_ptr_, const std::string& name) {
    bound_array = array;
    init_network(links_, nx_, node_dim_, time_ptr_, name);
    // node_values has the same size as node_results, so compute_val can store under any slot.
    node_values.assign(node_results.size(), 0.0);
}

void st2d_logical_OP::set_rh_op(int op, const double* const* array) {
    rh_op = op;
    rh_array = array;
}

double st2d_logical_OP::compute_val(int i, int j) {
    // The bound array is indexed by node first and link second.
    double x = bound_array[j][i];
    if (rh_array != nullptr) {
        const double r = rh_array[j][i];
        // An unknown operator leaves the bound value unchanged.
        switch (rh_op) {
        case op_plus:
            x += r;
            break;
        case op_minus:
            x -= r;
            break;
        case op_times:
            x *= r;
            break;
        case op_divide:
            // A zero divisor yields 9999.99 instead of dividing, so a node whose divisor is zero
            // still gets a finite value: 3.0 over 0.0 gives 9999.99.
            x = r == 0.0 ? 9999.99 : x / r;
            break;
        default:
            break;
        }
    }
    // The computed value is kept under the node's slot as well as returned.
    node_values[slot(i, j)] = x;
    return x;
}
