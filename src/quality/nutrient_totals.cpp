/*
 * Both entry points do nothing without a nutrient model. Start-up fills only the totals that the
 * cards ask for, while a map time first recomputes un-ionised ammonia so that the nitrogen totals
 * include it.
 */
#include "quality/nutrient_totals.h"

#include "channel/channel_view.h"
#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"

void ntr_totals_start(main_var_struct* var) {
    nutr_main* model = var->quality->nutr.get();
    if (model == nullptr) return;
    const quality_options& o = *var->quality_opts;
    if (o.total_ov_n) model->ov.compute_total_n();
    if (o.total_ov_p) model->ov.compute_total_p();
    // The stream totals are skipped when there is no channel network or no node stride.
    if (chan_view(var)->nx == nullptr || model->st.node_dim <= 0) return;
    if (o.total_chan_n) model->st.compute_total_n();
    if (o.total_chan_kn) model->st.compute_total_kn();
    if (o.total_chan_p) model->st.compute_total_p();
}

void ntr_totals_compute(main_var_struct* var) {
    nutr_main* model = var->quality->nutr.get();
    if (model == nullptr) return;
    const quality_options& o = *var->quality_opts;
    // Lake totals are computed at every map time whatever the cards say, but only when lakes exist
    // and the holder was sized.
    const bool lakes = chan_view(var)->lakes_present && model->lk.num_lakes > 0;
    const bool network = model->st.node_dim > 0;
    if (lakes) {
        model->lk.compute_nh3();
        model->lk.compute_total_n();
        model->lk.compute_total_kn();
        model->lk.compute_total_p();
    }
    if (o.total_ov_n) {
        model->ov.compute_nh3();
        model->ov.compute_total_n();
    }
    if (o.total_ov_p) model->ov.compute_total_p();
    // Ammonia is computed once here and serves both the nitrogen total and the Kjeldahl total.
    if (network && (o.total_chan_n || o.total_chan_kn)) model->st.compute_nh3();
    if (network && o.total_chan_n) {
        model->st.compute_total_n();
        if (lakes) model->lk.compute_total_n();
    }
    if (network && o.total_chan_kn) model->st.compute_total_kn();
    if (network && o.total_chan_p) model->st.compute_total_p();
}
