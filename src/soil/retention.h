// Soil-water retention and conductivity relations of the Richards columns: Brooks-Corey with a
// parabolic segment near saturation (option 1) and Haverkamp (any other option). The column
// set-up, the solver and the column rebuild after a groundwater step call them node by node or
// for a whole column.
#pragma once

// The arrays of one cell's column, nodes 0..node dimension (pointers into the run's [cell][node]
// arrays, or a test's own vectors). Heads and lengths in cm, conductivities in cm/h.
struct rich_column {
    double* PHEAD = nullptr;   // pressure head, negative when unsaturated
    double* KHEAD = nullptr;   // relative conductivity
    double* THETA = nullptr;   // moisture
    double* WATCAP = nullptr;  // specific moisture capacity dtheta/dpsi (1/cm)
    double* WATFLUX = nullptr; // downward flux through the node's upper face (cm/h)
    double* SOURCE = nullptr;  // source per unit depth (1/h)
    double* DZ = nullptr;      // node thickness
    double* KS = nullptr;      // saturated conductivity
    double* THETAS = nullptr;
    double* THETAR = nullptr;
    double* THETAWP = nullptr;
    double* THETAFC = nullptr;
    double* LAM = nullptr;    // Brooks-Corey pore-size index
    double* BP = nullptr;     // Brooks-Corey bubbling head (negative)
    double* thehac = nullptr; // moisture where the power law meets the parabola
    double* BChc = nullptr;   // head where the power law meets the parabola
    double* ALPHA = nullptr;  // Haverkamp alpha (cm)
    double* BETA = nullptr;
    double* AHAV = nullptr;
    double* BHAV = nullptr;
};

// Relation choices of RICHARDS_C_OPTION.
inline constexpr int RICH_BROOKS = 1;
inline constexpr int RICH_HAVERCAMP = 2;

// Moisture where the Brooks-Corey power law meets its near-saturation parabola.
double brooks_junction_theta(double thetas, double lambda);
// Head (cm, negative) where the power law meets the parabola, for bubbling head bp.
double brooks_junction_head(double bp, double lambda);

// True when `theta` lies in the step the Brooks-Corey relation of node j makes at its junction
// head, between the moisture its power law and its parabola give there (they differ when the
// residual moisture is not 0): no head but the junction's holds such a moisture.
bool brooks_junction_step(const rich_column& c, int j, double theta);

// THETA[node] from PHEAD[node].
void unsat_theta(const rich_column& c, int node, int option);
// PHEAD[node] from THETA[node]; a node at or below residual moisture keeps its head.
void unsat_head(const rich_column& c, int node, int option);
// KHEAD and WATCAP of nodes 1..n by Brooks-Corey, then node 0 as node 1.
void brooks(const rich_column& c, int n);
// KHEAD and WATCAP of nodes 1..n by Haverkamp (a node of non-negative head is set to
// saturation), then node 0 as node 1.
void havercamp(const rich_column& c, int n);
// THETA, KHEAD and WATCAP of nodes 1..n at their heads, as unsat_theta node by node then
// rich_refresh would give them, from one or two powers a node; node 0 as node 1.
void rich_state_at_heads(const rich_column& c, int n, int option);
// brooks for option 1, havercamp otherwise.
void rich_refresh(const rich_column& c, int n, int option);
