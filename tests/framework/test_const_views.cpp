// A view hands out its state read-only all the way down: a write through a sub-record reached
// through it does not compile, whatever holds the sub-record. Each concept is checked against
// the writable state as well, so that a concept that never compiles proves nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/deep_ptr.h"
#include "framework/owned.h"
#include "overland/pumps.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "subsurface/subsurface_view.h"

namespace {

using ov_seen = decltype(overland_view(static_cast<const main_var_struct*>(nullptr)));
using chan_seen = decltype(chan_view(static_cast<const main_var_struct*>(nullptr)));
using quality_seen = decltype(quality_view(static_cast<const main_var_struct*>(nullptr)));
using forcing_seen = decltype(forcing_view(static_cast<const main_var_struct*>(nullptr)));

// an array the state holds as a fixed_array
template <class S> concept writes_depth = requires(S s) { s->h[1] = 1.0; };
// a field of a record the state owns (was a std::unique_ptr)
template <class S> concept writes_bmp_count = requires(S s) { s->BMP->num_bmps = 1; };
template <class S> concept takes_bmp = requires(S s) { [](BMP_struct*) {}(s->BMP.get()); };
// an array of an owned record (the BMP arrays were raw pointers)
template <class S> concept writes_bmp = requires(S s) { s->BMP->vol[1] = 1.0; };
template <class S> concept writes_route_work = requires(S s) { s->route_work->qlat_old = {}; };
// the depths a redone channel sub-step goes back to, kept by overland
template <class S> concept writes_kept_depth = requires(S s) { s->kept_h[1] = 1.0; };
template <class S> concept writes_route_rows = requires(S s) { s->route_work->qp_old[1][1] = 1.0; };
// an element of a block of records the state owns
template <class S> concept writes_lake = requires(S s) { s[0].oland_lakes[1].volume = 1.0; };
template <class S> concept writes_links = requires(S s) { s->struct_links[1] = strel{}; };
// the arrays of the overland sediment record (were raw pointers)
template <class S> concept writes_sed_flux = requires(S s) { s->ov_sed->ov_qsmax[1][1] = 1.0; };
template <class S> concept writes_sed_total = requires(S s) { s->ov_sed->ov_conc[1] = 1.0; };
template <class S> concept writes_sed_fraction =
    requires(S s) { s->ov_sed->sed_fract[1][1][1] = 1.0; };
template <class S> concept writes_sed_volume =
    requires(S s) { s->ov_sed->vol_sed[1][1][1] = 1.0; };
template <class S> concept writes_sed_class = requires(S s) { s->ov_sed->sed_class[1] = 1; };
// a series a state points to, owned by the series list: read-only to every holder (the writable
// state included), readable through the view
template <class S> concept reads_rating =
    requires(S s) { s->ov_hydr_elements[1].elev_series->count + 0; };
template <class S> concept writes_rating =
    requires(S s) { s->ov_hydr_elements[1].elev_series->count = 1; };
template <class S> concept reads_bound_series = requires(S s) { s->bound_ts_ptr->count + 0; };
template <class S> concept writes_bound_series = requires(S s) { s->bound_ts_ptr->count = 1; };

// a pointer a state holds into another's array (the radar's rain rates are forcing's)
template <class S>
concept writes_radar_rate = requires(S s) {
    s->radar.ri[1] = 99.0;
};
// the pumps and point-source series the channel nodes point to, owned by their lists: read-only
// to every holder
template <class S>
concept writes_node_pump = requires(S s) {
    s->stream_pumps[1][1]->flow_type = 0;
};
template <class S>
concept reads_node_pump = requires(S s) {
    s->stream_pumps[1][1]->flow_type + 0;
};
template <class S>
concept writes_node_source = requires(S s) {
    s->stream_pointsource[1][1]->values[0] = 0.0;
};
// the next series of a list, reached from a series a state points to
template <class S>
concept writes_next_series = requires(S s) {
    s->bound_ts_ptr->next->count = 1;
};
// the nutrient web: rows another holder adopted, the partner holder, the species list
template <class S>
concept takes_nutrient_row = requires(S s) {
    [](double*) {}(s->nutr->ov.kvl_rows[1]);
};
template <class S>
concept writes_nutrient_row = requires(S s) {
    s->nutr->ov.kvl_rows[1][1] = 5.0;
};
template <class S>
concept writes_soil_pool = requires(S s) {
    s->nutr->ov.soil->pools[1][1][1] = 5.0;
};
template <class S>
concept writes_species = requires(S s) {
    s->nutr->ov.species_list[1]->mass[1] = 5.0;
};
// a lazily zeroed table of records
template <class S>
concept writes_table_row = requires(S s) {
    s->event_dates[1].year = 2000;
};
template <class S>
concept takes_table = requires(S s) {
    [](date*) {}(s->event_dates);
};
// a flex array's blocks
template <class S>
concept writes_flex_slot = requires(S s) {
    s->nutr->ov.dispersion.data()[1] = 1.0;
};
template <class S>
concept writes_flex_row = requires(S s) {
    s->chan_conc.data()[1][1] = 1.0;
};
// a file a state holds: a const wrapper says whether it is open and hands out no stream
template <class S>
concept writes_file = requires(S s) {
    std::fputs("", s->optimize_fp.get_fp());
};
template <class S>
concept takes_stream = requires(S s) {
    [](FILE*) {}(s->optimize_fp);
};

static_assert(!writes_depth<ov_seen> && writes_depth<overland_state*>);
static_assert(!writes_file<forcing_seen> && writes_file<forcing_state*>);
static_assert(!takes_stream<forcing_seen> && takes_stream<forcing_state*>);
static_assert(!writes_radar_rate<forcing_seen> && writes_radar_rate<forcing_state*>);
static_assert(!writes_table_row<forcing_seen> && writes_table_row<forcing_state*>);
static_assert(!takes_table<forcing_seen> && takes_table<forcing_state*>);
static_assert(!writes_node_pump<chan_seen> && reads_node_pump<chan_seen> &&
              !writes_node_pump<channel_state*>);
static_assert(!writes_node_source<chan_seen> && !writes_node_source<channel_state*>);
static_assert(!writes_next_series<chan_seen> && !writes_next_series<channel_state*>);
static_assert(!takes_nutrient_row<quality_seen> && takes_nutrient_row<quality_state*>);
static_assert(!writes_nutrient_row<quality_seen> && writes_nutrient_row<quality_state*>);
static_assert(!writes_soil_pool<quality_seen> && writes_soil_pool<quality_state*>);
static_assert(!writes_species<quality_seen> && writes_species<quality_state*>);
static_assert(!writes_flex_slot<quality_seen> && writes_flex_slot<quality_state*>);
static_assert(!writes_flex_row<chan_seen> && writes_flex_row<channel_state*>);
static_assert(!writes_bmp_count<ov_seen> && writes_bmp_count<overland_state*>);
static_assert(!takes_bmp<ov_seen> && takes_bmp<overland_state*>);
static_assert(!writes_bmp<ov_seen> && writes_bmp<overland_state*>);
static_assert(!writes_route_work<chan_seen> && writes_route_work<channel_state*>);
static_assert(!writes_kept_depth<ov_seen> && writes_kept_depth<overland_state*>);
static_assert(!writes_route_rows<chan_seen> && writes_route_rows<channel_state*>);
static_assert(!writes_lake<ov_seen> && writes_lake<overland_state*>);
static_assert(!writes_links<chan_seen> && writes_links<channel_state*>);
static_assert(!writes_sed_flux<quality_seen> && writes_sed_flux<quality_state*>);
static_assert(!writes_sed_total<quality_seen> && writes_sed_total<quality_state*>);
static_assert(!writes_sed_fraction<quality_seen> && writes_sed_fraction<quality_state*>);
static_assert(!writes_sed_volume<quality_seen> && writes_sed_volume<quality_state*>);
static_assert(!writes_sed_class<quality_seen> && writes_sed_class<quality_state*>);
static_assert(reads_rating<ov_seen> && !writes_rating<ov_seen> && !writes_rating<overland_state*>);
static_assert(reads_bound_series<chan_seen> && !writes_bound_series<chan_seen> &&
              !writes_bound_series<channel_state*>);

TEST(ConstViews, OwnedRecordsAreConstWhenReachedConst) {
    owned<lk[]> lakes = std::make_unique<lk[]>(3);
    owned<BMP_struct> bmp = std::make_unique<BMP_struct>();
    bmp->num_bmps = 2;
    lakes[2].volume = 4.0;
    const auto& seen_lakes = lakes;
    const auto& seen_bmp = bmp;
    static_assert(std::is_same_v<decltype(seen_bmp.get()), const BMP_struct*>);
    static_assert(std::is_same_v<decltype(seen_lakes[2]), const lk&>);
    EXPECT_EQ(seen_bmp->num_bmps, 2);
    EXPECT_EQ(seen_lakes[2].volume, 4.0);
    EXPECT_FALSE(seen_bmp == nullptr);
    bmp.reset();
    EXPECT_TRUE(bmp == nullptr);
    EXPECT_FALSE(bmp);
}

TEST(ConstViews, DeepPointersAreConstAtEveryLevelWhenReachedConst) {
    double row[3] = {0.0, 1.0, 2.0};
    double* rows[2] = {nullptr, row};
    deep_ptr<double*> held = rows;
    const auto& seen = held;
    static_assert(std::is_same_v<decltype(seen.get()), const double* const*>);
    static_assert(std::is_same_v<decltype(seen[1]), const double* const&>);
    static_assert(std::is_same_v<decltype(held[1]), double*&>);
    held[1][2] = 5.0;
    EXPECT_EQ(seen[1][2], 5.0);
    EXPECT_FALSE(seen == nullptr);
    held = nullptr;
    EXPECT_TRUE(seen == nullptr);
}

} // namespace
