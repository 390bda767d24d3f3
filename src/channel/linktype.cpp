/*
 * Answers questions about a link's type word by testing its bits. Each single-bit test masks one
 * bit, and the combined tests are built from those. The flooded, overbank and backwater bits count
 * only on stream words, so on a lake or structure word they read as unset. The two setters change
 * only the flooded bit, in place.
 */
#include "channel/linktype.h"

bool is_subsurface(int32_t w) { return (w & LTYPE_SUBSURFACE) != 0; }
bool is_erodible(int32_t w) { return (w & LTYPE_ERODIBLE) != 0; }
bool is_trapezoid(int32_t w) { return (w & LTYPE_TRAPEZOID) != 0; }
bool is_breakpoint(int32_t w) { return (w & LTYPE_BREAKPOINT) != 0; }
bool is_double_trap(int32_t w) { return (w & LTYPE_DOUBLE_TRAP) != 0; }
bool is_lake(int32_t w) { return (w & LTYPE_LAKE) != 0; }
bool is_structure(int32_t w) { return (w & LTYPE_STRUCTURE) != 0; }

// A word with several section bits set still counts once. For example, word 6 (trapezoid plus
// erodible) is a stream, and so is word 18 (compound trapezoid plus erodible), but only word 6
// passes is_erodible_stream.
bool is_stream(int32_t w) { return is_trapezoid(w) || is_breakpoint(w) || is_double_trap(w); }
bool is_lake_or_structure(int32_t w) { return is_lake(w) || is_structure(w); }

bool is_erodible_stream(int32_t w) {
    return (is_trapezoid(w) || is_breakpoint(w)) && is_erodible(w);
}
bool is_erodible_trapezoid(int32_t w) { return is_trapezoid(w) && is_erodible(w); }
bool is_erodible_breakpoint(int32_t w) { return is_breakpoint(w) && is_erodible(w); }
bool is_subsurface_stream(int32_t w) {
    return (is_trapezoid(w) || is_breakpoint(w)) && is_subsurface(w);
}

// The flooded, overbank and backwater bits mean something on stream links only.
bool is_flooded_stream(int32_t w) { return is_stream(w) && (w & LTYPE_FLOODED) != 0; }
bool is_overbank(int32_t w) { return is_stream(w) && (w & LTYPE_OVERBANK) != 0; }
bool is_backwater(int32_t w) { return is_stream(w) && (w & LTYPE_BACKWATER) != 0; }

bool is_lake_or_flooded(int32_t w) { return is_lake(w) || is_flooded_stream(w); }
// Word 132 (trapezoid plus flooded) is true here. Word 128 on its own is not a stream, so it is
// false here and true in the negation below.
bool is_structure_lake_or_flooded(int32_t w) {
    return is_structure(w) || is_lake(w) || is_flooded_stream(w);
}
bool is_not_structure_lake_or_flooded(int32_t w) { return !is_structure_lake_or_flooded(w); }

// The setter does not check for a stream, and the flooded bit on a lake word has no effect on
// is_flooded_stream.
void set_flooded_flag(int32_t* w) { *w |= LTYPE_FLOODED; }
void clear_flooded_flag(int32_t* w) { *w &= ~LTYPE_FLOODED; }
