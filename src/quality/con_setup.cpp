/*
 * Builds the constituent set and its arrays. It reads the contaminant master table, checks option
 * combinations, fixes the number of soil layers and, at the start, turns the values read into
 * initial masses. Read_Overland_Contaminants sets the order: the table read first sizes the
 * table's rows (con_add_contaminant_rows) and fills row p of eight per-cell arrays from index
 * maps. Then con_soil_setup fixes the soil layers, malloc_basic_constituents appends every other
 * per-constituent array, and the sediment classes join as constituents. Each batch is appended
 * after the constituents already present, so its first index is the running count plus one.
 * init_ov_constituent_mb later converts the per-cell values into masses and initial balance
 * totals.
 */
#include "quality/con_setup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "channel/channel_view.h"
#include "channel/con_handover.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_flags.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "input/setup_books.h"
#include "overland/overland_view.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sed_constituents.h"
#include "soil/con_handover.h"
#include "soil/soil_cards.h"
#include "soil/soil_view.h"

namespace {

// Card number that SearchToCardMaps looks for; the search also returns the table's INDEX_MAP
// names.
constexpr int kContaminantCode = 11;
constexpr int kColumns = 8;      // value columns of a contaminant row
constexpr int kNameLength = 300; // description and output-name fields
constexpr int kCheckWidth = 35;  // "  Checking" lines are dotted to this width
// Appended after the species when soil transport and nutrients are both on, and typed
// CON_SOIL_NUTRIENT.
constexpr int kSoilSlots = 4;    // soil-only nutrient slots

// A line on the screen, unless super-quiet.
void say(const main_var_struct* var, const char* text) {
    // Writes the text as it is, with no newline, so callers add "\n" themselves.
    if (!var->super_quiet) std::fputs(text, stdout);
}

// A line on the screen (unless super-quiet) and in the summary file.
void announce(main_var_struct* var, const char* text) {
    if (!var->super_quiet) std::printf("%s\n", text);
    FILE* summary = summary_stream();
    if (summary) std::fprintf(summary, "%s\n", text);
}

// The eight [constituent][cell] arrays the table's columns fill, in column order.
std::vector<flex_array_2d<double>*> table_targets(main_var_struct* var) {
    // The order must match the table's columns, because read_rows sends column c to element c;
    // column 4 therefore lands in soil_column_mass. con_add_contaminant_rows sizes this same list,
    // so every target has a row for each contaminant.
    quality_state& q = *var->quality;
    return {&q.ov_disp_coef_grid,   &q.ov_decay_coef_grid,      &q.ov_uptake_coef_grid,
            &q.soil_column_mass,    &var->quality->gw_con_conc, &var->quality->ov_conc,
            &q.cell_partition_coef, &q.soil_surface_conc};
}

// Copies `text` without quotes into a 300-character field, cut to fit.
void copy_field(char* dst, std::string text) {
    RemoveQuotes(text);
    // snprintf keeps at most 299 characters plus the terminator, so a longer text is cut.
    std::snprintf(dst, kNameLength, "%s", text.c_str());
}

// The value of the card line `keyword` (PRECIP_CONC, PARTITION) read next (0 when the line
// has none); false for another line or none, and after the Error line of a word that is no
// number (the run stopped).
bool card_value(gFILE& fp, const char* keyword, double& value) {
    std::string text;
    if (!ReadTableLine(fp, text)) return false;
    const size_t len = std::strlen(keyword);
    // The line is consumed before this test, so a mismatch still uses it up. The keyword is
    // compared as a prefix of the line.
    if (text.compare(0, len, keyword) != 0) return false;
    const std::string name = fp.get_file_name();
    const std::string what = std::string(keyword) + " value";
    // `rest` starts just past the keyword: "PRECIP_CONC 2.5" leaves " 2.5".
    da_line rest(text, len);
    // A concentration or a partition coefficient is never negative.
    const read_place at{name, TableLineNumber()};
    // Returns false both when the value can't be read and when it is negative; check_bound is not
    // reached after a failed read.
    return read_optional_double(rest, at, what.c_str(), &value) &&
           check_bound(value, phys_bound::non_negative, at, what.c_str());
}

// The index-map file of the quoted map name `name`, or null when no INDEX_MAP line names it.
const indexmapname* find_map(const indexmapname* list, const std::string& name) {
    // The first match wins, and names compare as whole strings, so the row's map name must equal
    // an INDEX_MAP name exactly.
    for (const indexmapname* e = list; e != nullptr; e = e->next)
        if (e->name == name) return e;
    return nullptr;
}

// Reads the NUM_IDS block of contaminant p and fills row p of the eight arrays from the map
// `map` (null: the rows are passed over). False after an error that ends the reading.
bool read_rows(main_var_struct* var, gFILE& fp, int p, const indexmapname* map) {
    const int m = ReadNumIds(fp);
    if (errptr.stop) return false;
    if (m < 0) return false;
    // A zero count reads neither the dummy header line nor any row, and the arrays keep their
    // zeros.
    if (m == 0) return true;
    ReadDummyLine(fp);
    std::vector<int> ids(static_cast<size_t>(m), 0);
    // One contiguous block holds m rows of eight values; `data` holds a pointer to each row for
    // ReadParams and ExtractArray.
    std::vector<double> block(static_cast<size_t>(m) * kColumns, 0.0);
    std::vector<double*> data(static_cast<size_t>(m));
    int maxid = 0;
    for (int r = 0; r < m; ++r) {
        data[static_cast<size_t>(r)] = &block[static_cast<size_t>(r) * kColumns];
        ReadParams(fp, &ids[static_cast<size_t>(r)], kColumns, data[static_cast<size_t>(r)]);
        if (errptr.stop) return false;
        // maxid sizes the lookup column below, which is indexed directly by id: ids 3, 7 and 5
        // give maxid 7 and a column of 8 slots.
        if (ids[static_cast<size_t>(r)] > maxid) maxid = ids[static_cast<size_t>(r)];
    }
    // Without a map the rows have still been read, so the file stands at the next contaminant's
    // line.
    if (map == nullptr) return true;
    fixed_array_2d<int> idx;
    // idx is a rows-by-cols grid that the index map fills with one id per cell.
    idx.alloc(var->rows, var->cols, "Index File Data");
    gFILE mapfp;
    if (!mapfp.open(map->file.c_str(), "r")) {
        say(var, quality_msg::kNoIndexMapOpen);
        say(var, "\n");
        report_error(ERR_INDEX_FILE_OPEN, std::string(), map->file);
        return false;
    }
    read_index_map(mapfp, map->file, &var->north, &var->south, &var->east, &var->west,
                   &var->map_rows, &var->map_cols, var->mask, idx, maxid, var->rows, var->cols,
                   summary_stream(), var->toolbox_mode);
    mapfp.close();
    if (errptr.stop) return false;
    // Slot 0, and any id without a row, stays 0.0.
    std::vector<double> column(static_cast<size_t>(maxid) + 1, 0.0);
    const std::vector<flex_array_2d<double>*> targets = table_targets(var);
    for (int c = 0; c < kColumns; ++c) {
        // ExtractArray scatters column c by id into `column`. FillArrayFromFileData then gives
        // each cell the value of its id in idx, written into row p of target c.
        ExtractArray(data.data(), m, c, ids.data(), maxid, column.data());
        FillArrayFromFileData((*targets[static_cast<size_t>(c)])[p], column.data(), idx, var->rows,
                              var->cols);
    }
    say(var, quality_msg::kIndexMapRead);
    say(var, "\n");
    return true;
}

// Reads the n contaminant blocks; false when the table is to count as failed. `stopped` is
// set when an error already reported ends the reading (no error 69 then).
bool read_contaminants(main_var_struct* var, gFILE& fp, int n, const indexmapname* maps,
                       bool& stopped) {
    quality_state& q = *var->quality;
    // A contaminant with no matching map keeps zeros and reading goes on, but the table then
    // counts as failed at the end.
    bool whole = true;
    for (int p = 1; p <= n; ++p) {
        std::string line, desc, map_name, out;
        // Each contaminant line starts with three quoted strings in this order: description, index
        // map name, output name.
        if (!ReadTableLine(fp, line)) return false;
        ReadOffQuotedString(line, desc);
        ReadOffQuotedString(line, map_name);
        ReadOffQuotedString(line, out);
        copy_field(q.contamdescriptions[p], desc);
        copy_field(q.contamoutputfilenames[p], out);
        // A constituent without either line would hand its values to its neighbours.
        if (!card_value(fp, "PRECIP_CONC", q.precip_conc[p])) {
            if (errptr.stop) return false;
            if (!var->super_quiet) std::printf(quality_msg::kNoPrecipConc, p);
            return false;
        }
        // A missing PARTITION line ends the table without a screen message.
        if (!card_value(fp, "PARTITION", q.water_soil_partition_coef[p])) return false;
        if (!var->super_quiet) {
            std::printf(quality_msg::kCheckingContam, q.contamdescriptions[p]);
            // Pads the screen line with dots to 35 columns: a 12-character description gets 23
            // dots, and one of 35 or more gets none.
            for (int k = static_cast<int>(std::strlen(q.contamdescriptions[p])); k < kCheckWidth;
                 ++k)
                std::fputc('.', stdout);
        }
        const indexmapname* map = find_map(maps, map_name);
        if (map == nullptr) {
            say(var, quality_msg::kNoIndexMapMatch);
            say(var, "\n");
            whole = false;
        }
        // The rows of an unmatched constituent are passed over so that the next one starts
        // on its own line.
        if (!read_rows(var, fp, p, map)) {
            // stopped copies errptr.stop. A failure without a stop, such as a negative ID count,
            // leaves the caller to report the table as failed.
            stopped = errptr.stop != 0;
            return false;
        }
    }
    return whole;
}

// Appends the n nutrient rows of `a`: the first nine are member `m` of the holder's species,
// adopted (they stay the holder's), the soil-only rows after them are the array's own.
void bind_species_rows(flex_array_2d<double>& a, nutr_ov* holder,
                       flex_array_1d<double> KORVE_KVL_AQUATIC_SPECIES::*m, int n, int cells) {
    // Slot 0 stays null because rows are 1-based; slot k+1 points at species k's member array.
    double* table[kNumKvlSpecies + 1] = {};
    for (int k = 0; k < kNumKvlSpecies; ++k)
        table[k + 1] = (holder->species[k].*m).data();
    // The adopted rows share storage with the species, so a write through `a` and one through the
    // holder reach the same values.
    a.add_arrays(kNumKvlSpecies, table, cells);
    // For example, with the four soil slots, n exceeds the species count by four and four rows of
    // zeros are appended.
    if (n > kNumKvlSpecies) a.add_arrays(n - kNumKvlSpecies, 0.0, cells);
}

} // namespace

bool ReadContaminantMasterTable(main_var_struct* var, const std::string& file) {
    quality_state& q = *var->quality;
    gFILE fp;
    // An open failure returns before any count or row is set.
    if (!fp.open(file.c_str(), "r")) {
        report_error(ERR_MTABLE_OPEN, std::string(), file);
        return false;
    }
    indexmapname* maps = nullptr;
    bool whole = false, stopped = false;
    // When the card search fails, `whole` stays false and ERR_CONTAM_TABLES is reported below.
    if (SearchToCardMaps(fp, kContaminantCode, &maps)) {
        say(var, quality_msg::kContamTableHead);
        const int n = ReadNumContam(fp);
        stopped = errptr.stop != 0;
        if (n >= 0 && !stopped) {
            // The count is stored before the rows are sized, and a later failure leaves it set.
            var->quality->num_contaminants = n;
            if (!var->super_quiet) std::printf(quality_msg::kContamFound, n);
            if (n > 0) {
                q.contamdescriptions.alloc(n, kNameLength, "contamdescriptions");
                q.contamoutputfilenames.alloc(n, kNameLength, "contamoutputfilenames");
                // Rows are sized before read_contaminants writes row p, so every write has a row
                // to land in.
                con_add_contaminant_rows(var, n);
                whole = read_contaminants(var, fp, n, maps, stopped);
            } else {
                // An empty table counts as whole but still returns false, since the return needs
                // at least one contaminant; no error is reported for it.
                whole = true;
            }
        }
    }
    fp.close();
    // The map list is freed on every path after the search.
    FreeIndexMapNames(&maps);
    // A stop that was already reported ends here without ERR_CONTAM_TABLES.
    if (stopped) return false;
    if (!whole) report_error(ERR_CONTAM_TABLES, std::string(), std::string());
    return whole && var->quality->num_contaminants > 0;
}

void con_add_contaminant_rows(main_var_struct* var, int n) {
    if (n <= 0) return;
    // malloc_basic_constituents adds these rows itself only for other kinds, so contaminants get
    // them exactly once.
    var->quality->precip_conc.add_cells(n, 0.0);
    var->quality->water_soil_partition_coef.add_cells(n, 0.0);
    for (flex_array_2d<double>* a : table_targets(var))
        a->add_arrays(n, 0.0, var->num_cells);
}

double con_top_layer_mass(double conc, double porosity, double thickness, double area) {
    // For example, porosity 0.4, thickness 0.01, area 100 and conc 2 give 0.6 × 0.01 × 100 × 2.65
    // × 1000 × 2 / 1000 = 3.18; the ×1000 and /1000 cancel.
    return (1.0 - porosity) * thickness * area * 2.65 * 1000.0 * conc / 1000.0;
}

void malloc_basic_constituents(main_var_struct* var, int n, con_type kind) {
    quality_state& q = *var->quality;
    const quality_options& o = *var->quality_opts;
    const int cells = var->num_cells;
    const bool soil = o.soil_con_trans != 0;
    // Nutrients ignore the n passed in and use the species count, plus kSoilSlots when soil
    // transport and nutrients are both on.
    if (kind == CON_NUTRIENT) n = kNumKvlSpecies + (soil && o.nutrients ? kSoilSlots : 0);
    // Soil arrays get one extra layer slot so that layers run from 1 to con_soil_layers.
    const int L = q.con_soil_layers + 1;

    // The per-cell vectors exist whenever overland constituents run, even with none to carry:
    // infiltration and routing fill the water volumes.
    if (q.conc_ov_cell.get() == nullptr) {
        var->quality->q_cell_point.alloc(cells, "q_cell_point");
        q.ov_precip_vol.alloc(cells, "ov_precip_vol");
        soil_con_volumes_alloc(var);
        chan_ov_qlat_vol_alloc(var);
        q.conc_ov_cell.alloc(cells, "conc_ov_cell");
        q.mass_ov_cell.alloc(cells, "mass_ov_cell");
        q.disp_coef_ov_cell.alloc(cells, "disp_coef_ov_cell");
        q.source_ov_cell.alloc(cells, "source_ov_cell");
        for (fixed_array_1d<double>& w : q.ov_con_work)
            w.alloc(cells, "ov_con_work");
        for (fixed_array_1d<double>& w : q.ov_con_depth)
            w.alloc(cells, "ov_con_depth");
    }
    if (o.contam_map) var->quality->contam_map_values.alloc_once(cells, "contam_map");
    // The null test on sct_mass sizes the soil-column arrays only once.
    if (soil && q.sct_mass.get() == nullptr) {
        q.sct_mass.alloc(cells, L, "sct_mass");
        q.sct_conc.alloc(cells, L, "sct_conc");
        q.sct_fd.alloc(cells, L, "sct_fd");
        soil_column_exfil_alloc(var);
    }
    const bool sediment = o.sediment_contam != 0;
    const int classes = input_view(var)->sed_flags.num_sed_classes;

    // A zero or negative count still gets the shared per-cell vectors above, but adds no
    // constituent.
    if (n <= 0) return;
    const int first = q.num_constituents + 1;
    q.num_constituents += n;
    q.constituent_type.add_cells(n, kind);
    if (kind == CON_NUTRIENT) {
        q.first_nutrient_index = first;
        // The last kSoilSlots of the new range are retyped: if the count reaches 17, constituents
        // 14 to 17 become CON_SOIL_NUTRIENT.
        if (soil && o.nutrients)
            for (int c = q.num_constituents - kSoilSlots + 1; c <= q.num_constituents; ++c)
                q.constituent_type[c] = CON_SOIL_NUTRIENT;
    }

    flex_array_1d<double>* per_constituent[] = {
        &q.OV_MASS_INIT,          &q.OV_MASS_FINAL,        &q.OV_MASS_OUT,
        &q.OV_QLAT_MASS,          &q.OV_MASS_DECAY,        &q.OV_POINT_MASS,
        &q.OV_EXFIL_MASS,         &q.OV_PRECIP_MASS,       &q.OV_INFIL_MASS,
        &q.OV_LAND_MASS,          &q.OV_LAND_MASS_INIT,    &q.OV_LAND_MASS_FINAL,
        &q.OV_UPTAKE_MASS,        &q.OV_KVL_MASS_IN,       &q.OV_KVL_MASS_OUT,
        &q.event_ov_mass_init,    &q.event_ov_decay_mass,  &q.event_ov_kvl_mass_out,
        &q.event_ov_kvl_mass_in,  &q.event_ov_uptake_mass, &q.event_ov_to_soil_mass,
        &q.event_soil_to_ov_mass, &q.event_ov_infil_mass,  &q.event_soil_infil_mass,
        &q.event_ov_exfil_mass,   &q.event_ov_qlat_mass,   &q.event_ov_mass_out,
        &q.event_ov_point_mass,   &q.event_ov_precip_mass, &q.event_ov_land_mass,
        &q.event_ov_neg_mass,     &q.ov_out_dmt,           &q.ov_point_dmt,
        &q.ov_decay_dmt,          &q.ov_infil_dmt,         &q.ov_qlat_dmt,
        &q.ov_uptake_dmt,         &q.ov_kvl_dmt,           &q.ov_kvl_dmt_in,
        &q.ov_kvl_dmt_out,        &q.ov_precip_dmt,        &q.ov_exfil_dmt,
        &q.GLOBAL_MASS_DECAY,     &q.GLOBAL_MASS_INIT,     &q.GLOBAL_MASS_FINAL,
        &q.GLOBAL_POINT_SOURCE,   &q.GLOBAL_MASS_OUT,      &q.GLOBAL_GW_MASS,
        &q.GLOBAL_PRECIP_MASS,    &q.GLOBAL_KVL_MASS_IN,   &q.GLOBAL_KVL_MASS_OUT,
        &q.ov_exit_mass,          &q.OV_NEG_MASS,          &q.OV_SED_NEG_MASS};
    // Each of these arrays gets n zero entries, one per new constituent.
    for (flex_array_1d<double>* a : per_constituent)
        a->add_cells(n, 0.0);
    // The nutrient species' rows of these three are the overland holder's own arrays.
    nutr_ov* holder = kind == CON_NUTRIENT && q.nutr ? &q.nutr->ov : nullptr;
    flex_array_2d<double>* per_cell[] = {&q.precip_mass,   &q.ov_infil_src, &q.ov_decay_src,
                                         &q.ov_uptake_src, &q.ov_qlat_src,  &q.ov_kvl_src,
                                         &q.soil_infil_dmt};
    for (flex_array_2d<double>* a : per_cell)
        a->add_arrays(n, 0.0, cells);
    soil_exfil_con_rows_add(var, n);
    // A nutrient batch with a holder gets its ov_mass rows from bind_species_rows below instead of
    // zeros.
    if (holder == nullptr) q.ov_mass.add_arrays(n, 0.0, cells);
    if (kind != CON_CONTAMINANT) {
        // The table gave the contaminants these rows; the other kinds get theirs here (decay
        // and uptake coefficients are the contaminants' alone).
        q.precip_conc.add_cells(n, 0.0);
        q.water_soil_partition_coef.add_cells(n, 0.0);
        // The decay and uptake grids are left out, since init_ov_constituent_mb reads them only
        // for contaminants.
        for (flex_array_2d<double>* a : {&q.ov_disp_coef_grid, &q.soil_column_mass,
                                         &var->quality->gw_con_conc, &q.cell_partition_coef})
            a->add_arrays(n, 0.0, cells);
        if (holder == nullptr)
            for (flex_array_2d<double>* a : {&var->quality->ov_conc, &q.soil_surface_conc})
                a->add_arrays(n, 0.0, cells);
    }
    if (holder != nullptr) {
        // Binds the ov_mass, ov_conc and soil_surface_conc rows to the species' mass, conc and
        // maxconc arrays.
        bind_species_rows(q.ov_mass, holder, &KORVE_KVL_AQUATIC_SPECIES::mass, n, cells);
        bind_species_rows(var->quality->ov_conc, holder, &KORVE_KVL_AQUATIC_SPECIES::conc, n,
                          cells);
        bind_species_rows(q.soil_surface_conc, holder, &KORVE_KVL_AQUATIC_SPECIES::maxconc, n,
                          cells);
    }
    if (soil) {
        for (flex_array_1d<double>* a :
             {&q.SOIL_INFIL_MASS, &q.SOIL_EXCHANGE_MASS, &q.SOIL_MASS_OUT, &q.SOIL_MASS_IN,
              &q.event_soil_mass_in, &q.event_soil_mass_out, &q.SOIL_MASS_DECAY,
              &q.event_soil_decay_mass, &q.event_soil_mass_final, &q.event_soil_mass_init,
              &q.soil_decay_dmt, &q.soil_out_dmt, &q.soil_in_dmt})
            a->add_cells(n, 0.0);
        q.soil_exchange_dmt.add_arrays(n, 0.0, cells);
        q.soil_decay_coef.add_arrays(n, 0.0, cells);
        if (holder != nullptr) {
            // The nutrient slabs are the soil pools' first arrays: pool k is constituent
            // first + k, for all thirteen.
            nutr_soil& pools = q.nutr->soil;
            pools.malloc(cells, q.con_soil_layers, input_view(var)->inf_richards, &var->num_cells,
                         q.nutr.get());
            // Slot 0 stays null, and pools beyond n or kNumKvlPools are not bound.
            double** table[kNumKvlPools + 1] = {};
            for (int k = 0; k < n && k < kNumKvlPools; ++k)
                table[k + 1] = pools.pool(k);
            q.soil_mass.add_arrays(n, table, cells, L);
        } else {
            // Without nutrient pools, each new soil row is cells by layers of zeros.
            q.soil_mass.add_arrays(n, 0.0, cells, L);
        }
        q.soil_conc.add_arrays(n, 0.0, cells, L);
        q.soil_fd.add_arrays(n, 0.0, cells, L);
        q.soil_exfil_dmt.add_arrays(n, 0.0, cells);
        q.SOIL_EXFIL_MASS.add_cells(n, 0.0);
        q.event_soil_exfil_mass.add_cells(n, 0.0);
    }
    if (sediment) {
        for (flex_array_1d<double>* a :
             {&q.SOIL_SED_MASS, &q.event_soil_sed_mass, &q.ov_sed_source_dmt, &q.OV_SED_SOURCE_MASS,
              &q.event_ov_sed_source_mass, &q.OV_SED_OUT_MASS, &q.event_ov_sed_out_mass,
              &q.OV_SED_SUSP_MASS, &q.OV_TOT_MASS_FINAL})
            a->add_cells(n, 0.0);
        for (flex_array_2d<double>* a : {&q.sed_bound_suspended_mass, &q.sed_bound_settled_mass,
                                         &q.ov_sed_src, &q.ov_sed_out_mass})
            a->add_arrays(n, 0.0, cells);
        // Nothing is attached until the first partitioning.
        q.ov_fd.add_arrays(n, 1.0, cells);
        // Both arrays are sized per sediment class, num_sed_classes read above.
        q.sed_bound_conc.add_arrays(n, 0.0, cells, classes);
        q.ov_sed_contam_frac.add_arrays(n, 0.0, cells, classes);
    }
}

void con_check_cards(main_var_struct* var) {
    const quality_options& o = *var->quality_opts;
    const input_state& in = *input_view(var);
    const bool overland = var->quality->ov_con_trans || o.ov_con_trans || o.nutrients;
    const char* refused = nullptr;
    // The checks run in this order and only the first that fails is raised. Soil transport needs
    // one of the three infiltration schemes and then overland transport. Attached contaminants
    // need soil transport, soil erosion and overland transport together.
    if (o.soil_con_trans && !(in.green_ampt || in.inf_redist || in.inf_layered_soil))
        refused = quality_msg::kSoilConNeedsGreenAmpt;
    else if (o.soil_con_trans && !overland)
        refused = quality_msg::kSoilConNeedsOvCon;
    else if (o.sediment_contam && !(o.soil_con_trans && in.sed_flags.soil_erosion && overland))
        refused = quality_msg::kSedContamNeeds;
    if (refused == nullptr) return;
    raise_error(ERR_STOP, "%s", refused);
}

void con_soil_setup(main_var_struct* var) {
    const input_state& in = *input_view(var);
    quality_state& q = *var->quality;
    // The soil layers are set when the contaminant table or erosion is in use, or with soil
    // transport.
    const bool table =
        (var->options->mapping_table && in.mtable_flags.contaminants) || in.sed_flags.soil_erosion;
    if (table || var->quality_opts->soil_con_trans) {
        const bool ga = in.inf_redist || in.green_ampt;
        if (ga) {
            soil_layer_depths_defaulted(var);
        }
        if (in.inf_redist) {
            // Each gap deeper than 1e-16 adds a layer. Mixing 5, top 10 and moisture 30 give 3;
            // top equal to mixing gives 2; all equal gives 1.
            q.con_soil_layers =
                1 + (soil_view(var)->soil_moist_depth - soil_view(var)->top_layer_depth > 1e-16) +
                (soil_view(var)->top_layer_depth - soil_view(var)->mixing_layer_depth > 1e-16);
        } else if (in.green_ampt) {
            q.con_soil_layers = 1;
        } else if (in.inf_layered_soil) {
            // A mixing layer deeper than 1e-16 adds a third layer.
            q.con_soil_layers = soil_view(var)->mixing_layer_depth > 1e-16 ? 3 : 2;
        }
        // Per-layer moisture is sized only for these three schemes.
        if (ga || in.inf_layered_soil) soil_layer_moisture_alloc(var, q.con_soil_layers);
    }
    // The null test on ov_sed_vol_susp keeps these arrays from being sized twice.
    if (var->quality_opts->sediment_contam && !q.ov_sed_vol_susp) {
        const int classes = in.sed_flags.num_sed_classes;
        const int n = var->num_cells;
        q.ov_sed_vol_qsx.alloc(n, classes, "ov_sed_vol_qsx");
        q.ov_sed_vol_qsy.alloc(n, classes, "ov_sed_vol_qsy");
        q.ov_sed_vol_susp.alloc(n, classes, "ov_sed_vol_susp");
        q.ov_vol_sed_susp.alloc(n, classes, "ov_vol_sed_susp");
        // classes + 1 slots, so the classes index from 1.
        q.ov_sed_outlet_vol.alloc_once(classes + 1, "ov_sed_outlet_vol");
    }
}

void Read_Overland_Contaminants(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    dunveloptions& o = *var->options;
    const quality_options& qo = *var->quality_opts;
    quality_state& q = *var->quality;
    if (qo.ov_point_source && !var->super_quiet)
        std::fputs(quality_msg::kNoPointSourceFile, stdout);
    // The exchange with the channels and the lake faces use the channel constituent arrays.
    if (input_view(var)->chan_explic && !quality_view(var)->chan_con_trans) {
        raise_error(ERR_STOP, "%s", quality_msg::kOvConNeedsChanCon);
        return;
    }

    // Carried as constituents, the sediment classes need no contaminant beside them.
    const bool sediment_table =
        input_view(var)->sed_flags.soil_erosion && var->quality->sed_scheme != 2;
    if ((o.mapping_table && input_view(var)->mtable_flags.contaminants) || sediment_table) {
        q.contam_table = 1;
        announce(var, quality_msg::kReadingContamTable);
        ReadContaminantMasterTable(var, input_view(var)->mapping_table_file);
        // A table error stops here, before soil setup and allocation.
        if (errptr.stop) return;
        con_soil_setup(var);
        // The contaminant rows are sized by the table, which this call leaves alone for
        // CON_CONTAMINANT.
        malloc_basic_constituents(var, var->quality->num_contaminants, CON_CONTAMINANT);
    } else {
        // The uniform mode still sets the soil layers, but allocates no constituent here.
        con_soil_setup(var);
        announce(var, quality_msg::kUniformContam);
        // No contaminant exists in this mode, so the uniform values reach nothing.
        if (qo.ov_disp_coef != 0.0 || qo.ov_decay_coef != 0.0 || qo.ov_uptake_rate != 0.0 ||
            qo.ov_mass_load != 0.0)
            std::fputs(quality_msg::kUniformCardsIgnored, stdout);
    }
    // Sediment classes are appended after the contaminants, so contaminants keep indices 1 to
    // num_contaminants, which match the table's rows.
    sed_con_add_classes(var);
    if (errptr.stop) return;

    if (qo.contam_map) {
        // The map replaces the first contaminant's load: without one it has nowhere to go.
        if (var->quality->num_contaminants < 1) {
            raise_error(ERR_STOP, "%s", quality_msg::kContamMapWithoutContaminant);
            return;
        }
        if (!var->super_quiet)
            std::printf(quality_msg::kContamMapScreen, qo.contam_map_file.c_str());
        if (summary_stream())
            std::fprintf(summary_stream(), quality_msg::kContamMapSummary,
                         qo.contam_map_file.c_str());
        double* values = var->quality->contam_map_values;
        read_grass_map(var->quality->contam_map_fp, qo.contam_map_file, MAPREAD_CELL_VALUES,
                       &var->north, &var->south, &var->east, &var->west, &var->map_rows,
                       &var->map_cols, var->mask, values, nullptr, nullptr, var->rows, var->cols,
                       var->toolbox_mode);
        if (errptr.stop) return;
        // The map's per-cell values overwrite row 1 of soil_column_mass, which is the first
        // contaminant's table column 4.
        double* load = q.soil_column_mass[1];
        for (int j = 1; j <= var->num_cells; ++j)
            load[j] = values[j];
    }
    // Transport with nothing to carry sizes every constituent array at 0; nutrients, when on,
    // bring their own constituents later.
    if (var->quality->num_constituents < 1 && !qo.nutrients)
        raise_error(ERR_STOP, "%s", quality_msg::kNoConstituents);
}

void init_ov_constituent_mb(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    const input_state& in = *input_view(var);
    const soil_state& s = *soil_view(var);
    const bool soil = var->quality_opts->soil_con_trans != 0;
    double* th = q.con_layer_thickness;
    // Layer thicknesses are the depths divided by 100; the layered-soil scheme sets none here.
    if (in.inf_redist) {
        th[1] = soil_view(var)->mixing_layer_depth / 100.0;
        if (q.con_soil_layers == 2) {
            // With two layers, the second runs from the mixing layer to the moisture depth; with
            // three, the top-layer depth splits that span.
            th[2] = (soil_view(var)->soil_moist_depth - soil_view(var)->mixing_layer_depth) / 100.0;
        } else if (q.con_soil_layers == 3) {
            th[2] = (soil_view(var)->top_layer_depth - soil_view(var)->mixing_layer_depth) / 100.0;
            th[3] = (soil_view(var)->soil_moist_depth - soil_view(var)->top_layer_depth) / 100.0;
        }
    } else if (in.green_ampt) {
        th[1] = soil_view(var)->mixing_layer_depth / 100.0;
    }
    const double area = var->gridsize * var->gridsize;
    const double* h = overland_view(var)->h;
    const channel_state& ch = *chan_view(var);
    const bool lakes = ch.lakes_present && ch.lake_mask;
    for (int i = 1; i <= q.num_constituents; ++i) {
        q.OV_MASS_INIT[i] = q.OV_LAND_MASS_INIT[i] = 0.0;
        const bool contaminant = q.constituent_type[i] == CON_CONTAMINANT;
        double* conc = var->quality->ov_conc[i];
        double* mass = q.ov_mass[i];
        double* load = q.soil_column_mass[i];
        for (int j = 1; j <= var->num_cells; ++j) {
            if (contaminant) {
                // The grids are scaled in place, so this routine must run only once; a second call
                // would divide again.
                q.ov_decay_coef_grid[i][j] /= 86400.0;
                q.ov_uptake_coef_grid[i][j] /= 86400.0;
                if (soil) q.soil_decay_coef[i][j] = q.ov_decay_coef_grid[i][j];
            }
            // The load is scaled into the grams the masses are held in; every final sum divides by
            // 1000 again.
            load[j] *= 1000.0;
            // Cells no deeper than 1e-16 start with neither mass nor concentration.
            if (h[j] > 1e-16) {
                // For example, depth 0.01, concentration 2 and area 100 give 2.
                mass[j] = h[j] * conc[j] * area;
            } else {
                mass[j] = conc[j] = 0.0;
            }
            // Lake cells are zeroed and left out of the overland initial mass, but their land load
            // is still counted.
            if (lakes && ch.lake_mask[j] != 0)
                mass[j] = conc[j] = 0.0;
            else
                q.OV_MASS_INIT[i] += mass[j] / 1000.0;
            // Only contaminants with soil transport and a porosity map replace the column load
            // with the top layer's mass.
            if (contaminant && soil && s.phi_map) {
                for (int k = 1; k <= q.con_soil_layers; ++k)
                    q.soil_mass[i][j][k] = q.soil_conc[i][j][k] = 0.0;
                // The column-4 value is the top layer's concentration under soil transport.
                q.soil_conc[i][j][1] = load[j] / 1000.0;
                load[j] = q.soil_mass[i][j][1] =
                    con_top_layer_mass(q.soil_conc[i][j][1], s.phi_map[j], th[1], area);
            }
            q.OV_LAND_MASS_INIT[i] += load[j] / 1000.0;
            // GLOBAL_MASS_INIT is only added to here, starting from the zeros its rows were
            // appended with.
            q.GLOBAL_MASS_INIT[i] += (mass[j] + load[j]) / 1000.0;
            // The total of the cell's water starts as its dissolved mass.
            if (q.sed_bound_suspended_mass[i] != nullptr)
                q.sed_bound_suspended_mass[i][j] = mass[j];
        }
    }
}

void quality_set_chan_con_trans(main_var_struct* var, int on) {
    var->quality->chan_con_trans = on;
}

void quality_carry_nutrients_as_constituents(main_var_struct* var) {
    // Both the overland and the general transport flags are set, so nutrients take the overland
    // constituent path.
    var->quality->ov_con_trans = 1;
    var->quality->con_trans = 1;
}
