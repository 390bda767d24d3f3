// XY boundary input: the object embedded in the option record (`xy_input`) into which
// the XY boundary input cards read their files. Its points, series and interpolation
// come with the XY boundary readers.
#pragma once

class xy_input {
  public:
    xy_input() = default;
    ~xy_input() = default;
    xy_input(const xy_input&) = delete;
    xy_input& operator=(const xy_input&) = delete;
};
