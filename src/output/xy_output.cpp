/*
 * Writes XY boundary output: overland depths and groundwater heads at the grid's points, and
 * channel discharges where stream polylines cross the mask outline. Init_XY_Output builds one
 * xy_output per run and hands it to the run's output state. init reads the points or mask and
 * opens the two grid files. init_streams, called only with explicit channels, scans the channel
 * input for crossings and opens the stream file. Do_XY_Output then calls write at each output
 * time, and the destructor closes every open file with "END_TS".
 */
#include "output/xy_output.h"

#include <cstdio>
#include <cstring>

#include "channel/channel_options.h"
#include "channel/channel_view.h"
#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "output/output_state.h"
#include "overland/overland_view.h"
#include "subsurface/subsurface_view.h"

using input_util::format;
using input_util::print;

namespace {

// True when `line` begins with `word` (which ends in its blank).
bool starts_with(const std::string& line, const char* word) {
    // compare reads at most strlen(word) characters, so a line shorter than the word compares
    // unequal rather than overrunning.
    return line.compare(0, std::strlen(word), word) == 0;
}

// Opens an overland or groundwater file and writes its header; off with a message on failure.
void open_point_file(int& on, gFILE& fp, const std::string& name, const double* source,
                     const char* failed, const char* keyword, const grid_container& grid) {
    on = 0;
    // A missing source array or an empty file name leaves the file off without a message.
    if (source == nullptr || name.empty()) return;
    if (!fp.open(name, "w")) {
        xy_print_both(failed);
        return;
    }
    on = 1;
    std::fprintf(fp, "%s\n", keyword);
    grid.InitFile(fp);
}

} // namespace

xy_output::xy_output(const xy_output_options& o)
    : input_type(o.input_type), input_file(o.input_file), ov_output_file(o.ov_output_file),
      gw_output_file(o.gw_output_file), st_output_file(o.st_output_file) {}

xy_output::~xy_output() {
    // Only files that actually opened get the terminator, so a file switched off at start-up is
    // left untouched.
    for (gFILE* f : {&ov_fp, &gw_fp, &st_fp})
        if (*f) {
            std::fputs("END_TS\n", *f);
            f->close();
        }
}

bool xy_output::init(double north, double west, double gridsize, int rows, int cols,
                     const int* const* mask, const double* h, const double* elevgw) {
    grid.SetMaskData(north, west, rows, cols, gridsize, mask);
    const bool read =
        input_type == 0 ? grid.ReadXYOutputFile(input_file) : grid.ReadXYOutputMask(input_file);
    if (!read) return false;
    ov_source = h;
    gw_source = elevgw;
    grid.InitPoints();
    // The headers follow the weights, whose set-up may warn about a point off the grid.
    open_point_file(gw_on, gw_fp, gw_output_file, gw_source, output_msg::kXyGwOpen, "XY_GW_HEAD",
                    grid);
    open_point_file(ov_on, ov_fp, ov_output_file, ov_source, output_msg::kXyOvOpen, "XY_OV_DEPTH",
                    grid);
    return true;
}

bool xy_output::init_streams(const std::string& cif, const double* const* qp, int links,
                             const int* nx) {
    st_on = 0;
    // Returning true here means "no stream output", not a stop; only a crossing outside the
    // network returns false.
    if (qp == nullptr || cif.empty() || st_output_file.empty()) return true;
    st_source = qp;
    // The boundary tested by does_intersect_small_bdy is built here, before any segment is
    // checked.
    grid.generate_mask_bdy();
    gFILE f;
    if (!f.open(cif, "r")) {
        print(std::string(output_msg::kXyCifOpen) + "\n");
        return true;
    }
    const std::string cif_name = f.get_file_name();
    da_line line;
    int line_no = 0, link = 0, node = 0;
    bool have_prev = false;
    double px = 0.0, py = 0.0;
    while (daGetWholeLine(line, f) != 0) {
        ++line_no;
        const std::string& t = line.text;
        const read_place at{cif_name, line_no};
        if (starts_with(t, "LINK ")) {
            line.skip(5);
            if (!read_checked_int(line, at, "LINK number", &link)) return false;
            // A new LINK starts a fresh polyline, so no segment joins the last point of one link
            // to the first of the next.
            have_prev = false;
        } else if (starts_with(t, "NODE ")) {
            line.skip(5);
            if (!read_checked_int(line, at, "NODE number", &node)) return false;
        } else if (starts_with(t, "X_Y ")) {
            double x = 0.0, y = 0.0;
            line.skip(4);
            if (!read_checked_double(line, at, "X_Y x", &x) ||
                !read_checked_double(line, at, "X_Y y", &y))
                return false;
            if (have_prev) {
                lineseg seg;
                seg.create_AB(px, py, x, y);
                if (grid.does_intersect_small_bdy(seg)) {
                    // The computational node lies midway between the given nodes node - 1
                    // and node.
                    const int k = node - 1;
                    // Worked case: links = 3, link 2 with nx[2] = 10, and the crossing found after
                    // NODE 12 gives k = 11 > 10, so the run stops.
                    if (link < 1 || link > links || nx == nullptr || k < 1 || k > nx[link]) {
                        input_util::stop_run(format(output_msg::kXyCrossingOutside, line_no,
                                                    f.get_file_name().c_str(), link, k));
                        return false;
                    }
                    streams.add_point((px + x) / 2.0, (py + y) / 2.0, link, k);
                }
            }
            // The previous point advances on every X_Y line, crossing or not, so each segment
            // joins consecutive points of one link.
            px = x;
            py = y;
            have_prev = true;
        }
    }
    f.close();
    // The crossing count is printed even when the stream file then fails to open.
    print(format(output_msg::kXyCrossings, static_cast<int>(streams.points.size())));
    streams.screen_ln_output();
    if (!st_fp.open(st_output_file, "w")) {
        print(std::string(output_msg::kXyStOpen) + "\n");
        return true;
    }
    st_on = 1;
    streams.write_file_header(st_fp);
    // Flushing puts the header on disk before any time-step line is written.
    std::fflush(st_fp);
    return true;
}

void xy_output::print_time(FILE* f, int year, int month, int day, int hour, int minute) {
    std::fprintf(f, "%4d %02d %02d %02d %02d\t", year, month, day, hour, minute);
}

void xy_output::write(double now) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    // calc_date also yields seconds, but the time stamp drops them.
    calc_date(now, &year, &month, &day, &hour, &minute, &second);
    if (ov_on) {
        print_time(ov_fp, year, month, day, hour, minute);
        grid.WriteTS(ov_fp, ov_source);
    }
    if (gw_on) {
        print_time(gw_fp, year, month, day, hour, minute);
        grid.WriteTS(gw_fp, gw_source);
    }
    if (st_on) {
        print_time(st_fp, year, month, day, hour, minute);
        streams.write_data(st_fp, st_source);
    }
}

void Init_XY_Output(const main_var_struct* var) {
    // Resetting first destroys any writer from an earlier run, which ends its files, and leaves
    // none when no XY card was given.
    var->output->xy_writer.reset();
    if (!var->options->xy_output_given) return;
    auto writer = std::make_unique<xy_output>(var->options->xy_out);
    xy_output& xy = *writer;
    // Ownership moves before init, so a failed init still leaves the writer held, and its
    // destructor closes whatever opened.
    var->output->xy_writer = std::move(writer);
    if (!xy.init(var->north, var->west, var->gridsize, var->rows, var->cols, var->mask,
                 overland_view(var)->h, subsurface_view(var)->elevgw))
        return;
    // Without explicit channel routing there is no discharge to write (the stream card is
    // refused at start-up then).
    if (input_view(var)->chan_explic == 0) return;
    const channel_state& chan = *chan_view(var);
    // A false return, meaning the run was stopped, is not acted on here.
    xy.init_streams(var->channel_opts->channel_input, chan.qp, chan.links, chan.nx);
}

void Do_XY_Output(const main_var_struct* var, double julian) {
    if (var->output->xy_writer) var->output->xy_writer->write(julian);
}
