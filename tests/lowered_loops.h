// The loop sizes lowered to one element for as long as the object lives, so that every parallel
// loop of a small project opens its thread team (and the summing loops add many blocks, the
// balanced ones handing out one element at a time).
#pragma once

#include "framework/threads.h"

namespace korve_test {

class lowered_loop_sizes {
  public:
    lowered_loop_sizes() {
        loop_sizes s;
        s.light = s.heavy = s.items = s.task = 1;
        s.sum_block = 7;
        threads_set_loop_sizes(s);
    }
    ~lowered_loop_sizes() { threads_set_loop_sizes(loop_sizes{}); }
    lowered_loop_sizes(const lowered_loop_sizes&) = delete;
    lowered_loop_sizes& operator=(const lowered_loop_sizes&) = delete;
};

} // namespace korve_test
