/*
 * Holds the channel and overland pump lists, each built newest first, frees both, and runs the
 * overland pass that lowers each pump cell's depth.
 */
#include "overland/pumps.h"

#include <algorithm>

#include "input/elevseries.h"
#include "input/timeseries.h"

pump_struct* pm_listhead = nullptr;
pump_struct* pm_ov_listhead = nullptr;

namespace {

void free_list(pump_struct*& head) {
    while (head != nullptr) {
        pump_struct* next = head->next;
        delete head;
        head = next;
    }
}

} // namespace

pump_struct* pmNewPump(pump_struct*& head, int type) {
    auto* p = new pump_struct;
    p->type = type;
    p->next = head;
    head = p;
    return p;
}

void pmDestroyLists() {
    free_list(pm_listhead);
    free_list(pm_ov_listhead);
}

void pmOverlandPumping(double* h, double dt, double now, double dx) {
    const double dx2 = dx * dx;
    for (pump_struct* p = pm_ov_listhead; p != nullptr; p = p->next) {
        double& depth = h[p->cell];
        const double q =
            p->flow_type == 1 ? tsValFromTime(now, p->ts) : elValFromElev(depth, p->elev_series);
        // Discharge becomes depth over one cell: 0.5 m3/s for 60 s on 10 m cells takes 0.3 m,
        // capped at what the cell holds.
        depth -= std::min(q * dt / dx2, depth);
    }
}
