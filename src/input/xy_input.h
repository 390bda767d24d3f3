// XY boundary input: the object embedded in the option record (`xy_input`) into which
// the XY boundary input cards read their files. Its points, series and interpolation
// come with the XY boundary readers; until then it holds no overland input, and the
// overland operations below, which the overland boundary step calls, do nothing.
#pragma once

class xy_input {
  public:
    xy_input() = default;
    ~xy_input() = default;
    xy_input(const xy_input&) = delete;
    xy_input& operator=(const xy_input&) = delete;

    // True when an overland XY input is active.
    bool do_ov() const { return false; }
    // True when a groundwater XY input is active.
    bool do_gw() const { return false; }
    // Number of points of the cell-form overland file.
    int num_ov() const { return 0; }
    // Cell number of overland point i, 0..num_ov()-1.
    int ov_point_cell(int /*i*/) const { return 0; }
    // Prepares the interpolation of every code-8 overland boundary cell.
    void InitOvInterpBdy(int* /*boundary_type*/, int /*num_cells*/, double* /*cell_x*/,
                         double* /*cell_y*/) {}
    // Sets the depths of the XY cells at time t (Julian days); adds the volumes (m3) by which
    // depths rose to `gained` and fell to `lost`. dx is the cell size, m.
    void put_ovts(double* /*depth*/, double /*dx*/, double& /*gained*/, double& /*lost*/,
                  double /*t*/) {}
    // The same from series of stages (depth = stage - elevation).
    void put_ovtsstage(double* /*depth*/, double* /*elev*/, double /*dx*/, double& /*gained*/,
                       double& /*lost*/, double /*t*/) {}
};
