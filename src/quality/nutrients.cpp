/*
 * Each nutrient holder sizes per-entry species records and keeps pointers to hydraulic arrays it
 * does not own: cell depth, channel area and length, and lake volume. From these and the species
 * masses it derives un-ionised ammonia and the nitrogen, Kjeldahl and phosphorus totals. Malloc or
 * malloc must run before Init or init, because init sizes the totals from counts that malloc
 * stored. Two tables pair five overland species with soil pools, and the index helpers translate
 * constituent rows through them. Property records reached through deep_ptr are freed by the
 * holders' own destructors.
 */
#include "quality/nutrients.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/run_state.h"
#include "framework/threads.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "soil/multi_layer.h"

// Indexed by soil pool offset. Pools 2, 3, 4, 8 and 10 map to species NH4, NO3, ON, DP and OP;
// each other slot is -1.
const int KVL_OV_INDEX_FOR_SOILS[kNumKvlPools] = {-1, -1, 2, 1, 3, -1, -1, -1, 5, -1, 4, -1, -1};
// The inverse of the table above, indexed by species offset: NO3 to pool 3, NH4 to 2, ON to 4, OP
// to 10 and DP to 8.
const int KVL_SOILS_INDEX_FOR_OV[kNumKvlPools] = {-1, 3, 2, 4, 10, 8, -1, -1, -1, -1, -1, -1, -1};

namespace {

// Species and the three further quantities (9..11) of the holders.
const char* const kSpeciesNames[] = {"Nitrite (NO2-)",
                                     "Nitrate (NO3-)",
                                     "Ammonium (NH4+)",
                                     "Organic Nitrogen (Organic N)",
                                     "Organic Phosphorous (Organic P)",
                                     "Dissolved Phosphorous (Dissolved P)",
                                     "Algae",
                                     "Carbonaceous Biochemical Oxygen Demand",
                                     "Dissolved Oxygen (O2)",
                                     "Dissolved Org. Carbon",
                                     "Dissolved Org. Carbon, Fraction Org. C.",
                                     "Dispersion coefficient"};

// The order matches the pool order of nutr_soil::malloc, so pool(k) and kPoolNames[k] name the
// same pool.
const char* const kPoolNames[] = {"Organic Active Carbon",
                                  "Organic Stable Carbon",
                                  "Ammonium (NH4+)",
                                  "Nitrate (NO3-)",
                                  "Organic Active Nitrogen",
                                  "Organic Fresh Nitrogen",
                                  "Organic Stable Nitrogen",
                                  "Mineral Active Phosphorus",
                                  "Mineral Solution Phosphorus",
                                  "Mineral Stable Phosphorus",
                                  "Organic Active Phosphorus",
                                  "Organic Fresh Phosphorus",
                                  "Organic Stable Phosphorus"};

// One prefix per species slot 0..8, used by nutr_st::setnames.
const char* const kStreamPrefixes[] = {"nutr_st-NO2", "nutr_st-NO3",  "nutr_st-NH4",
                                       "nutr_st-ON",  "nutr_st-OP",   "nutr_st-DP",
                                       "nutr_st-Alg", "nutr_st-CBOD", "nutr_st-DO"};

constexpr double kNh4Molar = 18.039;    // g/mol
constexpr double kNh3Molar = 17.031;    // g/mol
constexpr double kMinVolume = 1e-4;     // m3: less water holds no ammonia
// Below this concentration an entry is given no ammonia.
constexpr double kMinConcOv = 1e-7;     // mol/m3, overland cells and lakes
constexpr double kMinConcStream = 1e-8; // mol/m3, stream nodes

// The species and soil pools exchanged at the soil surface, in exchange order.
constexpr int kPairs[5][2] = {{KVL_NH4, 2}, {KVL_NO3, 3}, {KVL_ON, 4}, {KVL_DP, 8}, {KVL_OP, 10}};

// Always returns a new record that the caller owns; with null props it stays default-initialised.
KVLNutrientProperties* copy_of(const KVLNutrientProperties* props) {
    auto* p = new KVLNutrientProperties();
    if (props != nullptr) ntr_CopyNutrientProperties(p, props);
    return p;
}

// Un-ionised ammonia (mass) of an entry holding `nh4` mass of ammonium in `volume` m3.
double ammonia(double nh4, double volume, double threshold, double ka, double h_ion) {
    // Example: mass 18.039 in 1 m3 gives c = 1 mol/m3; at 25 C, ka is about 5.67e-10, and at pH 7,
    // h_ion is 1e-7, so the result is 17.031 x 5.67e-3 x 1, about 0.097.
    if (volume < kMinVolume) return 0.0;
    const double c = nh4 / kNh4Molar / volume;
    if (c < threshold) return 0.0;
    return kNh3Molar * (ka * c / h_ion) * volume;
}

// Total nitrogen, Kjeldahl nitrogen and phosphorus of entry e from the species masses, with
// the entry's un-ionised ammonia.
double nitrogen(const KORVE_KVL_AQUATIC_SPECIES* s, int e, double nh3) {
    // Un-ionised ammonia is added on top of the four nitrogen species masses.
    return s[KVL_NO2].mass.data()[e] + s[KVL_NO3].mass.data()[e] + s[KVL_NH4].mass.data()[e] +
           s[KVL_ON].mass.data()[e] + nh3;
}
double kjeldahl(const KORVE_KVL_AQUATIC_SPECIES* s, int e, double nh3) {
    return s[KVL_NH4].mass.data()[e] + nh3 + s[KVL_ON].mass.data()[e];
}
double phosphorus(const KORVE_KVL_AQUATIC_SPECIES* s, int e) {
    return s[KVL_OP].mass.data()[e] + s[KVL_DP].mass.data()[e];
}

void point_list(flex_array_1d<deep_ptr<KORVE_KVL_AQUATIC_SPECIES>>& list,
                KORVE_KVL_AQUATIC_SPECIES* s) {
    // Slots 0..8 point at the holder's own species records, and the extra slot 9 stays null.
    list.add_cells(kNumKvlSpecies + 1, nullptr);
    for (int k = 0; k < kNumKvlSpecies; ++k)
        list.data()[k] = &s[k];
}

} // namespace

double ntr_ka_nh3(double T) {
    // Example: T = 25 gives an exponent of -(0.09018 + 9.156), so the factor is about 5.67e-10.
    return std::pow(10.0, -(0.09018 + 2729.92 / (273.15 + T)));
}

void ntr_PrintName(char* buf, int type, int soil) {
    // Types 9..11 have names only for the overland side. snprintf cuts a name at 39 characters.
    if (soil == 0 && type >= 0 && type < 12)
        std::snprintf(buf, 40, "%s", kSpeciesNames[type]);
    else if (soil != 0 && type >= 0 && type < kNumKvlPools)
        std::snprintf(buf, 40, "%s", kPoolNames[type]);
}

int ntr_GetIndexForOtherArray(int first, int index, bool to_soil, bool active) {
    // Rows below the first nutrient, with the translation off, or more than 12 past the first all
    // pass through unchanged.
    if (index < first) return index;
    if (!active || index - first > kNumKvlPools - 1) return index;
    const int k = index - first;
    const int m = to_soil ? KVL_SOILS_INDEX_FOR_OV[k] : KVL_OV_INDEX_FOR_SOILS[k];
    // Example: with first = 5, index 6 (NO3) and to_soil, table slot 1 gives pool 3, so the result
    // is 8.
    return m == -1 ? -1 : first + m;
}

double ntr_GetValFromOtherArray(const double* values, int first, int index, bool to_soil,
                                bool active) {
    const int i = ntr_GetIndexForOtherArray(first, index, to_soil, active);
    return i == -1 ? 0.0 : values[i];
}

namespace {

bool nutrient_kind(const quality_state& q, int i) {
    // Both overland nutrient constituents and soil nutrient constituents count as nutrients.
    return q.constituent_type[i] == CON_NUTRIENT || q.constituent_type[i] == CON_SOIL_NUTRIENT;
}

} // namespace

int ntr_soil_row(const main_var_struct* var, int i) {
    const quality_state& q = *var->quality;
    if (!nutrient_kind(q, i)) return i;
    // Without soil transport there are no pools, so no nutrient row has a soil partner.
    if (!var->quality_opts->soil_con_trans) return -1;
    return ntr_GetIndexForOtherArray(q.first_nutrient_index, i, true, true);
}

int ntr_surface_row(const main_var_struct* var, int p) {
    const quality_state& q = *var->quality;
    if (!nutrient_kind(q, p)) return p;
    // Example: with first = 5 and p = 8 (pool 3, nitrate), table slot 3 gives species 1, so the
    // result is 6.
    return ntr_GetIndexForOtherArray(q.first_nutrient_index, p, false, true);
}

void ntr_CopyNutrientProperties(KVLNutrientProperties* dst, const KVLNutrientProperties* src) {
    // Copies the whole fixed value array byte for byte.
    std::memcpy(dst->value, src->value, sizeof dst->value);
}

// ---- species and pools ----------------------------------------------------------------------

void KORVE_KVL_AQUATIC_SPECIES::malloc(int n, int m) {
    for (flex_array_1d<double>* a :
         {&conc, &mass, &dmdt, &fracdiss, &fracbnd, &Km, &fsum, &maxconc})
        a->add_cells(n, 0.0);
    // A class count below 1 is raised to 1, so every entry keeps at least one class value.
    classes.add_arrays(n, 0.0, m < 1 ? 1 : m);
}

void KORVE_KVL_AQUATIC_SPECIES::set_names(const char* prefix) {
    const char* suffix[] = {"-conc",    "-mass", "-dmdt", "-fracdiss",
                            "-fracbnd", "-Km",   "-fsum", "-maxconc"};
    flex_array_1d<double>* arrays[] = {&conc,    &mass, &dmdt, &fracdiss,
                                       &fracbnd, &Km,   &fsum, &maxconc};
    // The classes array is left without a name.
    for (int i = 0; i < 8; ++i)
        arrays[i]->set_name((std::string(prefix) + suffix[i]).c_str());
}

void KORVE_KVLPSPool::malloc(int cells, int layers) {
    for (flex_array_2d<double>* a : {&amount, &second, &third})
        a->add_arrays(cells, 0.0, layers);
    // Each cell and layer also gets 25 detail values.
    detail.add_arrays(cells, 0.0, layers, 25);
}

void KORVE_KVLPSCarbonEnvironment::malloc(int cells, int layers) {
    values.add_arrays(cells, 0.0, layers);
    for (KORVE_KVLPSPool* p : {&active, &stable})
        p->malloc(cells, layers);
    flags.add_arrays(cells, 0u, layers);
}

void KORVE_KVLPSNitrogenEnvironment::malloc(int cells, int layers) {
    for (KORVE_KVLPSPool* p : {&ammonium, &nitrate, &fresh, &active, &stable})
        p->malloc(cells, layers);
    flags.add_arrays(cells, 0u, layers);
}

void KORVE_KVLPSPhosphorusEnvironment::malloc(int cells, int layers) {
    for (KORVE_KVLPSPool* p :
         {&org_fresh, &org_active, &org_stable, &min_active, &min_stable, &min_solution})
        p->malloc(cells, layers);
    flags.add_arrays(cells, 0u, layers);
    values.add_arrays(cells, 0.0, layers);
}

// ---- overland holder ------------------------------------------------------------------------

nutr_ov::nutr_ov() = default;
nutr_ov::~nutr_ov() {
    // The properties deep_ptr does not free its record, so the holder deletes it.
    delete properties.get();
}

void nutr_ov::Malloc(int cells, const double* h, double gridsize, double T,
                     const KVLNutrientProperties* props) {
    std::fputs(quality_msg::kKvlOvAlloc, stdout);
    num_cells = cells;
    kinetics_dmdt_in = kinetics_dmdt_out = 0.0;
    point_list(species_list, species);
    for (KORVE_KVL_AQUATIC_SPECIES& s : species)
        s.malloc(cells, kKvlClasses);
    depth = h;
    for (flex_array_1d<double>* a : {&dissOrgC, &dissOrgC_FOC, &dispersion})
        a->add_cells(cells, 0.0);
    water_temp.add_cells(cells, T);
    // One factor, from the single start temperature T, serves every cell.
    ka_nh3 = ntr_ka_nh3(T);
    total_n.add_cells(cells, 0.0);
    total_p.add_cells(cells, 0.0);
    // The previous copy is freed first, so a repeated Malloc does not leak it.
    delete properties.get();
    properties = copy_of(props);
    // Set here and again in Init; both take gridsize squared, so 30 m cells give 900 m2.
    cell_area = gridsize * gridsize;
    std::fputs(quality_msg::kKvlDone, stdout);
}

void nutr_ov::Init(int first, double** rows, double gridsize, nutr_main* r, double pH) {
    first_index = first;
    kvl_rows = rows;
    cell_area = gridsize * gridsize;
    root = r;
    ph = pH;
    // Example: pH 7.2 gives an h_ion of about 6.31e-8.
    h_ion = std::pow(10.0, -ph);
    // Sized only once, so a repeated Init keeps the ammonia values.
    if (nh3.get_num_cells() == 0) nh3.add_cells(num_cells, 0.0);
}

void nutr_ov::Init_Soil_Interaction(nutr_soil* s, double** ov, double** exchange) {
    soil = s;
    ov_exchange = ov;
    // These are pointers only; the holder never frees them.
    soil_exchange = exchange;
}

void nutr_ov::kinetics(double) {}
void nutr_ov::LoadCell(int) {}

void nutr_ov::do_ov_soil_exchange(double amount, double& ov, double& exchange, double pool) {
    // Example: asking 5 from a pool holding 3 adds 3 to both the surface record and the exchange
    // record.
    if (amount > pool) amount = pool;
    ov += amount;
    exchange += amount;
}

void nutr_ov::Interact_Soils(main_var_struct* var, KVLMetEnvironment*, double, const double*) {
    // This does nothing until Init_Soil_Interaction has stored all three pointers.
    if (soil == nullptr || ov_exchange == nullptr || soil_exchange == nullptr) return;
    // Soil moisture is refreshed and the pools are mapped before any pool amount is read.
    soil->set_water_content(var, 1);
    soil->map_to_kvl();
    double** pool[5];
    for (int p = 0; p < 5; ++p)
        pool[p] = soil->pool(kPairs[p][1]);
    const int f = first_index;
    // Each cell touches only its own entries, so the blocks need no reduction.
    team_for(num_cells, num_cells >= kParallelLight, [&](int cell) {
        LoadCell(cell);
        // Each pair books between the constituent rows f + species and f + pool, against layer 1
        // of that pool.
        for (int p = 0; p < 5; ++p)
            do_ov_soil_exchange(0.0, ov_exchange[f + kPairs[p][0]][cell],
                                soil_exchange[f + kPairs[p][1]][cell], pool[p][cell][1]);
    });
}

void nutr_ov::compute_nh3() {
    const flex_array_1d<double>& nh4 = species[KVL_NH4].mass;
    for (int c = 1; c <= num_cells; ++c)
        nh3.data()[c] = ammonia(nh4.data()[c], depth[c] * cell_area, kMinConcOv, ka_nh3, h_ion);
}

double* nutr_ov::compute_total_n() {
    // This uses nh3 as last computed, so compute_nh3 must run first for the ammonia to be current.
    for (int c = 1; c <= num_cells; ++c)
        total_n.data()[c] = nitrogen(species, c, nh3.data()[c]);
    return total_n.data();
}

double* nutr_ov::compute_total_p() {
    for (int c = 1; c <= num_cells; ++c)
        total_p.data()[c] = phosphorus(species, c);
    return total_p.data();
}

// ---- stream holder --------------------------------------------------------------------------

nutr_st::nutr_st() = default;
nutr_st::~nutr_st() {
    setnames();
    delete properties.get();
}

void nutr_st::Malloc(int links, int maxnodes, const double* const* a, const double* chan_dx,
                     double T, const int* lt, const double* const* y, const double* const* b,
                     const KVLNutrientProperties* props) {
    std::fputs(quality_msg::kKvlStAlloc, stdout);
    area = a;
    dx = chan_dx;
    yp = y;
    bel = b;
    ltype = lt;
    max_nodes = maxnodes;
    num_links = links;
    // One flat entry per node and link slot, including slot 0; for example, 3 links and 10 nodes
    // give 44 entries.
    const int n = (maxnodes + 1) * (links + 1);
    for (flex_array_1d<double>* v : {&dissOrgC, &dissOrgC_FOC, &dispersion})
        v->add_cells(n, 0.0);
    water_temp.add_cells(n, T);
    ka_nh3 = ntr_ka_nh3(T);
    point_list(list, species);
    for (KORVE_KVL_AQUATIC_SPECIES& s : species)
        s.malloc(n, kKvlClasses);
    // The old copy is freed before it is replaced, as in the overland holder.
    delete properties.get();
    properties = copy_of(props);
    std::fputs(quality_msg::kKvlDone, stdout);
}

void nutr_st::Init(int, int ndim, const int* n_x, const int* lt, int first, double pH,
                   double** source, nutr_main* r) {
    // node_dim is the stride of the flat index j + i x node_dim.
    node_dim = ndim;
    first_index = first;
    kvl_source = source;
    ltype = lt;
    nx = n_x;
    root = r;
    ph = pH;
    h_ion = std::pow(10.0, -ph);
    for (flex_array_2d<double>* a : {&total_n, &total_p, &total_kn, &nh3})
        if (a->row_count == 0) a->add_arrays(node_dim, 0.0, num_links);
}

void nutr_st::setnames() {
    water_temp.set_name("nutr_st-water_temp");
    dissOrgC.set_name("nutr_st-dissOrgC");
    dissOrgC_FOC.set_name("nutr_st-dissOrgC_FOC");
    dispersion.set_name("nutr_st-dispersion");
    list.set_name("nutr_st-list");
    for (int k = 0; k < kNumKvlSpecies; ++k)
        species[k].set_names(kStreamPrefixes[k]);
}

void nutr_st::kinetics(double) {}

void nutr_st::compute_nh3() {
    for (int i = 1; i <= num_links; ++i)
        for (int j = 1; j <= nx[i]; ++j) {
            // Example: node 2 of link 3 with node_dim 11 is flat entry 35.
            const int e = j + i * node_dim;
            // The node's water volume is the link length times the node's flow area.
            nh3.data()[j][i] = ammonia(species[KVL_NH4].mass.data()[e], dx[i] * area[j][i],
                                       kMinConcStream, ka_nh3, h_ion);
        }
}

double** nutr_st::compute_total_n() {
    for (int i = 1; i <= num_links; ++i)
        for (int j = 1; j <= nx[i]; ++j) {
            const int e = j + i * node_dim;
            total_n.data()[j][i] = nitrogen(species, e, nh3.data()[j][i]);
        }
    return total_n.data();
}

double** nutr_st::compute_total_kn() {
    for (int i = 1; i <= num_links; ++i)
        for (int j = 1; j <= nx[i]; ++j) {
            const int e = j + i * node_dim;
            total_kn.data()[j][i] = kjeldahl(species, e, nh3.data()[j][i]);
        }
    return total_kn.data();
}

double** nutr_st::compute_total_p() {
    for (int i = 1; i <= num_links; ++i)
        for (int j = 1; j <= nx[i]; ++j) {
            const int e = j + i * node_dim;
            total_p.data()[j][i] = phosphorus(species, e);
        }
    return total_p.data();
}

// ---- lake holder ----------------------------------------------------------------------------

nutr_lk::nutr_lk() = default;
nutr_lk::~nutr_lk() {
    delete properties.get();
}

void nutr_lk::malloc(int lakes, const double* lake_volume, double T,
                     const KVLNutrientProperties* props) {
    std::fputs(quality_msg::kKvlLkAlloc, stdout);
    num_lakes = lakes;
    // The volume array is borrowed, not owned.
    volume = lake_volume;
    water_temp.add_cells(lakes, T);
    ka_nh3 = ntr_ka_nh3(T);
    point_list(species_list, species);
    for (KORVE_KVL_AQUATIC_SPECIES& s : species)
        s.malloc(lakes, kKvlClasses);
    delete properties.get();
    properties = copy_of(props);
    std::fputs(quality_msg::kKvlDone, stdout);
}

void nutr_lk::init(double** source, int first, nutr_main* r, double pH, int links, const int* lt,
                   const int* l2l) {
    root = r;
    ph = pH;
    h_ion = std::pow(10.0, -ph);
    num_links = links;
    ltype = lt;
    lake2link = l2l;
    first_index = first;
    kvl_source = source;
    // Sized here so that the writers can register them before the first computation.
    for (flex_array_1d<double>* a : {&total_p, &total_n, &total_kn, &nh3})
        if (a->get_num_cells() == 0) a->add_cells(num_lakes, 0.0);
}

void nutr_lk::kinetics(double) {}

void nutr_lk::compute_nh3() {
    for (int l = 1; l <= num_lakes; ++l)
        nh3.data()[l] =
            ammonia(species[KVL_NH4].mass.data()[l], volume[l], kMinConcOv, ka_nh3, h_ion);
}

double* nutr_lk::compute_total_n() {
    for (int l = 1; l <= num_lakes; ++l)
        total_n.data()[l] = nitrogen(species, l, nh3.data()[l]);
    return total_n.data();
}

double* nutr_lk::compute_total_kn() {
    for (int l = 1; l <= num_lakes; ++l)
        total_kn.data()[l] = kjeldahl(species, l, nh3.data()[l]);
    return total_kn.data();
}

double* nutr_lk::compute_total_p() {
    for (int l = 1; l <= num_lakes; ++l)
        total_p.data()[l] = phosphorus(species, l);
    return total_p.data();
}

// ---- soil holder ----------------------------------------------------------------------------

nutr_soil::~nutr_soil() {
    for (int c = 1; c <= cell_properties.get_num_cells(); ++c)
        delete cell_properties.data()[c].get();
}

void nutr_soil::malloc(int cells, int layers, int, int*, nutr_main* r) {
    num_cells = cells;
    num_layers = layers;
    std::fputs(quality_msg::kKvlSoilAlloc, stdout);
    root = r;
    // One layer more than the soil has: the pools' first arrays are the nutrients' slabs of the
    // constituent soil mass, which carry that spare layer.
    carbon.malloc(cells, layers + 1);
    phosphorus.malloc(cells, layers + 1);
    nitrogen.malloc(cells, layers + 1);
    // The order fixes pool numbering: pool(k) returns slot k + 1, so pool(2) is the ammonium
    // amount and pool(8) is the mineral solution phosphorus.
    KORVE_KVLPSPool* order[kNumKvlPools] = {
        &carbon.active,         &carbon.stable,         &nitrogen.ammonium,
        &nitrogen.nitrate,      &nitrogen.active,       &nitrogen.fresh,
        &nitrogen.stable,       &phosphorus.min_active, &phosphorus.min_solution,
        &phosphorus.min_stable, &phosphorus.org_active, &phosphorus.org_fresh,
        &phosphorus.org_stable};
    pools.add_cells(kNumKvlPools, nullptr);
    for (int k = 0; k < kNumKvlPools; ++k)
        pools.data()[k + 1] = order[k]->amount.data();
    std::fputs(quality_msg::kKvlDone, stdout);
}

void nutr_soil::init_nutrient_props() {
    // Existing records are kept, so the Km and Koc readers can both call this in either order.
    if (cell_properties.get_num_cells() != 0) return;
    cell_properties.add_cells(num_cells, nullptr);
    for (int c = 1; c <= num_cells; ++c)
        cell_properties.data()[c] = new KVLNutrientProperties();
}

void nutr_soil::init_soil_km(flex_array_1d<double>* a) {
    init_nutrient_props();
    // a must hold six arrays, each indexed 1..num_cells; Km goes into slots 0..5.
    for (int c = 1; c <= num_cells; ++c)
        for (int k = 0; k < 6; ++k)
            cell_properties.data()[c]->value[k] = a[k][c];
}

void nutr_soil::init_soil_koc(flex_array_1d<double>* a) {
    init_nutrient_props();
    // Koc fills slots 6..11 from the same six-array layout.
    for (int c = 1; c <= num_cells; ++c)
        for (int k = 0; k < 6; ++k)
            cell_properties.data()[c]->value[6 + k] = a[k][c];
}

void nutr_soil::kinetics(double) {
    map_to_kvl();
    map_from_kvl();
}

void nutr_soil::set_water_content(main_var_struct* var, int update) {
    // Nothing is refreshed when update is 0 or var is null.
    if (update != 0 && var != nullptr) update_GAR_soil_moisture_in_layers(var);
}

// ---- root and aquatic environment -----------------------------------------------------------

void nutr_main::Init(int cells, double*, double, double) {
    // Only the cell count is kept; the other arguments are ignored.
    num_cells = cells;
}

nutr_aqenv::~nutr_aqenv() {
    // Each record is owned here and freed with the environment.
    for (int i = 1; i <= records.get_num_cells(); ++i)
        delete records.data()[i].get();
}
