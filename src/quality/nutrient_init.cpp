/*
 * Loads the nutrient model's starting state. This covers overland species concentrations and
 * masses, dissolved organic carbon and its FOC, dispersion, groundwater concentrations, soil pools
 * with their sorption tables, and stream species along the channel links. Each quantity has a
 * kind: 3 means a uniform value, 2 means a mapping table read earlier in the same function, 1
 * means a map file, and anything else leaves the quantity untouched. Tables are read first
 * straight into the target arrays and recorded in flags; a per-species pass then checks those
 * flags, fills concentrations and derives masses. Errors are reported and then detected through
 * the global errptr, which these functions test to return early.
 */
#include "quality/nutrient_init.h"

#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_flags.h"
#include "input/mapping_table.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "input/st_mapping_table.h"
#include "overland/con_handover.h"
#include "overland/overland_view.h"
#include "quality/nutrients.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"

namespace {

// Mapping-table codes of the nutrient tables.
enum {
    kTableN = 20,
    kTableP = 21,
    kTableC = 22,
    kTableOth = 23,
    kTableDisp = 24,
    kTableSoilC = 25,
    kTableSoilN = 26,
    kTableSoilP = 27,
    kTableGwN = 28,
    kTableGwP = 29,
    kTableGwOth = 30,
    kTableSoilKm = 31,
    kTableSoilKoc = 32
};
// Stream mapping-table codes.
enum { kStTableN = 2, kStTableP = 3, kStTableC = 4, kStTableOth = 5, kStTableDisp = 6 };

// Prints only when super_quiet is off; b defaults to empty so single-argument formats still work.
void say(const main_var_struct* var, const char* format, const char* a, const char* b = "") {
    if (!var->super_quiet) std::printf(format, a, b);
}

// Reads table `code` into up to seven per-cell arrays; with nconc the PRECIP_CONC values go
// to conc[1..nconc]. 1 when read.
int read_table(main_var_struct* var, int code, std::initializer_list<double*> out, int nconc = 0,
               double* conc = nullptr) {
    // Slots that are not given stay null, so ReadMasterTable receives null for every unused
    // output.
    double* o[7] = {};
    int k = 0;
    for (double* p : out)
        o[k++] = p;
    const input_state& in = *input_view(var);
    // The result is returned unchanged, but the callers here ignore it and test errptr instead.
    return ReadMasterTable(var->toolbox_mode, in.talf_input, in.talf_input_id, in.talf_input_file,
                           in.mapping_table_file, code, o[0], o[1], o[2], o[3], o[4], o[5], o[6],
                           &var->north, &var->south, &var->east, &var->west, &var->map_rows,
                           &var->map_cols, var->mask, var->rows, var->cols, summary_stream(), nconc,
                           conc);
}

bool has_table(const main_var_struct* var, int flag) {
    // A table is used only when the project has a mapping table and that table's own flag is set.
    return var->options->mapping_table != 0 && flag != 0;
}

// Reads the map `file` of cell values into hdummy; false (error 80) when it does not open.
bool read_cell_map(main_var_struct* var, const char* file, const char* open_msg, const char* name) {
    gFILE fp;
    if (!fp.open(file, "r")) {
        say(var, open_msg, name, file);
        report_error(ERR_NUTRIENT_FILE_OPEN, std::string(), file);
        return false;
    }
    // Values land in the overland hdummy work array, which the caller copies out; the function
    // returns false if errptr.stop became set during reading.
    ov_work_map_read(var, fp, file);
    fp.close();
    return errptr.stop == 0;
}

// Overland mass of every cell from its concentration.
void set_masses(main_var_struct* var, KORVE_KVL_AQUATIC_SPECIES& s) {
    // Mass is depth × cell area × concentration. For example, h 0.01, gridsize 10 (area 100) and
    // conc 2 give 0.01·100·2 = 2.
    const double area = var->gridsize * var->gridsize;
    const double* h = overland_view(var)->h;
    for (int c = 1; c <= var->num_cells; ++c)
        s.mass.data()[c] = h[c] * area * s.conc.data()[c];
}

// One of the three further overland quantities (slot 9, 10 or 11); false after an error.
bool read_quantity(main_var_struct* var, const nutr_ov_input& in, int slot, bool table,
                   flex_array_1d<double>& target) {
    char name[40] = {};
    ntr_PrintName(name, slot, 0);
    const bool ov = slot == 11; // the dispersion's lines name the overland
    switch (in.kind[slot]) {
    case 3:
        say(var, ov ? quality_msg::kNtrUniformOv : quality_msg::kNtrUniform, name);
        for (int c = 1; c <= var->num_cells; ++c)
            target.data()[c] = in.value[slot];
        return true;
    // Kind 2 needs the table already read into target, so nothing is copied here; only the flag is
    // checked.
    case 2:
        if (!table) {
            report_error(ERR_NUTRIENT_GRID_TABLE, name, std::string());
            return false;
        }
        say(var, ov ? quality_msg::kNtrTableOv : quality_msg::kNtrTable, name);
        return true;
    case 1:
        // Only slot 10 announces its file before opening it.
        if (slot == 10) say(var, quality_msg::kNtrOpening, in.file[slot].c_str());
        if (!read_cell_map(var, in.file[slot].c_str(),
                           ov ? quality_msg::kNtrMapOpenOv : quality_msg::kNtrMapOpen, name))
            return false;
        say(var, ov ? quality_msg::kNtrMapOv : quality_msg::kNtrMap, name);
        for (int c = 1; c <= var->num_cells; ++c)
            target.data()[c] = overland_view(var)->hdummy[c];
        return true;
    // Any other kind leaves target as it was and counts as success.
    default:
        return true;
    }
}

} // namespace

void ntr_ReadOVNtrInit(nutr_main* nutr, main_var_struct* var) {
    const nutr_ov_input& in = var->quality_opts->nutr->ov_input;
    const master_table_flags& f = input_view(var)->mtable_flags;
    quality_state& q = *var->quality;
    nutr_ov& ov = nutr->ov;
    // flag marks which slots a table filled: species 0-8, carbon 9-10 and dispersion 11.
    bool flag[12] = {};
    // precip is one-based because ReadMasterTable writes the PRECIP_CONC values to conc[1..nconc];
    // rain re-indexes them by species.
    double precip[kNumKvlSpecies + 1] = {}; // 1-based by table column
    double rain[kNumKvlSpecies] = {};
    auto conc = [&](int k) { return ov.species[k].conc.data(); };
    if (has_table(var, f.kvl_nitrogen)) {
        // Nitrogen fills species 0-3, whose rain concentrations come from precip[1..4].
        read_table(var, kTableN, {conc(0), conc(1), conc(2), conc(3)}, 4, precip);
        for (int k = 0; k < 4; ++k) {
            flag[k] = true;
            rain[k] = precip[k + 1];
        }
    }
    if (has_table(var, f.kvl_phosphorus)) {
        read_table(var, kTableP, {conc(4), conc(5)}, 2, precip);
        flag[4] = flag[5] = true;
        rain[4] = precip[1];
        rain[5] = precip[2];
    }
    if (has_table(var, f.kvl_carbon)) {
        read_table(var, kTableC, {ov.dissOrgC.data(), ov.dissOrgC_FOC.data()});
        flag[9] = flag[10] = true;
    }
    if (has_table(var, f.kvl_other)) {
        read_table(var, kTableOth, {conc(6), conc(7), conc(8)}, 3, precip);
        for (int k = 6; k < 9; ++k) {
            flag[k] = true;
            // The other species 6-8 take columns 1-3; for example, k = 6 reads precip[1].
            rain[k] = precip[k - 5];
        }
    }
    if (has_table(var, f.kvl_dispersion)) {
        read_table(var, kTableDisp, {ov.dispersion.data()});
        flag[11] = true;
    }
    // Any table error stops here, before masses are derived from partly read data.
    if (errptr.stop) return;
    const int first = q.first_nutrient_index;
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        char name[40] = {};
        ntr_PrintName(name, k, 0);
        // Every species writes its rain concentration, which is 0 when no table supplied one.
        q.precip_conc[first + k] = rain[k];
        KORVE_KVL_AQUATIC_SPECIES& s = ov.species[k];
        switch (in.kind[k]) {
        case 3:
            say(var, quality_msg::kNtrUniform, name);
            for (int c = 1; c <= var->num_cells; ++c)
                s.conc.data()[c] = in.value[k];
            set_masses(var, s);
            break;
        case 2:
            // Kind 2 without its table loaded is an error that ends initialisation, leaving the
            // later species unset.
            if (!flag[k]) {
                report_error(ERR_NUTRIENT_GRID_TABLE, name, std::string());
                return;
            }
            say(var, quality_msg::kNtrTable, name);
            set_masses(var, s);
            break;
        case 1:
            if (!read_cell_map(var, in.file[k].c_str(), quality_msg::kNtrMapOpen, name)) return;
            say(var, quality_msg::kNtrMap, name);
            for (int c = 1; c <= var->num_cells; ++c)
                s.conc.data()[c] = overland_view(var)->hdummy[c];
            set_masses(var, s);
            break;
        default:
            break;
        }
    }
    // A failure in either carbon quantity skips everything after it; dispersion comes last, so its
    // result needs no check.
    if (!read_quantity(var, in, 9, flag[9], ov.dissOrgC)) return;
    if (!read_quantity(var, in, 10, flag[10], ov.dissOrgC_FOC)) return;
    read_quantity(var, in, 11, flag[11], ov.dispersion);
}

void ntr_ReadGWNtrInit(main_var_struct* var) {
    const master_table_flags& f = input_view(var)->mtable_flags;
    const int first = var->quality->first_nutrient_index;
    flex_array_2d<double>& gw = var->quality->gw_con_conc;
    // Groundwater nutrient rows start at first_nutrient_index, so species k lives in row first +
    // k.
    auto row = [&](int k) { return gw[first + k]; };
    if (has_table(var, f.kvl_gw_nitrogen))
        read_table(var, kTableGwN, {row(0), row(1), row(2), row(3)});
    if (has_table(var, f.kvl_gw_phosphorus)) read_table(var, kTableGwP, {row(4), row(5), row(6)});
    if (has_table(var, f.kvl_gw_other)) {
        // The second column belongs to a soil-only row, which exists with soil transport only;
        // without it the column is read and dropped.
        flex_array_1d<double> dropped(var->num_cells);
        // Row 9 is used only when first + 9 is within row_count; otherwise a num_cells scratch
        // array takes the column and is discarded.
        double* second = first + 9 <= gw.row_count ? row(9) : dropped.data();
        read_table(var, kTableGwOth, {row(8), second});
    }
}

// Copies the 1-based cell values src[1..n] into column col of a row-per-cell array.
void copy_soil_array(const double* src, double** dst, int col, int n) {
    for (int i = 1; i <= n; ++i)
        dst[i][col] = src[i];
}

void ntr_ReadKVLSoils(main_var_struct* var) {
    const master_table_flags& f = input_view(var)->mtable_flags;
    const quality_options& o = *var->quality_opts;
    quality_state& q = *var->quality;
    nutr_soil& soil = q.nutr->soil;
    const int first = q.first_nutrient_index, n = var->num_cells;
    auto row = [&](int k) { return q.soil_column_mass[first + k]; };
    // Each table fills rows of the soil column and layer 1 of the pools of those rows.
    struct pool_table {
        int flag, option, code, from, count;
    };
    // Nitrogen fills soil rows 2-6, phosphorus rows 7-12 and carbon rows 0-1. Each is read only
    // when its table flag is set and its option equals 2.
    const pool_table tables[] = {{f.kvl_soil_nitrogen, o.soils_kvl_n, kTableSoilN, 2, 5},
                                 {f.kvl_soil_phosphorus, o.soils_kvl_p, kTableSoilP, 7, 6},
                                 {f.kvl_soil_carbon, o.soils_kvl_c, kTableSoilC, 0, 2}};
    for (const pool_table& t : tables) {
        if (!has_table(var, t.flag) || t.option != 2) continue;
        double* out[7] = {};
        for (int k = 0; k < t.count; ++k)
            out[k] = row(t.from + k);
        // count is at most six here, so out[6] is never needed.
        read_table(var, t.code, {out[0], out[1], out[2], out[3], out[4], out[5]});
        // Stopping here also skips the copy into the pools, the unit scaling and the sorption
        // tables.
        if (errptr.stop) return;
        for (int k = 0; k < t.count; ++k)
            copy_soil_array(row(t.from + k), soil.pool(t.from + k), 1, n);
    }
    // The pools keep their amounts in a unit a thousand times smaller than the tables'.
    for (int k = 0; k < kNumKvlPools; ++k)
        for (int c = 1; c <= n; ++c)
            soil.pool(k)[c][1] *= 1000.0;
    for (int code : {kTableSoilKm, kTableSoilKoc}) {
        if (!has_table(var, code == kTableSoilKm ? f.kvl_soil_km : f.kvl_soil_koc)) continue;
        // The six scratch columns are zero-filled before reading, so any column left unwritten
        // reaches init_soil_km or init_soil_koc as zeros.
        flex_array_1d<double> a[6];
        for (flex_array_1d<double>& v : a)
            v.add_cells(n, 0.0);
        read_table(var, code,
                   {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data()});
        if (code == kTableSoilKm)
            soil.init_soil_km(a);
        else
            soil.init_soil_koc(a);
    }
    // These run after all layer-1 pools and sorption values are set, even when no table was read.
    soil.map_to_kvl();
    soil.final_nutrient_props_init();
}

void ntr_do_st_read_constituent(int kind, const char* name, int links, int maxnodes, const int* nx,
                                const int* ltype, double value, double* conc, double* mass,
                                const double* const* area, const double* const* depth,
                                const double* chan_dx, double* total, int table_read,
                                const char* file, int no_mass) {
    // Stream node arrays are flat with stride maxnodes + 1, so node j of link i is at j + i·s. For
    // example, maxnodes 10, link 2 and node 3 give index 3 + 2·11 = 25.
    const int s = maxnodes + 1;
    auto set_masses = [&](bool uniform) {
        for (int i = 1; i <= links; ++i) {
            // Non-stream links are skipped and keep their concentrations and masses.
            if (!is_stream(ltype[i])) continue;
            for (int j = 1; j <= nx[i]; ++j) {
                const int e = j + i * s;
                if (uniform) conc[e] = value;
                // With no_mass set, only the uniform concentration is written; masses and the
                // total are left alone.
                if (no_mass) continue;
                // A node without water holds no mass, so it has no concentration either (a
                // dry start would otherwise show the value without the mass). A hot-started
                // node has its water before its flow area: it keeps the concentration.
                const double volume = chan_dx[i] * area[j][i];
                const bool wet = depth != nullptr && depth[j][i] > 0.0;
                if (volume <= 1e-16 && !wet) conc[e] = 0.0;
                // The caller passes one total for all species, so this sums the mass of every
                // species over every stream node.
                mass[e] = volume * conc[e];
                *total += mass[e];
            }
        }
    };
    switch (kind) {
    case 3:
        std::printf(quality_msg::kNtrStUniform, name);
        set_masses(true);
        break;
    case 2:
        // Kind 2 uses concentrations already read from the stream table; table_read says whether
        // that read succeeded.
        if (table_read == 0) {
            report_error(ERR_NUTRIENT_STREAM_TABLE, name, std::string());
            return;
        }
        std::printf(quality_msg::kNtrStTable, name);
        set_masses(false);
        break;
    case 1: {
        // read_st_map fills conc directly, and only a return of 0 means a complete read.
        const int rc = read_st_map(file, links, maxnodes, nx, conc);
        if (rc == -1) {
            std::printf(quality_msg::kNtrStMapOpen, name, file);
            report_error(ERR_NUTRIENT_FILE_OPEN, std::string(), file);
            return;
        }
        if (rc == -5) return; // its Error line is printed
        if (rc != 0) {
            // A map that opens but cannot be read would leave the species silently empty.
            const char* fault = rc == -2   ? "no STREAM_MAP header"
                                : rc == -3 ? "link count differs from the network"
                                           : "a value is missing";
            raise_error(ERR_STOP, quality_msg::kNtrStMapBad, file, fault);
            return;
        }
        std::printf(quality_msg::kNtrStMap, name);
        set_masses(false);
        break;
    }
    default:
        break;
    }
}

void ntr_ReadSTNtrInit(nutr_main* nutr, main_var_struct* var) {
    const nutr_st_input& in = var->quality_opts->nutr->st_input;
    const st_master_table_flags& f = input_view(var)->st_mtable_flags;
    const channel_state& ch = *chan_view(var);
    nutr_st& st = nutr->st;
    bool flag[kNumKvlSpecies] = {};
    const std::string file = input_view(var)->st_mapping_table_file;
    auto conc = [&](int k) { return st.species[k].conc.data(); };
    // Reads one stream table into up to six arrays. It returns true only when the flag is on and
    // the reader returns 1.
    auto table = [&](int flag_on, int code, std::initializer_list<double*> out) {
        if (!flag_on) return false;
        double* o[6] = {};
        int k = 0;
        for (double* p : out)
            o[k++] = p;
        return ReadSt1dMasterTable(file, code, o[0], o[1], o[2], o[3], o[4], o[5], ch.links,
                                   ch.maxnodes, ch.nx) == 1;
    };
    if (table(f.kvl_nitrogen, kStTableN, {conc(0), conc(1), conc(2), conc(3)}))
        flag[0] = flag[1] = flag[2] = flag[3] = true;
    if (table(f.kvl_phosphorus, kStTableP, {conc(4), conc(5)})) flag[4] = flag[5] = true;
    // The carbon and dispersion tables set no species flag; their arrays are filled directly.
    table(f.kvl_carbon, kStTableC, {st.dissOrgC.data(), st.dissOrgC_FOC.data()});
    if (table(f.kvl_other, kStTableOth, {conc(6), conc(7), conc(8)}))
        flag[6] = flag[7] = flag[8] = true;
    table(f.kvl_dispersion, kStTableDisp, {st.dispersion.data()});
    if (errptr.stop) return;
    double total = 0.0;
    // The loop ends once errptr.code is ERR_STOP, for example after an unreadable map, so later
    // species keep their previous values.
    for (int k = 0; k < kNumKvlSpecies && errptr.code != ERR_STOP; ++k) {
        char name[40] = {};
        ntr_PrintName(name, k, 0);
        // no_mass is 0, so every species gets masses and adds to the shared total.
        ntr_do_st_read_constituent(in.kind[k], name, ch.links, ch.maxnodes, ch.nx, ch.ltype,
                                   in.value[k], conc(k), st.species[k].mass.data(), ch.area,
                                   ch.chan_depth, ch.chan_dx, &total, flag[k] ? 1 : 0,
                                   in.file[k].c_str(), 0);
    }
}
