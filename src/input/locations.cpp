#include "input/locations.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/options.h"

namespace {

// Longest token kept for a message; longer tokens are never integers.
constexpr size_t kMaxToken = 64;

// Raises a location file problem with its message: code 4000, reported at once.
template <class... A> void stop_run(const char* format, A... a) {
    raise_error(ERR_STOP, err_format(format, a...));
    main_err(&errptr);
}

// The values of one location file, read as white-space separated integers (line breaks carry
// no meaning). Every failure prints its message and stops the run; the reader then returns.
class location_file {
  public:
    location_file(gFILE& file, const char* name) : fp_(file.get_fp()), name_(name) {}

    // Reads a count: 1 read, 0 at the end of the file (no message), -1 refused (the run stops).
    int count(int& n) {
        std::string tok;
        const int r = next(n, tok);
        if (r == 0) return 0;
        if (r < 0) {
            stop_run(input_msg::kLocationsBadCount, name_, tok.c_str());
            return -1;
        }
        if (n < 0) {
            stop_run(input_msg::kLocationsNegativeCount, name_, n);
            return -1;
        }
        if (n > LOCATION_VALUES_MAX) {
            stop_run(input_msg::kLocationsTooMany, name_, n, LOCATION_VALUES_MAX);
            return -1;
        }
        return 1;
    }

    // Reports the end-of-file failure.
    void eof() {
        stop_run(input_msg::kLocationsEof, name_);
    }

    // Reads the next value of record `record`; the end of the file here is the end-of-file
    // failure.
    bool value(int record, int& v) {
        std::string tok;
        const int r = next(v, tok);
        if (r == 0) {
            eof();
            return false;
        }
        if (r < 0) {
            stop_run(input_msg::kLocationsNotInteger, record, name_, tok.c_str());
            return false;
        }
        return true;
    }

    // Reads row and column of record `record` and checks them against the grid.
    bool grid_position(int record, int rows, int cols, int& row, int& col) {
        if (!value(record, row) || !value(record, col)) return false;
        if (row < 1 || row > rows || col < 1 || col > cols) {
            stop_run(input_msg::kLocationsOutsideGrid, record, name_, row, col, rows, cols);
            return false;
        }
        return true;
    }

    const char* name() const { return name_; }

  private:
    // Next token as an int: 1 read, 0 end of file, -1 not an integer (`tok` holds it).
    int next(int& v, std::string& tok) {
        v = 0;
        tok.clear();
        if (fp_ == nullptr) return 0;
        int c = std::fgetc(fp_);
        while (c != EOF && std::isspace(static_cast<unsigned char>(c)))
            c = std::fgetc(fp_);
        if (c == EOF) return 0;
        bool too_long = false;
        while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
            if (tok.size() < kMaxToken)
                tok.push_back(static_cast<char>(c));
            else
                too_long = true;
            c = std::fgetc(fp_);
        }
        if (too_long) return -1;
        return check_int_word(tok, INT_MIN, INT_MAX, &v) == read_fault::none ? 1 : -1;
    }

    FILE* fp_;
    const char* name_;
};

// Allocates a location array of count + 2 zeroed entries (1..count used).
void alloc_locations(fixed_array_1d<int>& p, int count, const char* name) {
    p.alloc(count + 1, name);
}

// Reads a list of one (`b_name` null) or two values per location into `a` (and `b`); closes
// the file after the last record when `close_after` is set. True when every record was read.
bool read_value_list(gFILE& file, const char* file_name, int& num, fixed_array_1d<int>& a,
                     const char* a_name, fixed_array_1d<int>& b, const char* b_name,
                     bool close_after) {
    location_file in(file, file_name);
    int n = 0;
    if (in.count(n) <= 0) return false;
    num = n;
    alloc_locations(a, n, a_name);
    if (b_name != nullptr) alloc_locations(b, n, b_name);
    if (a == nullptr || (b_name != nullptr && b == nullptr)) return false;
    for (int i = 1; i <= n; ++i) {
        if (!in.value(i, a[i])) return false;
        if (b_name != nullptr && !in.value(i, b[i])) return false;
    }
    if (close_after) file.close();
    return true;
}

} // namespace

void Read_Theta_Locations(main_var_struct* var) {
    if (var->input->in_theta_location == 0) return;
    location_file in(var->input->in_theta_location_fp,
                     var->input->in_theta_location_file.c_str());
    int n = 0;
    if (in.count(n) <= 0) return;
    if (var->input->inf_richards == 0) {
        var->input->num_theta_locations = n;
        alloc_locations(var->input->cell_loc, n, "cell_loc");
        if (var->input->cell_loc == nullptr) return;
        for (int i = 1; i <= n; ++i) {
            int row = 0, col = 0;
            if (!in.grid_position(i, var->rows, var->cols, row, col)) return;
            var->input->cell_loc[i] = var->mask[row][col];
        }
        return;
    }
    // The first line also gives the largest node count of any record.
    int max_nodes = 0;
    const int r = in.count(max_nodes);
    if (r < 0) return;
    if (r == 0 && n > 0) {
        in.eof();
        return;
    }
    if (count_product(n + 1, max_nodes + 1) > LOCATION_VALUES_MAX) {
        stop_run(input_msg::kLocationsTooManyNodes, in.name(), n, max_nodes,
                    LOCATION_VALUES_MAX);
        return;
    }
    var->input->num_theta_locations = n;
    alloc_locations(var->input->cell_loc, n, "cell_loc");
    alloc_locations(var->input->cell_num, n, "cell_num");
    var->input->cell_num_2.reset();
    var->input->cell_num_2.alloc(n + 1, max_nodes + 1, "cell_num");
    if (var->input->cell_loc == nullptr || var->input->cell_num == nullptr ||
        var->input->cell_num_2 == nullptr)
        return;
    for (int i = 1; i <= n; ++i) {
        int row = 0, col = 0, k = 0;
        if (!in.grid_position(i, var->rows, var->cols, row, col) || !in.value(i, k)) return;
        var->input->cell_loc[i] = var->mask[row][col];
        if (k < 0 || k > max_nodes) {
            stop_run(input_msg::kLocationsNodeCount, i, in.name(), k, max_nodes);
            return;
        }
        var->input->cell_num[i] = k;
        for (int j = 1; j <= k; ++j) {
            int node = 0;
            if (!in.value(i, node)) return;
            // The soil columns hold nodes 0..richards_node_count.
            if (node < 0 || node > var->input->richards_node_count) {
                stop_run(input_msg::kLocationsSoilNode, i, in.name(), node,
                            var->input->richards_node_count);
                return;
            }
            var->input->cell_num_2[i][j] = node;
        }
    }
}

void Read_Hydrograph_Locations(main_var_struct* var) {
    if (var->input->in_hyd_location == 0) return;
    read_value_list(var->input->in_hyd_location_fp, var->input->in_hyd_location_file.c_str(),
                    var->input->num_hyd_locations, var->input->hlink, "hlink", var->input->hnode,
                    "hnode", true);
}

void Read_gwflux_Locations(main_var_struct* var, gFILE& file, const char* name) {
    read_value_list(file, name, var->input->num_gwflux_locations, var->input->gwflink, "gwflink",
                    var->input->gwfnode, "gwfnode", true);
}

void Read_celldepdis_Locations(main_var_struct* var) {
    if (var->input->in_celldepdis_location == 0) return;
    location_file in(var->input->in_celldepdis_location_fp,
                     var->input->in_celldepdis_location_file.c_str());
    int n = 0;
    if (in.count(n) <= 0) return;
    var->input->num_celldepdis_locations = n;
    alloc_locations(var->input->celrowloc, n, "celrowloc");
    alloc_locations(var->input->celcolloc, n, "celcolloc");
    alloc_locations(var->input->gnumlocater, n, "gnumlocater");
    if (var->input->celrowloc == nullptr || var->input->celcolloc == nullptr ||
        var->input->gnumlocater == nullptr)
        return;
    for (int i = 1; i <= n; ++i)
        if (!in.grid_position(i, var->rows, var->cols, var->input->celrowloc[i],
                              var->input->celcolloc[i]))
            return;
    var->input->in_celldepdis_location_fp.close();
    // The mask holds each active cell's number; an inactive cell keeps 0 and is not echoed.
    for (int i = 1; i <= n; ++i) {
        const int row = var->input->celrowloc[i], col = var->input->celcolloc[i];
        const int cell = var->mask[row][col];
        if (cell == 0) continue;
        var->input->gnumlocater[i] = cell;
        std::printf(input_msg::kLocationCell, row, col, cell);
    }
}

void Read_Sedograph_Locations(main_var_struct* var, gFILE& in, FILE* out) {
    if (var->input->in_sed_loc == 0 || var->input->chan_sed_routing == 0) return;
    if (!read_value_list(in, var->input->in_sed_loc_file, var->input->num_sed_locations,
                         var->input->slink, "slink", var->input->snode, "snode", true))
        return;
    if (out == nullptr) return;
    std::fprintf(out, "%d\n", var->input->num_sed_locations);
    for (int i = 1; i <= var->input->num_sed_locations; ++i)
        std::fprintf(out, "%4d %4d\n", var->input->slink[i], var->input->snode[i]);
}

void Read_Superlink_Junc_Locations(main_var_struct* var, gFILE& file, const char* name) {
    fixed_array_1d<int> none;
    read_value_list(file, name, var->input->num_superlink_junc_locations, var->input->sjunc,
                    "sjunc", none, nullptr, false);
}

void Read_Superlink_Node_Locations(main_var_struct* var, gFILE& file, const char* name) {
    read_value_list(file, name, var->input->num_superlink_node_locations, var->input->sl_link,
                    "sl_link", var->input->sl_node, "sl_node", false);
}
