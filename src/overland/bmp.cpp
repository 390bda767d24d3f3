/*
 * Keeps a storage for each BMP cell: a mapping-table read picks the cells whose first table value
 * is positive and numbers them 1..num_bmps, with GNUM giving each BMP's cell and GNUM_num each
 * cell's BMP. BMP_take_precip moves rain on a BMP's area into its storage. On each due step,
 * mainloop_ov_BMP runs BMP_structure for every BMP in turn, which trades water with the cell's
 * surface depth, infiltration, evaporation and a soil layer, and adds the volumes to step, event
 * and run totals. The clock functions keep bmp_clock aligned with the overland clock.
 */
#include "overland/bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "forcing/forcing_view.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_view.h"
#include "soil/soil_event.h"
#include "soil/soil_view.h"

namespace {

constexpr int kBmpTable = 35; // mapping-table code of BMPS
constexpr double kTiny = 1e-16;
// 1 cm/h is 0.01 m over 3600 s, which is 1/360000 m/s; Ksat stays in table units until
// BMP_structure converts it with this.
constexpr double kCmPerHourToMPerS = 1.0 / 360000.0;
// Turns the soil layer's filled volume fraction into a relative saturation for the drainage power.
constexpr double kSoilPorosity = 0.45;
// Exponent of the soil layer's drainage against its relative saturation.
constexpr double kDrainExponent = 3.0 / 0.7 + 2.0;

// name defaults to empty; the error record is filled before raise_error so that main_err reports
// this file and name.
void raise_code(int code, const std::string& file, const std::string& name = std::string()) {
    errptr.file = file;
    errptr.name = name;
    raise_error(code);
    main_err(&errptr);
}

// Gates the console message: true only on process 0, when not super quiet and not in toolbox mode
// 1.
bool normal_run(const main_var_struct* var) {
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1;
}

// Per-BMP arrays of the record, made once the BMP count is known.
void alloc_bmp_arrays(BMP_struct& b, int ncon, bool sediment, bool constituents) {
    // Sizes every per-BMP array by the BMP count. Sediment arrays exist only with sediment, and
    // MASS, Con_conc and Con_TE only when there are BMPs and contaminants, so later code tests
    // them before use.
    const int k = b.num_bmps;
    for (fixed_array_1d<double>* p : {&b.area, &b.vol, &b.Ksat, &b.det, &b.inflow_var,
                                      &b.outflow_var, &b.soil_depth, &b.soil_vol})
        p->alloc(k, "bmp");
    b.inflow_type.alloc(k, "bmp inflow type");
    b.outflow_type.alloc(k, "bmp outflow type");
    if (sediment) {
        b.TSS.alloc(k, "bmp TSS");
        b.TSS_TE.alloc(k, "bmp TSS_TE");
        if (k > 0 && ncon > 0) b.MASS.alloc(k, ncon, "bmp MASS");
    }
    if (constituents && k > 0 && ncon > 0) {
        b.Con_conc.alloc(k, ncon, "bmp Con_conc");
        b.Con_TE.alloc(k, ncon, "bmp Con_TE");
    }
}

} // namespace

void BMP_struct::clear_event_totals(int num_contaminants) {
    // Only the event totals are zeroed; the tot_ run totals carry across events.
    event_vol_out = event_vol_in = event_sed_out = event_sed_in = 0.0;
    event_precip_vol = event_infil_vol = event_drain_vol = event_evap_vol = 0.0;
    for (double* m : {event_Con_mass_int.get(), event_Con_mass_out.get()})
        if (m != nullptr)
            for (int c = 1; c <= num_contaminants; ++c)
                m[c] = 0.0;
}

// Example: dx 10, area 25, depth 0.002 puts 0.05 m3 into the store and returns 0.75 x 0.002 =
// 0.0015 for the cell, and 0.0015 x 100 + 0.05 still gives 0.2 m3. Cells with no BMP, or a run
// with no map, keep the whole depth.
double BMP_take_precip(BMP_struct* bmp, int cell, double depth, double dx) {
    if (bmp == nullptr || bmp->GNUM_num == nullptr) return depth;
    const int b = bmp->GNUM_num[cell];
    if (b <= 0) return depth;
    const double taken = bmp->area[b] * depth;
    bmp->vol[b] += taken;
    bmp->event_precip_vol += taken;
    bmp->tot_precip_vol += taken;
    return (1.0 - bmp->area[b] / (dx * dx)) * depth;
}

double ov_bmp_take_precip(main_var_struct* var, int cell, double depth, double dx) {
    return BMP_take_precip(var->ov->BMP.get(), cell, depth, dx);
}

// Returns 1 after spreading every table column onto the cells by the index map, or 0 once an error
// is raised. Contaminant columns follow the kBmpTableValues fixed ones, and their count must equal
// num_contaminants.
int ReadBMPMasterTable(const std::string& file, int code, double* const values[kBmpTableValues],
                       double* north, double* south, double* east, double* west, int* rows,
                       int* cols, int** mask, int nrows, int ncols, int num_contaminants,
                       double** con_values, FILE* summary, int quiet) {
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        raise_code(ERR_MTABLE_OPEN, file);
        return 0;
    }
    std::string index_file;
    // n is 0 when the card is not found, which falls into the empty-table error.
    const int n = SearchToCard(fp, code, index_file) ? ReadNumIds(fp) : 0;
    if (n <= 0) {
        // A count too large for a table has stopped the run with its own message.
        if (errptr.stop != 0) return 0;
        std::string keyword;
        NameFromCard(code, keyword);
        raise_code(ERR_MTABLE_EMPTY, std::string(), keyword);
        return 0;
    }
    const int ncon = ReadNumCon(fp);
    if (errptr.stop != 0) return 0;
    if (ncon != num_contaminants) {
        input_util::stop_run(
            input_util::format(overland_msg::kBmpConCount, file.c_str(), ncon, num_contaminants));
        return 0;
    }
    ReadDummyLine(fp);

    const int width = kBmpTableValues + ncon;
    int* ids = nullptr;
    double** data = nullptr;
    int** idx = nullptr;
    double* column = nullptr;
    double* cell_values = nullptr;
    // Every exit after this point calls release, so each buffer and the table file are freed on
    // failure too.
    auto release = [&]() {
        l_free(&ids);
        d2_free(&data);
        i2_free(&idx);
        d_free(&column);
        d_free(&cell_values);
        fp.close();
    };
    l_alloc(&ids, n, "Table IDs");
    d2_alloc(n, width, &data, "Table Data");
    i2_alloc(&idx, nrows, ncols, "Index File Data");
    if (ids == nullptr || data == nullptr || idx == nullptr) {
        release();
        raise_error(ERR_STOP);
        return 0;
    }
    // The largest id bounds the id-indexed column that ExtractArray fills.
    int maxid = 0;
    for (int i = 0; i < n; ++i) {
        ReadParams(fp, &ids[i], width, data[i]);
        if (errptr.stop) {
            release();
            return 0;
        }
        maxid = std::max(maxid, ids[i]);
    }

    gFILE map;
    if (!map.open(index_file.c_str(), "r")) {
        raise_code(ERR_INDEX_FILE_OPEN, index_file);
        release();
        return 0;
    }
    read_index_map(map, index_file, north, south, east, west, rows, cols, mask, idx, maxid, nrows,
                   ncols, summary, quiet);
    map.close();
    if (errptr.stop) {
        release();
        return 0;
    }

    // The count of mapped cells sizes cell_values and bounds the copy into con_values.
    int cells = 0;
    for (int r = 1; r <= nrows; ++r)
        for (int c = 1; c <= ncols; ++c)
            if (idx[r][c] != 0) ++cells;
    d_alloc(&column, maxid, "columndata");
    d_alloc(&cell_values, cells, "bmp cell values");
    // Column k < kBmpTableValues goes straight to values[k]; a later one becomes contaminant k -
    // kBmpTableValues + 1 of con_values, which is indexed from 1. No column is spread if its
    // buffer could not be made.
    for (int k = 0; k < width && column != nullptr; ++k) {
        ExtractArray(data, n, k, ids, maxid, column);
        if (k < kBmpTableValues) {
            FillArrayFromFileData(values[k], column, idx, nrows, ncols);
        } else if (con_values != nullptr && cell_values != nullptr) {
            FillArrayFromFileData(cell_values, column, idx, nrows, ncols);
            for (int i = 1; i <= cells; ++i)
                con_values[i][k - kBmpTableValues + 1] = cell_values[i];
        }
    }
    release();
    return 1;
}

void Read_BMPs(main_var_struct* var) {
    if (!var->overland_opts->ov_bmp) return;
    const int n = var->num_cells;
    const int ncon = quality_view(var)->num_contaminants;
    const bool sediment = input_view(var)->sed_flags.soil_erosion != 0;
    // A fresh record, so a re-read keeps nothing from an earlier one.
    var->ov->BMP.reset();
    var->ov->BMP = std::make_unique<BMP_struct>();
    BMP_struct& b = *var->ov->BMP;
    b.type.alloc(n, "bmp type");
    b.GNUM.alloc(n, "bmp GNUM");
    b.GNUM_num.alloc(n, "bmp GNUM_num");
    // Per-contaminant totals are made only when soil erosion is on.
    if (sediment) {
        for (fixed_array_1d<double>* p :
             {&b.Con_in, &b.Con_out, &b.global_Con_mass_in, &b.global_Con_mass_out,
              &b.event_Con_mass_int, &b.event_Con_mass_out})
            p->alloc(ncon, "bmp constituent totals");
    }

    if (!var->options->mapping_table) {
        input_util::stop_run(overland_msg::kBmpNoMappingTable);
        return;
    }
    if (!input_view(var)->mtable_flags.bmp) {
        input_util::stop_run(
            input_util::format(overland_msg::kBmpNoTable, input_view(var)->mapping_table_file));
        return;
    }
    if (normal_run(var)) std::printf("%s\n", overland_msg::kBmpReading);
    if (summary_stream()) std::fprintf(summary_stream(), "%s\n", overland_msg::kBmpReading);

    // n + 1 entries per value, so cells index 1..n.
    std::vector<std::vector<double>> work(kBmpTableValues,
                                          std::vector<double>(static_cast<size_t>(n) + 1, 0.0));
    double* values[kBmpTableValues];
    for (int k = 0; k < kBmpTableValues; ++k)
        values[k] = work[static_cast<size_t>(k)].data();
    double** con_values = nullptr;
    if (ncon > 0 && n > 0) d2_alloc(n, ncon, &con_values, "bmp constituent values");
    const int ok = ReadBMPMasterTable(
        input_view(var)->mapping_table_file, kBmpTable, values, &var->north, &var->south,
        &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask, var->rows, var->cols,
        ncon, con_values, summary_stream(), var->toolbox_mode);
    // On failure no BMP is numbered and the contaminant buffer is freed.
    if (!ok || errptr.stop) {
        d2_free(&con_values);
        return;
    }

    // Cells whose first value is positive become BMPs in cell order; the negated test also skips
    // NaN. Example: cells 4 and 9 give GNUM[1] = 4, GNUM[2] = 9 and GNUM_num[9] = 2.
    int k = 0;
    for (int c = 1; c <= n; ++c) {
        if (!(values[0][c] > 0.0)) continue;
        ++k;
        b.type[k] = table_int_part(values[0][c]);
        b.GNUM[k] = c;
        b.GNUM_num[c] = k;
    }
    b.num_bmps = k;
    alloc_bmp_arrays(b, ncon, sediment, quality_view(var)->ov_con_trans != 0);

    const double cell_area = var->gridsize * var->gridsize;
    for (k = 1; k <= b.num_bmps; ++k) {
        const int c = b.GNUM[k];
        b.inflow_type[k] = table_int_part(values[1][c]);
        b.outflow_type[k] = table_int_part(values[2][c]);
        b.area[k] = values[3][c];
        b.det[k] = values[4][c] / 1000.0;
        b.Ksat[k] = values[5][c];
        b.inflow_var[k] = values[6][c];
        b.outflow_var[k] = values[7][c];
        b.soil_depth[k] = values[8][c] / 100.0;
        if (b.TSS_TE) b.TSS_TE[k] = values[9][c];
        if (b.Con_TE && con_values)
            for (int m = 1; m <= ncon; ++m)
                b.Con_TE[k][m] = con_values[c][m];
        // Rain on a BMP's area goes into its storage, so an area beyond the cell's would
        // create water and a negative one destroy it.
        if (!(b.area[k] >= 0.0 && b.area[k] <= cell_area)) {
            input_util::stop_run(
                input_util::format(overland_msg::kBmpArea, k, c, b.area[k], cell_area));
            // The run stops at the first bad area; BMPs before it keep their values.
            break;
        }
    }
    d2_free(&con_values);
}

// Volume moved by rule 1..4 in one step, capped at the available V. p is the rule's parameter:
// rule 1 takes p percent of V, rule 2 a fixed rate, rule 3 the critical flow at depth 2y/3 over
// width p, and rule 4 a Manning form with the square root of the slope magnitude. Example, rule 3:
// y 0.3, p 2, dt 10 gives sqrt(9.81 x 0.2) x 0.2 x 2 x 10 = 5.6 m3. Any other rule moves nothing.
double bmp_flow(int rule, double p, double y, double V, double dt, double sx, double sy, double n) {
    if (!(V > kTiny)) return 0.0;
    // A negative depth counts as empty rather than giving a negative flow.
    y = std::max(y, 0.0);
    double v = 0.0;
    switch (rule) {
    case 1:
        v = p / 100.0 * V;
        break;
    case 2:
        v = p * dt;
        break;
    case 3: {
        const double yc = 2.0 / 3.0 * y;
        v = std::sqrt(9.81 * yc) * yc * p * dt;
        break;
    }
    case 4:
        v = std::pow(y, 5.0 / 3.0) * std::sqrt(std::sqrt(sx * sx + sy * sy)) / n * p * dt;
        break;
    default:
        return 0.0;
    }
    // Nothing moves backwards through a rule, and never more than is there.
    if (!(v > 0.0)) return 0.0;
    return std::min(v, V);
}

// Zero outside long-term runs and at or below zero temperature. Otherwise it is the Tetens
// saturation vapour pressure, scaled by the wind run and the humidity deficit; BMP_structure
// multiplies it by area, dt and the square root of the area.
double bmp_evaporation_rate(const main_var_struct* var) {
    if (!var->long_term) return 0.0;
    const double t = forcing_view(var)->hmet_temper;
    if (!(t > kTiny)) return 0.0;
    const double wind_run = forcing_view(var)->hmet_vel * 0.001 * 86400.0; // km/day
    const double e_sat = 6.11 * std::exp(17.3 * t / (t + 237.3));
    return (1.0 - forcing_view(var)->hmet_rh / 100.0) * 0.000169 * wind_run * e_sat / 8640000.0;
}

// Steps in this order: inflow from the cell's surface, infiltration, outflow of storage above the
// detention volume area x det, evaporation, then the cell depth and the soil layer. When
// infiltration would exceed the storage, all of it infiltrates and nothing flows out.
bmp_balance BMP_structure(main_var_struct* var, int k, double dt, double evap) {
    BMP_struct& b = *var->ov->BMP;
    bmp_balance r;
    const int c = b.GNUM[k];
    const double cell_area = var->gridsize * var->gridsize;
    const double area = b.area[k];
    const double sx = var->sox ? var->sox[c] : 0.0;
    const double sy = var->soy ? var->soy[c] : 0.0;
    const double n = var->ov->dist_rough[c];
    double& h = var->ov->h[c];
    double& vol = b.vol[k];

    // All of the cell's surface water, h x cell area, counts as available to the inflow rule.
    r.v_in = bmp_flow(b.inflow_type[k], b.inflow_var[k], h, h * cell_area, dt, sx, sy, n);
    vol += r.v_in;

    // A negative rate in the table would pump water up through the floor.
    const double ks = std::max(b.Ksat[k], 0.0) * kCmPerHourToMPerS; // m/s
    r.infil = ks * area * dt;
    if (r.infil <= vol) {
        vol -= r.infil;
        if (vol - area * b.det[k] > kTiny) {
            const double y = area > 0.0 ? vol / area : 0.0;
            r.v_out = bmp_flow(b.outflow_type[k], b.outflow_var[k], y, vol, dt, sx, sy, n);
            vol -= r.v_out;
            // released records any outflow this step; mainloop_ov_BMP resets it before the BMPs
            // run.
            if (r.v_out > kTiny) b.released = 1;
        }
    } else {
        r.infil = vol;
        vol = 0.0;
    }

    // Example: area 10000 m2 gives a factor sqrt(0.01) = 0.1. The loss never exceeds what is left
    // in storage.
    if (area > kTiny) {
        // The rate grows with the square root of the surface in km2.
        const double loss = std::sqrt(area / 1000000.0) * evap * area * dt;
        r.evap = std::clamp(loss, 0.0, std::max(vol, 0.0));
        vol -= r.evap;
    }

    // The cell loses the inflow and regains the outflow. Example: 2 m3 in and 0.5 m3 out on 100 m2
    // lowers h by 0.015 m. A negative result goes to ov_cleanup_error as volume.
    h -= (r.v_in - r.v_out) / cell_area;
    if (h < 0.0) {
        var->ov->ov_cleanup_error -= h * cell_area;
        h = 0.0;
    }

    // Without a soil layer all infiltration drains at once. Otherwise it drains at ks x area x dt
    // times saturation to kDrainExponent. Example: area 10, depth 0.5 and soil 1.125 give
    // saturation 0.5 and about 0.0128 of that rate.
    if (b.soil_depth[k] <= kTiny) {
        r.drain = r.infil;
    } else {
        double& soil = b.soil_vol[k];
        soil += r.infil;
        if (area > 0.0) {
            const double sat = soil / (area * b.soil_depth[k]) / kSoilPorosity;
            r.drain = std::min(std::pow(sat, kDrainExponent) * ks * area * dt, soil);
        }
        soil -= r.drain;
    }
    return r;
}

// Copies only next and last; the BMP step length stays as set.
void bmp_clock_follow(main_var_struct* var) {
    if (!var->overland_opts->ov_bmp) return;
    var->ov->bmp_clock.next = var->ov->clock.next;
    var->ov->bmp_clock.last = var->ov->clock.last;
}

void bmp_clock_start(main_var_struct* var) {
    if (!var->overland_opts->ov_bmp) return;
    bmp_clock_follow(var);
    var->ov->bmp_clock.dt = var->ov->clock.dt;
    var->ov->bmp_clock.dt_days = var->ov->clock.dt_days;
}

// Each event starts from zeroed event totals and a clock aligned with the overland one.
void bmp_event_start(main_var_struct* var) {
    if (!var->overland_opts->ov_bmp) return;
    if (var->ov->BMP != nullptr)
        var->ov->BMP->clear_event_totals(quality_view(var)->num_contaminants);
    bmp_clock_follow(var);
}

void mainloop_ov_BMP(main_var_struct* var) {
    if (!var->ov->bmp_clock.due(var->now, var->time_tol)) return;
    // The step length is measured from the overland clock's last time, in seconds.
    const double dt = (var->now - var->ov->clock.last) * 86400.0;
    if (var->overland_opts->ov_bmp && var->ov->BMP) {
        BMP_struct& b = *var->ov->BMP;
        b.released = 0;
        const double evap = bmp_evaporation_rate(var);
        const double cell_area = var->gridsize * var->gridsize;
        for (int k = 1; k <= b.num_bmps; ++k) {
            const bmp_balance r = BMP_structure(var, k, dt, evap);
            b.step_vol_in += r.v_in;
            b.step_vol_out += r.v_out;
            b.event_infil_vol += r.infil;
            b.tot_infil_vol += r.infil;
            b.event_drain_vol += r.drain;
            b.tot_drain_vol += r.drain;
            b.event_evap_vol += r.evap;
            b.tot_evap_vol += r.evap;
            // The drain is passed to the soil zone as a depth over the whole cell, scaled by 100.
            if (soil_view(var)->bottomfav)
                soil_zone_drain(var, b.GNUM[k], r.drain / cell_area * 100.0, false);
        }
        // Step sums go into both the run and event totals, then reset for the next step.
        b.tot_vol_in += b.step_vol_in;
        b.tot_vol_out += b.step_vol_out;
        b.event_vol_in += b.step_vol_in;
        b.event_vol_out += b.step_vol_out;
        b.step_vol_in = 0.0;
        b.step_vol_out = 0.0;
    }
    // The clock advances even when BMPs are off or no record exists.
    var->ov->bmp_clock.last = var->now;
    var->ov->bmp_clock.next = var->now + var->ov->bmp_clock.dt_days;
}
