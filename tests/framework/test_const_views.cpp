// A view hands out its state read-only all the way down: a write through a sub-record reached
// through it does not compile, whatever holds the sub-record. Each concept is checked against
// the writable state as well, so that a concept that never compiles proves nothing.
#include <gtest/gtest.h>

#include "channel/channel_view.h"
#include "framework/owned.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "subsurface/subsurface_view.h"

namespace {

using ov_seen = decltype(overland_view(static_cast<const main_var_struct*>(nullptr)));
using chan_seen = decltype(chan_view(static_cast<const main_var_struct*>(nullptr)));
using quality_seen = decltype(quality_view(static_cast<const main_var_struct*>(nullptr)));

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

static_assert(!writes_depth<ov_seen> && writes_depth<overland_state*>);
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

} // namespace
