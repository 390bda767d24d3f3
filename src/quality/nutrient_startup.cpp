/*
 * Builds the nutrient model in four stages that share `var->quality` and `errptr`. `ntr_startup`
 * makes a fresh `nutr_main`, reads the aquatic environment and sizes the overland holder. It then
 * makes the nutrient constituents, reads the overland and groundwater first values and binds the
 * overland holder. `ntr_chan_holders` sizes the stream and lake holders, and `ntr_chan_startup`
 * binds them and reads the stream values. `ntr_soil_startup` reads the soil pools and links them
 * to the overland holder. The last three return at once without a model, so they must follow
 * `ntr_startup`.
 */
#include "quality/nutrient_startup.h"

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "quality/aquatic_env.h"
#include "quality/con_setup.h"
#include "quality/nutrient_init.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"

#include <cstdio>

void ntr_startup(main_var_struct* var) {
    quality_state& q = *var->quality;
    const quality_options& o = *var->quality_opts;
    // A fresh object per run: nothing of an earlier run's nutrients carries over.
    q.nutr = std::make_unique<nutr_main>();
    nutr_main& nutr = *q.nutr;
    nutr.Init(var->num_cells, var->elev.get(), forcing_view(var)->latitude, var->longitude);
    // The file name comes from the nutrient options only when they exist, and snprintf cuts a
    // longer name to the buffer.
    if (o.nutr != nullptr)
        std::snprintf(nutr.aqenv.file, sizeof nutr.aqenv.file, "%s", o.nutr->aqenv.file.c_str());
    ntraq_ReadAqEnv_ov(&nutr.aqenv, var);
    // An error here leaves the model made but with no holder sized.
    if (errptr.code != 0 || errptr.stop) return;
    nutr.ov.Malloc(var->num_cells, overland_view(var)->h.get(), var->gridsize, o.water_temp,
                   o.kvl_nutrient_properties.get());
    malloc_basic_constituents(var, 0, CON_NUTRIENT);
    // Only a stop ends start-up here; the first values are read once the constituents exist.
    if (errptr.stop) return;
    ntr_ReadOVNtrInit(&nutr, var);
    if (errptr.code != 0 || errptr.stop) return;
    ntr_ReadGWNtrInit(var);
    if (errptr.code != 0 || errptr.stop) return;
    // Bound last: it keeps the first nutrient index and a pointer into q.ov_kvl_src, and sizes the
    // ammonia array from the cell count that Malloc set.
    nutr.ov.Init(q.first_nutrient_index, q.ov_kvl_src.data(), var->gridsize, &nutr, o.chan_ph);
}

void ntr_chan_holders(main_var_struct* var) {
    quality_state& q = *var->quality;
    if (!q.nutr) return;
    const channel_state& ch = *chan_view(var);
    const quality_options& o = *var->quality_opts;
    nutr_main& nutr = *q.nutr;
    nutr.st.Malloc(ch.links, ch.maxnodes, ch.area.get(), ch.chan_dx.get(), o.water_temp,
                   ch.ltype.get(), ch.yp.get(), ch.bel.get(), o.kvl_nutrient_properties.get());
    // Without lakes the lake holder stays unsized with 0 lakes, which the totals test before
    // touching it.
    if (ch.lakes_present)
        nutr.lk.malloc(ch.num_lakes, ch.lake_volume.get(), o.water_temp,
                       o.kvl_nutrient_properties.get());
}

void ntr_chan_startup(main_var_struct* var) {
    quality_state& q = *var->quality;
    if (!q.nutr) return;
    const channel_state& ch = *chan_view(var);
    const quality_options& o = *var->quality_opts;
    nutr_main& nutr = *q.nutr;
    const int f = q.first_nutrient_index;
    nutr.st.Init(ch.link_dim, ch.node_dim, ch.nx.get(), ch.ltype.get(), f, o.chan_ph,
                 q.chan_kvl_source.get(), &nutr);
    if (ch.lakes_present)
        nutr.lk.init(q.lake_kvl_source.get(), f, &nutr, o.chan_ph, ch.link_dim - 1, ch.ltype.get(),
                     ch.lake2link.get());
    // The stream aquatic environment is read after both holders are bound and before the stream
    // first values.
    ntraq_ReadAqEnv_st(&nutr.aqenv, var);
    ntr_ReadSTNtrInit(&nutr, var);
}

void ntr_soil_startup(main_var_struct* var) {
    quality_state& q = *var->quality;
    if (!q.nutr) return;
    ntr_ReadKVLSoils(var);
    q.nutr->ov.Init_Soil_Interaction(&q.nutr->soil, q.ov_uptake_src.data(),
                                     q.soil_exchange_dmt.data());
}
