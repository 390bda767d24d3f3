// Best-management-practice storage units: the record the BMP reader creates and the run
// state owns (`BMP`). The BMP step fills it; the event start and the end tests read it.
#pragma once

// Created by the BMP reader; its arrays come with the BMP model and its destructor
// releases them.
class BMP_struct {
  public:
    BMP_struct() = default;
    ~BMP_struct() = default;
    BMP_struct(const BMP_struct&) = delete;
    BMP_struct& operator=(const BMP_struct&) = delete;

    // 1 when some BMP released water (above 1e-16 m3) in the current BMP step; cleared at
    // the start of every BMP step
    int released = 0;
};
