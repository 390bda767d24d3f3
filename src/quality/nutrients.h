// Nutrient model state: the root object `nutr_main` that the run state owns (`nutr`) with its
// overland, stream, lake and soil holders, the species and soil-pool records, the display names
// and the pairing of soil pools with overland species. Made by the nutrient start-up; the
// reaction hooks that the loop steps call leave every species as transport left it. The cards'
// settings stay input's (input/nutrient_options).
#pragma once

#include <cstdio>

#include "framework/deep_ptr.h"
#include "framework/flex_array.h"
#include "input/nutrient_options.h"

class main_var_struct;

// The nine aquatic species, by their slot in the holders and their offset from the first
// nutrient constituent.
enum KVL_AQUATIC_SPECIES_ID {
    KVL_NO2 = 0,
    KVL_NO3 = 1,
    KVL_NH4 = 2,
    KVL_ON = 3,
    KVL_OP = 4,
    KVL_DP = 5,
    KVL_ALG = 6,
    KVL_CBOD = 7,
    KVL_DO = 8
};
inline constexpr int kNumKvlSpecies = 9;
inline constexpr int kNumKvlPools = 13;
inline constexpr int kKvlClasses = 7; // class values per entry of a species record

// Overland species of soil pool i, and soil pool of overland species i; -1: no partner.
extern const int KVL_OV_INDEX_FOR_SOILS[kNumKvlPools];
extern const int KVL_SOILS_INDEX_FOR_OV[kNumKvlPools];

// The nutrient clock copy: the overland clock (Julian days, seconds and days).
struct time_struct {
    double next = 0.0;
    double last = 0.0;
    double dt = 0.0;
    double dt_days = 0.0;
};

// Weather of the reactions; nothing makes one.
struct KVLMetEnvironment;

// One species over the entries of a holder (cells, flat stream nodes or lakes).
struct KORVE_KVL_AQUATIC_SPECIES {
    flex_array_1d<double> conc{0};
    flex_array_1d<double> mass{0};
    flex_array_1d<double> dmdt{0};
    flex_array_1d<double> fracdiss{0};
    flex_array_1d<double> fracbnd{0};
    flex_array_2d<double> classes{0};
    flex_array_1d<double> Km{0};
    flex_array_1d<double> fsum{0};
    flex_array_1d<double> maxconc{0};

    // Grows every vector by n entries of 0 and `classes` by n rows of max(m, 1) zeros.
    void malloc(int n, int m);
    // Names the arrays prefix + "-conc", "-mass", ... (used by the array error messages).
    void set_names(const char* prefix);
};

// One soil pool: three [cell][layer] arrays (the first holds the pool's amount) and a
// [cell][layer][1..25] array.
struct KORVE_KVLPSPool {
    flex_array_2d<double> amount{0};
    flex_array_2d<double> second{0};
    flex_array_2d<double> third{0};
    flex_array_3d<double> detail{0, 0};
    void malloc(int cells, int layers);
};

struct KORVE_KVLPSCarbonEnvironment {
    flex_array_2d<double> values{0};
    KORVE_KVLPSPool active, stable;
    flex_array_2d<unsigned int> flags{0};
    void malloc(int cells, int layers);
};

struct KORVE_KVLPSNitrogenEnvironment {
    KORVE_KVLPSPool ammonium, nitrate, fresh, active, stable;
    flex_array_2d<unsigned int> flags{0};
    void malloc(int cells, int layers);
};

struct KORVE_KVLPSPhosphorusEnvironment {
    KORVE_KVLPSPool org_fresh, org_active, org_stable, min_active, min_stable, min_solution;
    flex_array_2d<unsigned int> flags{0};
    flex_array_2d<double> values{0};
    void malloc(int cells, int layers);
};

class nutr_main;
class nutr_soil;

// Overland holder: entries are the active cells.
class nutr_ov {
  public:
    nutr_ov();
    ~nutr_ov();
    nutr_ov(const nutr_ov&) = delete;
    nutr_ov& operator=(const nutr_ov&) = delete;

    // Sizes the holder for `cells` cells of depth `h` (m; not owned), at water temperature
    // `water_temp` (C); copies `props` (null: a zeroed record).
    void Malloc(int cells, const double* h, double gridsize, double water_temp,
                const KVLNutrientProperties* props);
    // Stores the first nutrient constituent, the rows of the pending reaction mass, the cell
    // area and the pH.
    void Init(int first, double** rows, double gridsize, nutr_main* root, double ph);
    // Stores the soil holder and the rows of the pending soil-to-surface and soil exchange mass.
    void Init_Soil_Interaction(nutr_soil* soil, double** ov_exchange, double** soil_exchange);
    // Reactions over dt; they change nothing.
    void kinetics(double dt);
    void LoadCell(int cell);
    // Exchange of the paired species with their soil pools over `dt` days.
    void Interact_Soils(main_var_struct* var, KVLMetEnvironment* met, double dt,
                        const double* rain);
    // Books `amount` (at most what the pool holds) into the surface and exchange records.
    static void do_ov_soil_exchange(double amount, double& ov, double& exchange, double pool);
    // Un-ionised ammonia per cell (mass).
    void compute_nh3();
    // Total nitrogen and total phosphorus per cell; the cell values (1-based).
    double* compute_total_n();
    double* compute_total_p();

    flex_array_1d<double> water_temp{0};
    const double* depth = nullptr;
    flex_array_1d<double> dissOrgC{0};
    flex_array_1d<double> dissOrgC_FOC{0};
    flex_array_1d<double> dispersion{0};
    KORVE_KVL_AQUATIC_SPECIES species[kNumKvlSpecies];
    flex_array_1d<deep_ptr<KORVE_KVL_AQUATIC_SPECIES>> species_list{0};
    deep_ptr<KVLNutrientProperties> properties;
    double kinetics_dmdt_out = 0.0;
    double kinetics_dmdt_in = 0.0;
    int num_cells = 0;
    int first_index = 0;
    double cell_area = 0.0;
    deep_ptr<nutr_main> root;
    double ph = 7.2;
    double h_ion = 0.0;
    double ka_nh3 = 0.0;
    flex_array_1d<double> total_n{0};
    flex_array_1d<double> total_p{0};
    flex_array_1d<double> nh3{0};
    deep_ptr<nutr_soil> soil;
    deep_ptr<double*> kvl_rows;
    deep_ptr<double*> ov_exchange;
    deep_ptr<double*> soil_exchange;
};

// Stream holder: flat entries j + i x node_dim for node j of link i.
class nutr_st {
  public:
    nutr_st();
    ~nutr_st();
    nutr_st(const nutr_st&) = delete;
    nutr_st& operator=(const nutr_st&) = delete;

    void Malloc(int links, int maxnodes, const double* const* area, const double* chan_dx,
                double water_temp, const int* ltype, const double* const* yp,
                const double* const* bel, const KVLNutrientProperties* props);
    void Init(int link_dim, int node_dim, const int* nx, const int* ltype, int first, double ph,
              double** chan_kvl_source, nutr_main* root);
    // Names the stream arrays.
    void setnames();
    void kinetics(double dt);
    void compute_nh3();
    // The [node][link] rows of each total.
    double** compute_total_n();
    double** compute_total_kn();
    double** compute_total_p();

    flex_array_1d<double> water_temp{0};
    const double* const* area = nullptr;
    const double* dx = nullptr;
    const double* const* yp = nullptr;
    const double* const* bel = nullptr;
    flex_array_1d<double> dissOrgC{0};
    flex_array_1d<double> dissOrgC_FOC{0};
    flex_array_1d<double> dispersion{0};
    KORVE_KVL_AQUATIC_SPECIES species[kNumKvlSpecies];
    flex_array_1d<deep_ptr<KORVE_KVL_AQUATIC_SPECIES>> list{0};
    deep_ptr<KVLNutrientProperties> properties;
    int node_dim = 0;
    int num_links = 0;
    int max_nodes = 0;
    const int* ltype = nullptr;
    const int* nx = nullptr;
    deep_ptr<double*> kvl_source;
    int first_index = 0;
    double ph = 7.2;
    double h_ion = 0.0;
    double ka_nh3 = 0.0;
    deep_ptr<nutr_main> root;
    flex_array_2d<double> total_p{0};
    flex_array_2d<double> total_n{0};
    flex_array_2d<double> total_kn{0};
    flex_array_2d<double> nh3{0};
};

// Lake holder: entries are the lakes.
class nutr_lk {
  public:
    nutr_lk();
    ~nutr_lk();
    nutr_lk(const nutr_lk&) = delete;
    nutr_lk& operator=(const nutr_lk&) = delete;

    void malloc(int lakes, const double* lake_volume, double water_temp,
                const KVLNutrientProperties* props);
    void init(double** lake_kvl_source, int first, nutr_main* root, double ph, int links,
              const int* ltype, const int* lake2link);
    void kinetics(double dt);
    void compute_nh3();
    double* compute_total_n();
    double* compute_total_kn();
    double* compute_total_p();

    flex_array_1d<double> water_temp{0};
    const double* volume = nullptr;
    KORVE_KVL_AQUATIC_SPECIES species[kNumKvlSpecies];
    flex_array_1d<deep_ptr<KORVE_KVL_AQUATIC_SPECIES>> species_list{0};
    deep_ptr<KVLNutrientProperties> properties;
    int num_lakes = 0;
    int first_index = 0;
    deep_ptr<double*> kvl_source;
    double ph = 7.2;
    double h_ion = 0.0;
    double ka_nh3 = 0.0;
    deep_ptr<nutr_main> root;
    int num_links = 0;
    const int* ltype = nullptr;
    const int* lake2link = nullptr;
    flex_array_1d<double> total_p{0};
    flex_array_1d<double> total_n{0};
    flex_array_1d<double> total_kn{0};
    flex_array_1d<double> nh3{0};
};

// Soil holder: thirteen pools per cell and soil layer.
class nutr_soil {
  public:
    nutr_soil() = default;
    ~nutr_soil();
    nutr_soil(const nutr_soil&) = delete;
    nutr_soil& operator=(const nutr_soil&) = delete;

    void malloc(int cells, int layers, int inf_richards, int* numcells, nutr_main* root);
    // One zeroed property record per cell, when there are none yet.
    void init_nutrient_props();
    // Per-cell Km (slots 0-5) or Koc (slots 6-11) from six per-cell arrays.
    void init_soil_km(flex_array_1d<double>* a);
    void init_soil_koc(flex_array_1d<double>* a);
    void final_nutrient_props_init() {}
    void map_to_kvl() {}
    void map_from_kvl() {}
    void kinetics(double dt);
    void set_soil_thickness(double*, double*) {}
    // With `update` non-zero and a run at hand, refreshes the moisture of every soil layer.
    void set_water_content(main_var_struct* var, int update);
    // Layer values of pool k (0..12), [cell][layer].
    double** pool(int k) { return pools[k + 1]; }
    const double* const* pool(int k) const { return pools[k + 1]; }

    KORVE_KVLPSCarbonEnvironment carbon;
    KORVE_KVLPSNitrogenEnvironment nitrogen;
    KORVE_KVLPSPhosphorusEnvironment phosphorus;
    flex_array_1d<deep_ptr<double*>> pools{0};
    flex_array_1d<deep_ptr<KVLNutrientProperties>> cell_properties{0};
    int num_cells = 0;
    int num_layers = 0;
    deep_ptr<nutr_main> root;
};

// One parameter record of the aquatic-environment file.
struct KVL_AQUATIC_ENVIRONMENT {
    double value[52] = {};
};

// The aquatic-environment file: its map names, records and the record id of every cell and
// stream node.
class nutr_aqenv {
  public:
    nutr_aqenv() = default;
    ~nutr_aqenv();
    nutr_aqenv(const nutr_aqenv&) = delete;
    nutr_aqenv& operator=(const nutr_aqenv&) = delete;

    char file[2056] = {};
    char ov_map_file[2056] = {};
    char st_map_file[2056] = {};
    int num_ids = 0;
    flex_array_1d<deep_ptr<KVL_AQUATIC_ENVIRONMENT>> records{0};
    int num_cells = 0;
    flex_array_1d<int> ov_ids{0};
    flex_array_2d<int> st_ids{0};
};

// The nutrient model of a run.
class nutr_main {
  public:
    nutr_main() = default;
    ~nutr_main() = default;
    nutr_main(const nutr_main&) = delete;
    nutr_main& operator=(const nutr_main&) = delete;

    void Init(int cells, double* elev, double latitude, double longitude);
    // Weather update of the reactions; nothing to update.
    void update_hmet(main_var_struct*, double) {}

    deep_ptr<KVLMetEnvironment> met;
    time_struct time;
    int num_cells = 0;
    nutr_aqenv aqenv;
    nutr_ov ov;
    nutr_st st;
    nutr_lk lk;
    nutr_soil soil;
};

// Display name of species or quantity `type` 0..11 (soil 0) or soil pool 0..12 (soil 1) into
// `buf` (40 bytes); any other type leaves `buf` as it was.
void ntr_PrintName(char* buf, int type, int soil);
// Constituent index of the partner of constituent `index` (soil pool with `to_soil`, else
// overland species); -1 without a partner; non-nutrients pass unchanged.
int ntr_GetIndexForOtherArray(int first, int index, bool to_soil, bool active);
// values[partner index], or 0 without a partner.
double ntr_GetValFromOtherArray(const double* values, int first, int index, bool to_soil,
                                bool active);
// The soil row that takes what surface constituent i hands to the soil (infiltration): its own
// for a contaminant, its pool's for a nutrient species; -1 for a species without a pool, and
// for every nutrient kind without soil transport (no pools then).
int ntr_soil_row(const main_var_struct* var, int i);
// The surface row that takes what soil row p hands to the surface (exfiltration): its own for
// a contaminant, its species' for a nutrient pool; -1 for a pool without a species.
int ntr_surface_row(const main_var_struct* var, int p);
void ntr_CopyNutrientProperties(KVLNutrientProperties* dst, const KVLNutrientProperties* src);
// Ammonia equilibrium factor at water temperature T (C).
double ntr_ka_nh3(double T);

// The nutrient reaction lines of the end-of-run summary.
void ntr_print_kinetics_summary(const main_var_struct* var, FILE* fp);
