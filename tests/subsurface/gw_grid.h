// A hand-made aquifer for the groundwater tests and benchmarks: a rectangular grid of active
// cells with every array of the saturated-zone solver, owned by the object.
#pragma once

#include <algorithm>
#include <vector>

#include "framework/fixed_array.h"
#include "subsurface/gw_solver.h"

namespace gw_test {

// A rows x cols aquifer of `size` m cells, all active, codes 1, flat bottom 0, ground 100 m.
struct gw_grid {
    // Grid size in rows and columns; n is the cell count, rows * cols, since every cell is active.
    int rows, cols, n;
    // Cell number at each (row, column), indexed from 1; the constructor fills it row by row.
    fixed_array_2d<int> mask;
    // Cell numbers of the four neighbours, 0 where the neighbour would lie off the grid, and the
    // boundary code of each cell.
    std::vector<int> above, below, left, right, code;
    // Per-cell arrays of n + 1 entries indexed by cell number, so slot 0 is unused, except b and
    // d, which hold one sweep line.
    std::vector<double> h, bottom, elev, Kx, Ky, DX, DY, S, TXX, TYY, gwh, B, D, E, F, H, Q, b, d,
        h0, hp, source, recharge, qwell, qstatic, bottomfav, unsat, exfil, river, lake, tile, flux;
    gw_sweep_lines lines;
    // Holds raw pointers into this object's vectors, which is why copying is deleted below.
    gw_solver_view v;

    gw_grid(int rows_, int cols_, double size = 10.0, double K = 1e-4, double head = 10.0,
            double por = 0.2)
        : rows(rows_), cols(cols_), n(rows_ * cols_) {
        mask.alloc(rows + 1, cols + 1, "mask");
        // One extra slot so cell numbers 1..n index directly: a 3 x 4 grid gets 13 entries.
        const std::size_t m = static_cast<std::size_t>(n) + 1;
        for (auto* x : {&above, &below, &left, &right, &code})
            x->assign(m, 0);
        for (auto* x : {&h,     &bottom, &elev,  &Kx,     &Ky,       &DX,    &DY,      &S,
                        &TXX,   &TYY,    &gwh,   &B,      &D,        &E,     &F,       &H,
                        &Q,     &h0,     &hp,    &source, &recharge, &qwell, &qstatic, &bottomfav,
                        &unsat, &exfil,  &river, &lake,   &tile,     &flux})
            x->assign(m, 0.0);
        // Either a whole row or a whole column must fit: a 3 x 4 grid gives 5 entries.
        const std::size_t line = static_cast<std::size_t>(std::max(rows, cols)) + 1;
        for (auto* x : {&b, &d})
            x->assign(line, 0.0);
        // Numbers the cells row by row: in a 3 x 4 grid, cell (2, 1) is 5.
        int k = 0;
        for (int r = 1; r <= rows; ++r)
            for (int cc = 1; cc <= cols; ++cc)
                mask[r][cc] = ++k;
        for (int r = 1; r <= rows; ++r)
            for (int cc = 1; cc <= cols; ++cc) {
                const int i = mask[r][cc];
                // For cell (2, 1) of a 3 x 4 grid: above 1, below 9, left 0 (off the grid) and
                // right 6.
                above[i] = r > 1 ? mask[r - 1][cc] : 0;
                below[i] = r < rows ? mask[r + 1][cc] : 0;
                left[i] = cc > 1 ? mask[r][cc - 1] : 0;
                right[i] = cc < cols ? mask[r][cc + 1] : 0;
                code[i] = 1;
                h[i] = head;
                elev[i] = 100.0;
                Kx[i] = Ky[i] = K;
                DX[i] = DY[i] = size;
                S[i] = por;
            }
        // Runs only after every vector has its final size, because a later resize could move the
        // storage that these data() pointers refer to.
        v.num_cells = n;
        v.rows = rows;
        v.cols = cols;
        v.mask = mask;
        v.above = above.data();
        v.below = below.data();
        v.left = left.data();
        v.right = right.data();
        v.gwbound = code.data();
        v.elevgw = h.data();
        v.bottom_elev = bottom.data();
        v.elev = elev.data();
        v.Kx = Kx.data();
        v.Ky = Ky.data();
        v.DELX = DX.data();
        v.DELY = DY.data();
        v.STOR = S.data();
        v.TXX = TXX.data();
        v.TYY = TYY.data();
        v.gwh = gwh.data();
        v.B = B.data();
        v.D = D.data();
        v.E = E.data();
        v.F = F.data();
        v.H = H.data();
        v.Q = Q.data();
        v.b = b.data();
        v.lines = &lines;
        v.d = d.data();
        v.h_start = h0.data();
        v.h_prev = hp.data();
        v.source = source.data();
        v.qrecharge = recharge.data();
        v.qwell = qwell.data();
        v.qwell_static = qstatic.data();
        v.bottomfav = bottomfav.data();
        v.gw_unsat_exchange = unsat.data();
        v.exfiltrate = exfil.data();
        v.river_source = river.data();
        v.lake_source = lake.data();
        v.vol_tile_grid = tile.data();
        v.gw_flux = flux.data();
        // One-hour step, in seconds.
        v.dt = 3600.0;
        v.gridsize = size;
    }
    // A copy's view would still point into the original's vectors.
    gw_grid(const gw_grid&) = delete;
    gw_grid& operator=(const gw_grid&) = delete;

    // Never 0 on this grid, because every cell is active.
    int cell(int r, int cc) const { return mask[r][cc]; }
    // Codes every border cell `c`.
    void border(int c_) {
        // Corner cells meet two tests but are coded once; on a grid one row or column wide, every
        // cell is a border cell.
        for (int r = 1; r <= rows; ++r)
            for (int cc = 1; cc <= cols; ++cc)
                if (r == 1 || r == rows || cc == 1 || cc == cols) code[cell(r, cc)] = c_;
    }
};

} // namespace gw_test
