#include "soil/richards_rebuild.h"

#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_view.h"

namespace {

// Spacing of node j of a column whose layers end at nodes.num1 and nodes.num2.
double node_spacing(const layered& s, const rich_soil_nodes& nodes, int j) {
    return ly(s, LY_SPACING, j <= nodes.num1 ? 1 : j <= nodes.num2 ? 2 : 3);
}

// Head of node j from its carried moisture. A saturated node sits on the water table, so the
// bottom node's head Hb grows by its thickness.
void carried_head(const rich_column& c, int j, int option, double& Hb) {
    if (c.THETA[j] >= c.THETAS[j]) {
        c.PHEAD[j] = c.DZ[j] / 2.0;
        Hb = c.DZ[j] / 2.0 + c.PHEAD[j] + c.DZ[j + 1] / 2.0;
    } else {
        unsat_head(c, j, option);
    }
}

// The column as a single saturated node under a table at or near the surface.
double one_node(const rich_column& c, rich_rebuild_cell& k, double dz1, double X) {
    k.yes_exfil = 1;
    k.numcells = 1;
    c.DZ[1] = dz1;
    c.PHEAD[1] = dz1 / 2.0 + 100.0 * (k.elevgw - k.elev);
    return X;
}

} // namespace

double update_unsat(const rich_column& c, const layered& s, const rich_soil_nodes& nodes,
                    rich_rebuild_cell& k, double aquifer_delta_z, int option, int node_dim,
                    double* DZold, double* THETAold) {
    if (k.gwbound == 2 || k.gwbound == 5) return 0.0;
    const double E = k.elev, W = k.elevgw;
    const double dz1 = ly(s, LY_SPACING, 1), dz2 = ly(s, LY_SPACING, 2), dz3 = ly(s, LY_SPACING, 3);
    const double t1 = ly(s, LY_THICKNESS, 1), t2 = ly(s, LY_THICKNESS, 2),
                 t3 = ly(s, LY_THICKNESS, 3);
    double X = 0.0;
    const int N0 = k.numcells;
    k.yes_exfil = 0;
    for (int j = 0; j <= N0; ++j) {
        DZold[j] = c.DZ[j];
        THETAold[j] = c.THETA[j];
    }
    if (W >= E) {
        // The old unsaturated nodes are now under the table: their water joins the saturated
        // zone as it does when the table rises within the column.
        for (int j = 1; j <= N0 - 1; ++j)
            X += DZold[j] * THETAold[j];
        return one_node(c, k, dz1, X);
    }

    // The layer of the table: where growth starts, its step and the bottom node's template.
    int kk, numcells;
    double z, step, Db, Hb, Tb;
    if (W > E - t1 / 100.0) {
        kk = 1, numcells = 0, z = E, step = dz1 / 100.0;
        Db = dz1, Hb = dz1 / 2.0, Tb = ly(s, LY_POROSITY, 1);
    } else if (W > E - (t1 + t2) / 100.0) {
        kk = nodes.num1 + 1, numcells = nodes.num1, z = E - t1 / 100.0, step = dz2 / 100.0;
        Db = dz2, Hb = dz2 / 2.0, Tb = ly(s, LY_POROSITY, 2);
    } else if (W > E - (t1 + t2 + t3) / 100.0) {
        kk = nodes.num2 + 1, numcells = nodes.num2, z = E - (t1 + t2) / 100.0;
        step = dz3 / 100.0, Db = dz3, Hb = dz3 / 2.0, Tb = ly(s, LY_POROSITY, 3);
    } else {
        kk = nodes.num3 + 1, numcells = nodes.num3, z = E - (t1 + t2 + t3) / 100.0;
        step = aquifer_delta_z, Db = 100.0 * aquifer_delta_z;
        Hb = k.bottom_elev <= W ? Db / 2.0 : 100.0 * (k.bottom_elev - aquifer_delta_z / 2.0 - W);
        Tb = ly(s, LY_POROSITY, 3);
    }
    for (int j = 1; j < kk; ++j)
        c.DZ[j] = node_spacing(s, nodes, j);

    // Grow down to the table, never past the aquifer bottom nor the last node the arrays hold.
    while (W < z && k.bottom_elev < z && kk < node_dim) {
        z -= step;
        c.DZ[kk] = 100.0 * step;
        numcells += 1;
        if (z < W - 1e-16) {
            c.DZ[kk] = 100.0 * (z + step - W);
            if (c.DZ[kk] < 100.0 * step / 10000.0 && numcells > 1) {
                c.DZ[kk - 1] += c.DZ[kk];
                numcells -= 1;
                kk -= 1;
            }
        }
        kk += 1;
    }
    numcells += 1;
    int N = numcells;
    k.numcells = N;
    c.DZ[N] = Db, c.PHEAD[N] = Hb, c.THETA[N] = Tb;

    // Carry the moisture over.
    if (N == N0) {
        const int n = N - 1;
        if (n >= 1) {
            c.THETA[n] = DZold[n] * c.THETA[n] / c.DZ[n];
            carried_head(c, n, option, Hb);
        }
    } else if (N < N0) {
        for (int j = N; j <= N0 - 1; ++j)
            X += DZold[j] * THETAold[j];
        if (N >= 2) X += (DZold[N - 1] - c.DZ[N - 1]) * c.THETA[N - 1];
    } else if (N0 <= 1) {
        // From the one-node state: the new nodes stand in equilibrium with the table, filled
        // from the saturated zone.
        if (N == 2 && c.DZ[1] < dz1) {
            c.THETA[1] = c.THETAS[1];
            return one_node(c, k, dz1, X);
        }
        for (int j = N - 1; j >= 1; --j) {
            c.PHEAD[j] = (c.PHEAD[j + 1] - c.DZ[j + 1] / 2.0) - c.DZ[j] / 2.0;
            unsat_theta(c, j, option);
            X -= c.DZ[j] * c.THETA[j];
        }
    } else {
        // The old last unsaturated node's water spread over the nodes down to the new table.
        const int top = N0 - 1;
        double room = 0.0;
        for (int j = top; j <= N - 1; ++j)
            room += c.DZ[j];
        const double theta = DZold[top] * THETAold[top] / room;
        for (int j = top; j <= N - 1; ++j) {
            c.THETA[j] = theta;
            carried_head(c, j, option, Hb);
        }
        const int n = N - 1;
        const double floor = (c.PHEAD[n + 1] - c.DZ[n + 1] / 2.0) - c.DZ[n];
        if (c.THETA[n] < 0.75 * c.THETAS[n] && c.PHEAD[n] < floor) {
            const double before = c.THETA[n];
            c.PHEAD[n] = floor;
            unsat_theta(c, n, option);
            // Booked wherever the node lies, reserve nodes included, so that the
            // correction never makes water the ledger does not see.
            X -= c.DZ[n] * (c.THETA[n] - before);
        }
    }

    // A thin last node joins the node above, keeping both nodes' water.
    const int n = N - 1;
    if (n >= 2 && c.DZ[n - 1] / 2.0 > c.DZ[n]) {
        c.THETA[n - 1] =
            (c.DZ[n - 1] * c.THETA[n - 1] + c.DZ[n] * c.THETA[n]) / (c.DZ[n - 1] + c.DZ[n]);
        c.DZ[n - 1] += c.DZ[n];
        N -= 1;
        k.numcells = N;
        c.DZ[N] = Db, c.PHEAD[N] = Hb, c.THETA[N] = Tb;
        carried_head(c, n - 1, option, Hb);
    } else if (c.DZ[1] < dz1) {
        // The table lies inside the first node.
        X += c.DZ[1] * c.THETA[1];
        c.THETA[1] = c.THETAS[1];
        return one_node(c, k, dz1, X);
    }

    // Saturated nodes above the bottom node hand their excess over and join the water table.
    int top = 0;
    for (int j = N - 1; j > 0 && c.THETA[j] >= c.THETAS[j]; --j) {
        X += (c.THETA[j] - c.THETAS[j]) * c.DZ[j];
        c.THETA[j] = c.THETAS[j];
        top = j;
    }
    if (top > 0) {
        double sum = 0.0;
        for (int j = top; j <= N - 1; ++j)
            sum += c.DZ[j];
        Hb = c.DZ[N] / 2.0 + sum;
        c.PHEAD[N] = Hb;
        for (int j = N - 1; j >= top; --j)
            c.PHEAD[j] = (c.PHEAD[j + 1] - c.DZ[j + 1] / 2.0) - c.DZ[j] / 2.0;
    }
    c.DZ[N] = Db, c.PHEAD[N] = Hb, c.THETA[N] = Tb;
    return X;
}

void update_unsat(main_var_struct* var, int i, double* DZold, double* THETAold) {
    soil_state& so = *var->soil;
    const subsurface_state& su = *subsurface_view(var);
    const layered& s = so.soil_layers[so.soiltype[i]];
    rich_rebuild_cell k;
    k.numcells = so.numcells[i], k.yes_exfil = so.yes_exfil[i];
    k.gwbound = su.gwbound[i];
    k.elev = var->elev[i], k.elevgw = su.elevgw[i], k.bottom_elev = su.bottom_elev[i];
    gw_take_unsat_exchange(var, i,
                           update_unsat(rich_column_of(var, i), s, rich_nodes_of(s, 1), k,
                                        subsurface_view(var)->aquifer_delta_z,
                                        var->soil_opts->richards_c_option,
                                        input_view(var)->richards_node_count, DZold, THETAold));
    so.numcells[i] = k.numcells;
    so.yes_exfil[i] = k.yes_exfil;
}
