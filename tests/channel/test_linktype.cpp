// Link-type predicates: every predicate over a table of words, and the two setters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/linktype.h"

namespace {

struct predicate {
    const char* name;
    bool (*fn)(int32_t);
};

const std::vector<predicate> kPredicates = {
    {"subsurface", is_subsurface},
    {"erodible", is_erodible},
    {"trapezoid", is_trapezoid},
    {"breakpoint", is_breakpoint},
    {"double_trap", is_double_trap},
    {"lake", is_lake},
    {"structure", is_structure},
    {"stream", is_stream},
    {"lake_or_structure", is_lake_or_structure},
    {"erodible_stream", is_erodible_stream},
    {"erodible_trapezoid", is_erodible_trapezoid},
    {"erodible_breakpoint", is_erodible_breakpoint},
    {"subsurface_stream", is_subsurface_stream},
    {"flooded_stream", is_flooded_stream},
    {"overbank", is_overbank},
    {"backwater", is_backwater},
    {"lake_or_flooded", is_lake_or_flooded},
    {"structure_lake_or_flooded", is_structure_lake_or_flooded},
    {"not_structure_lake_or_flooded", is_not_structure_lake_or_flooded},
};

// One row per word: the expected result of each predicate above, as a string of 0/1 in
// the order of kPredicates.
struct word_case {
    int32_t word;
    const char* expect;
};

} // namespace

TEST(LinkType, PredicatesOverWords) {
    const std::vector<word_case> cases = {
        // word 0: nothing holds but the negation
        {0, "0000000000000000001"},
        {4, "0010000100000000001"},          // plain trapezoid
        {7, "1110000101101000001"},          // trapezoid, erodible, subsurface
        {11, "1101000101011000001"},         // breakpoint, erodible, subsurface
        {16 | 1 | 2, "1100100100000000001"}, // compound trapezoid: never erodible/subsurface stream
        {32, "0000010010000000110"},         // lake
        {32 | 128 | 256 | 512, "0000010010000000110"}, // stream-only bits mean nothing on a lake
        {64, "0000001010000000010"},                   // structure
        {4 | 128, "0010000100000100110"}, // flooded stream
        {8 | 256 | 512, "0001000100000011001"},                           // overbank, backwater
    };
    for (const auto& c : cases) {
        std::string got;
        for (const auto& p : kPredicates)
            got += p.fn(c.word) ? '1' : '0';
        EXPECT_EQ(got, c.expect) << "word " << c.word;
    }
}

TEST(LinkType, SettersTouchOnlyTheFloodedBit) {
    int32_t w = 4 | 256;
    set_flooded_flag(&w);
    EXPECT_EQ(w, 4 | 256 | 128);
    EXPECT_TRUE(is_flooded_stream(w));
    set_flooded_flag(&w); // already set: unchanged
    EXPECT_EQ(w, 4 | 256 | 128);
    clear_flooded_flag(&w);
    EXPECT_EQ(w, 4 | 256);
    clear_flooded_flag(&w); // already clear: unchanged
    EXPECT_EQ(w, 4 | 256);
    int32_t all = -1;
    clear_flooded_flag(&all);
    EXPECT_EQ(all, ~int32_t{128});
}
