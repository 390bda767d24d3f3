// Soil-column constituents: at the soil-moisture clock every constituent under each active cell
// is split into dissolved and sorbed parts, decays, and moves between the constituent layers
// with the water the soil-moisture model passed, taking in what infiltrated and giving up the
// surface and sediment exchanges. The step's masses go to the soil totals.
#pragma once

class main_var_struct;

// Layers of one cell's constituent column: count, thickness (m) and porosity of each.
struct soil_con_column {
    int layers = 0;
    double thickness[4] = {};
    double porosity[4] = {};
};

// The layering of `cell` under the run's infiltration method.
soil_con_column soil_con_cell_column(const main_var_struct* var, int cell);
// Dissolved share of a layer's mass under linear sorption: Kd (L/kg), moisture, porosity;
// 0 in a layer without water.
double dissolved_fraction(double Kd, double theta, double n);
// First-order decay of the dissolved part fd x M over dt seconds at rate k (1/s), capped at the
// dissolved mass; M loses it unless the concentrations are static. Returns the decayed mass.
double soil_first_order_decay(double k, double fd, double& M, double dt, bool static_conc);
// Soil concentration (mg per kg of solids) of mass M (g) in a layer of the given thickness and
// porosity under a cell of side dx.
double soil_con_concentration(double M, double porosity, double thickness, double dx);
// Loop: the soil-column constituent step.
void mainloop_soil_contaminant(main_var_struct* var);
// The exchanges with the surface that reached a cell's top layer since the last soil step
// (infiltrated mass, surface exchange, attached mass settled or eroded), taken into the layer
// and booked as the soil step would, so that an event's or the run's balances see both sides.
void soil_con_book_pending(main_var_struct* var);
