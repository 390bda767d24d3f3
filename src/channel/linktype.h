// Link-type word of the channel links: the bits the channel reader composes into one integer
// per link, the predicates that every subsystem asks of a word, and the two setters through
// which the routing scheme marks a stream link as taken over by a channel lake.
#pragma once

#include <cstdint>

// Bits of the link-type word.
enum : int32_t {
    LTYPE_SUBSURFACE = 1,   // exchanges water with the aquifer
    LTYPE_ERODIBLE = 2,     // erodible bed
    LTYPE_TRAPEZOID = 4,    // stream link with trapezoidal sections
    LTYPE_BREAKPOINT = 8,   // stream link with station-elevation sections
    LTYPE_DOUBLE_TRAP = 16, // stream link with compound-trapezoid sections
    LTYPE_LAKE = 32,        // channel lake link
    LTYPE_STRUCTURE = 64,   // hydraulic-structure link
    LTYPE_FLOODED = 128,    // stream link wholly taken over by a channel lake
    LTYPE_OVERBANK = 256,   // channel water above the banks may flow back onto the cells
    LTYPE_BACKWATER = 512,  // the channel level submerges the inflow from the cells
};

// True when bit 1 is set.
bool is_subsurface(int32_t w);
// True when bit 2 is set.
bool is_erodible(int32_t w);
// True when bit 4 is set.
bool is_trapezoid(int32_t w);
// True when bit 8 is set.
bool is_breakpoint(int32_t w);
// True when bit 16 is set.
bool is_double_trap(int32_t w);
// True when bit 32 is set.
bool is_lake(int32_t w);
// True when bit 64 is set.
bool is_structure(int32_t w);
// A stream link: trapezoid, breakpoint or compound trapezoid.
bool is_stream(int32_t w);
// A lake or a structure link.
bool is_lake_or_structure(int32_t w);
// An erodible trapezoid or breakpoint link (never a compound trapezoid).
bool is_erodible_stream(int32_t w);
// An erodible trapezoid link.
bool is_erodible_trapezoid(int32_t w);
// An erodible breakpoint link.
bool is_erodible_breakpoint(int32_t w);
// A trapezoid or breakpoint link that exchanges with the aquifer (never a compound trapezoid).
bool is_subsurface_stream(int32_t w);
// A stream link taken over by a channel lake.
bool is_flooded_stream(int32_t w);
// A stream link whose water may flow back over its banks.
bool is_overbank(int32_t w);
// A stream link whose level submerges the inflow from the cells.
bool is_backwater(int32_t w);
// A lake link or a flooded stream link.
bool is_lake_or_flooded(int32_t w);
// A structure, lake or flooded stream link: one the routing scheme does not route node by node.
bool is_structure_lake_or_flooded(int32_t w);
// A link the routing scheme routes node by node.
bool is_not_structure_lake_or_flooded(int32_t w);

// Sets the flooded bit of the word; the other bits stay.
void set_flooded_flag(int32_t* w);
// Clears the flooded bit of the word; the other bits stay.
void clear_flooded_flag(int32_t* w);
