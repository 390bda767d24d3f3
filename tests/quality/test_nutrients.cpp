// The nutrient holders: display names, the pairing of soil pools with overland species, the
// ammonia and nutrient totals, the soil-surface interaction and the reaction summary lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "con_fixture.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "test_util.h"
#include "run/run_record.h"

#include <omp.h>

namespace {

TEST(NutrientNames, SpeciesQuantitiesAndPools) {
    struct name_case {
        int type, soil;
        const char* expected; // null: the buffer stays as it was
    };
    const name_case cases[] = {
        {0, 0, "Nitrite (NO2-)"},
        {5, 0, "Dissolved Phosphorous (Dissolved P)"},
        {7, 0, "Carbonaceous Biochemical Oxygen Demand"},
        {10, 0, "Dissolved Org. Carbon, Fraction Org. C."},
        {11, 0, "Dispersion coefficient"},
        {12, 0, nullptr},
        {-1, 0, nullptr},
        {0, 1, "Organic Active Carbon"},
        {8, 1, "Mineral Solution Phosphorus"},
        {12, 1, "Organic Stable Phosphorus"},
        {13, 1, nullptr},
    };
    for (const name_case& c : cases) {
        // The buffer is pre-filled so a call that writes nothing can be told apart; 40 bytes
        // exactly hold the longest expected name ("Dissolved Org. Carbon, Fraction Org. C.", 39
        // characters) plus its terminator.
        char buf[40] = "untouched";
        ntr_PrintName(buf, c.type, c.soil);
        EXPECT_STREQ(buf, c.expected ? c.expected : "untouched") << c.type << " " << c.soil;
    }
}

// f is the offset of the first nutrient slot. An index is mapped only when the holder is active
// and it lies in [f, f+12]; every other index comes back unchanged. For example, to_soil maps
// nitrate at f+1 = 5 to pool 3, so the result is f+3 = 7.
TEST(NutrientIndexMapping, EdgeCases) {
    const int f = 4;
    struct map_case {
        int index;
        bool to_soil, active;
        int expected;
    };
    const map_case cases[] = {
        {f + 2, true, true, f + 2},   // ammonium to its pool
        {f + 1, true, true, f + 3},   // nitrate to pool 3
        {f, true, true, -1},          // nitrite has no pool
        {f + 10, false, true, f + 4}, // organic active phosphorus to organic phosphorus
        {f + 13, true, true, f + 13}, // beyond the nutrient slots
        {f + 13, false, true, f + 13}, {f - 1, true, true, f - 1},  // not a nutrient
        {f - 3, false, true, f - 3},   {f + 2, true, false, f + 2}, // inactive: unchanged
        {f, true, false, f},           {f + 10, false, false, f + 10},
    };
    for (const map_case& c : cases)
        EXPECT_EQ(ntr_GetIndexForOtherArray(f, c.index, c.to_soil, c.active), c.expected)
            << c.index << " " << c.to_soil << " " << c.active;
}

// Each overland species that has a soil pool must map back to itself through the other table, and
// the reverse must also hold. Exactly five pairs exist.
TEST(NutrientIndexMapping, TablesInverseOnTheFivePairs) {
    int pairs = 0;
    for (int k = 0; k < kNumKvlPools; ++k) {
        const int pool = KVL_SOILS_INDEX_FOR_OV[k];
        if (pool == -1) continue;
        ++pairs;
        EXPECT_EQ(KVL_OV_INDEX_FOR_SOILS[pool], k);
    }
    EXPECT_EQ(pairs, 5);
    for (int p = 0; p < kNumKvlPools; ++p)
        if (KVL_OV_INDEX_FOR_SOILS[p] != -1) {
            EXPECT_EQ(KVL_SOILS_INDEX_FOR_OV[KVL_OV_INDEX_FOR_SOILS[p]], p);
        }
    const double values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // With offset 1, index 1 is nitrite, which has no pool, so the lookup yields 0.0 instead of
    // reading the array.
    EXPECT_EQ(ntr_GetValFromOtherArray(values, 1, 1, true, true), 0.0); // nitrite
    // Index 2 is nitrate, which maps to pool 3, so the value is read at offset + 3 = 4.
    EXPECT_EQ(ntr_GetValFromOtherArray(values, 1, 2, true, true), 4.0); // nitrate -> pool 3
}

// An overland holder of n cells at 20 C and pH 7.2, each cell of `depth` m on 10 m cells.
struct ov_holder {
    std::vector<double> h;
    nutr_ov ov;
    // The depths are 1-based, with slot 0 unused, hence n + 1 entries.
    ov_holder(int n, double depth) : h(static_cast<size_t>(n) + 1, depth) {
        // Pending output is flushed first so only Malloc's own message is captured.
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        ov.Malloc(n, h.data(), 10.0, 20.0, nullptr);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "Allocating memory for overland KVL...Done\n");
        // pH 7.2 sets h_ion = 10^-7.2, as the totals test checks.
        ov.Init(1, nullptr, 10.0, nullptr, 7.2);
    }
};

TEST(NutrientTotals, OverlandAmmoniaAndSums) {
    // A depth of 0.1 m on 10 m × 10 m cells gives 10 m3 per cell.
    ov_holder t(4, 0.1); // 10 m3 per cell
    nutr_ov& ov = t.ov;
    EXPECT_DOUBLE_EQ(ov.h_ion, std::pow(10.0, -7.2));
    // The ammonia dissociation constant is taken at 293.15 K, which is 20 C.
    EXPECT_DOUBLE_EQ(ov.ka_nh3, std::pow(10.0, -(0.09018 + 2729.92 / 293.15)));
    const double V = 10.0;
    // cell 1 well above the thresholds, cell 2 at 5e-8 mol/m3, cell 3 dry, cell 4 no ammonium
    ov.species[KVL_NH4].mass[1] = 1.0;
    // 5e-8 mol/m3 × 18.039 g/mol × 10 m3 is the ammonium mass at that concentration. It sits on
    // the overland threshold, so it yields no ammonia.
    ov.species[KVL_NH4].mass[2] = 5e-8 * 18.039 * V;
    ov.species[KVL_NH4].mass[3] = 1.0;
    // The holder keeps the depth array, so drying cell 3 after Init takes effect at compute time.
    t.h[3] = 0.0;
    for (int c = 1; c <= 4; ++c) {
        ov.species[KVL_NO2].mass[c] = 0.1;
        ov.species[KVL_NO3].mass[c] = 0.2;
        ov.species[KVL_ON].mass[c] = 0.3;
        ov.species[KVL_OP].mass[c] = c == 4 ? 0.0 : 0.4;
        ov.species[KVL_DP].mass[c] = c == 4 ? 0.0 : 0.5;
    }
    ov.compute_nh3();
    // The ammonia is NH4 mass × (17.031 / 18.039) × ka_nh3 / h_ion. Here that is 1.0 × 0.944 ×
    // 6.27e-3 ≈ 5.92e-3.
    EXPECT_NEAR(ov.nh3[1], 5.9222e-3, 1e-7);
    EXPECT_EQ(ov.nh3[2], 0.0);
    EXPECT_EQ(ov.nh3[3], 0.0);
    EXPECT_EQ(ov.nh3[4], 0.0);
    const double* n = ov.compute_total_n();
    const double* p = ov.compute_total_p();
    EXPECT_DOUBLE_EQ(n[1], 0.1 + 0.2 + 1.0 + 0.3 + ov.nh3[1]);
    // Cell 3 is dry, so its total nitrogen has no ammonia term.
    EXPECT_DOUBLE_EQ(n[3], 0.1 + 0.2 + 1.0 + 0.3);
    // Total phosphorus is organic plus dissolved: 0.4 + 0.5.
    EXPECT_DOUBLE_EQ(p[1], 0.9);
    EXPECT_EQ(p[4], 0.0);
}

TEST(NutrientTotals, VolumeThresholdIsOneTenThousandthCubicMetre) {
    ov_holder t(2, 0.0);
    const double area = 100.0;
    // Over 100 m2, these depths give water volumes just under and just over 1e-4 m3.
    t.h[1] = 0.99e-4 / area;
    t.h[2] = 1.01e-4 / area;
    for (int c = 1; c <= 2; ++c)
        t.ov.species[KVL_NH4].mass[c] = 1e-3;
    t.ov.compute_nh3();
    EXPECT_EQ(t.ov.nh3[1], 0.0);
    EXPECT_GT(t.ov.nh3[2], 0.0);
}

TEST(NutrientTotals, StreamThresholdAndLakeArraysApart) {
    // one link of two nodes, node_dim 3
    const int links = 1, maxnodes = 2;
    fixed_array_2d<double> area;
    area.alloc(maxnodes, links, "area");
    area[1][1] = area[2][1] = 5.0;
    // An area of 5 m2 times a node length of 2 m gives 10 m3 per node.
    double dx[2] = {0.0, 2.0}; // 10 m3 per node
    int ltype[2] = {0, 1};
    int nx[2] = {0, 2};
    nutr_st st;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    st.Malloc(links, maxnodes, area.get(), dx, 20.0, ltype, nullptr, nullptr, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Allocating memory for KVL Streams...Done\n");
    st.Init(links + 1, maxnodes + 1, nx, ltype, 1, 7.2, nullptr, nullptr);
    const double V = 10.0, c = 5e-8;
    // Species mass is flat over link × 3 + node, so link 1, node 1 is at index 4.
    st.species[KVL_NH4].mass[1 + 3] = c * 18.039 * V; // node 1
    st.species[KVL_ON].mass[2 + 3] = 2.0;             // node 2
    st.compute_nh3();
    // Unlike the overland cell, a stream node at 5e-8 mol/m3 already gets ammonia, following the
    // same formula.
    EXPECT_NEAR(st.nh3.data()[1][1], 17.031 * st.ka_nh3 * c / st.h_ion * V, 1e-15);
    EXPECT_EQ(st.nh3.data()[2][1], 0.0);
    // Node 2 has organic nitrogen only, so its Kjeldahl total is 2.0.
    double** kn = st.compute_total_kn();
    EXPECT_DOUBLE_EQ(kn[2][1], 2.0);
    EXPECT_DOUBLE_EQ(st.compute_total_n()[1][1], st.species[KVL_NH4].mass[4] + st.nh3.data()[1][1]);

    // Lake 2 holds 0.5e-4 m3, which is below the volume threshold.
    std::vector<double> volume = {0.0, 10.0, 0.5e-4};
    nutr_lk lk;
    ::testing::internal::CaptureStdout();
    lk.malloc(2, volume.data(), 20.0, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Allocating memory for KVL Lakes...Done\n");
    lk.init(nullptr, 1, nullptr, 7.2, 1, ltype, nullptr);
    for (int l = 1; l <= 2; ++l) {
        lk.species[KVL_NH4].mass[l] = 1.0;
        lk.species[KVL_NO3].mass[l] = 3.0;
    }
    lk.compute_nh3();
    EXPECT_NEAR(lk.nh3[1], 5.9222e-3, 1e-7);
    EXPECT_EQ(lk.nh3[2], 0.0); // too little water
    const double* ln = lk.compute_total_n();
    EXPECT_DOUBLE_EQ(ln[1], 4.0 + lk.nh3[1]);
    // total_kn stays zero until compute_total_kn runs. The two totals are separate arrays.
    EXPECT_EQ(lk.total_kn[1], 0.0); // untouched by the nitrogen total
    const double* lkn = lk.compute_total_kn();
    EXPECT_DOUBLE_EQ(lkn[1], 1.0 + lk.nh3[1]);
    // Computing the Kjeldahl total leaves the nitrogen total as it was.
    EXPECT_DOUBLE_EQ(ln[1], 4.0 + lk.nh3[1]);
    EXPECT_NE(lk.total_n.data(), lk.total_kn.data());
}

// The soil-surface exchange of a holder over cells x 2 layers: pools given per cell, the two
// exchange records read back.
struct interaction {
    ov_holder t;
    nutr_soil soil;
    // The records are indexed [1 + species][cell] on the overland side and [1 + pool][cell] on the
    // soil side.
    flex_array_2d<double> ov_ex{0}, soil_ex{0};
    interaction(int cells) : t(cells, 0.0) {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        soil.malloc(cells, 2, 0, nullptr, nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Allocating memory for KVL Soils...Done\n");
        ov_ex.add_arrays(1 + kNumKvlPools, 0.0, cells);
        soil_ex.add_arrays(1 + kNumKvlPools, 0.0, cells);
        // Interact_Soils writes into these two records through the pointers given here.
        t.ov.Init_Soil_Interaction(&soil, ov_ex.data(), soil_ex.data());
    }
};

TEST(NutrientSoilInteraction, NegativePoolPassesIntoBothRecords) {
    interaction x(3);
    x.soil.pool(2)[2][1] = -0.5; // ammonium pool at cell 2
    x.soil.pool(8)[1][1] = 4.0;  // a positive pool moves nothing
    x.t.ov.Interact_Soils(nullptr, nullptr, 1.0, nullptr);
    // The negative ammonium pool enters both records unchanged: at the ammonium row overland and
    // at pool row 3 in the soil record.
    EXPECT_EQ(x.ov_ex.data()[1 + KVL_NH4][2], -0.5);
    EXPECT_EQ(x.soil_ex.data()[1 + 2][2], -0.5);
    // Every other entry of both records must stay zero.
    for (int r = 1; r <= 1 + kNumKvlPools; ++r)
        for (int c = 1; c <= 3; ++c)
            if (!(c == 2 && (r == 1 + KVL_NH4 || r == 3))) {
                EXPECT_EQ(x.ov_ex.data()[r][c], 0.0);
                EXPECT_EQ(x.soil_ex.data()[r][c], 0.0);
            }
}

TEST(NutrientSoilInteraction, SameResultsWithOneAndEightThreads) {
    const int cells = kParallelLight + 37;
    std::vector<double> result[2];
    const int threads[2] = {1, 8};
    for (int run = 0; run < 2; ++run) {
        interaction x(cells);
        for (int c = 1; c <= cells; ++c)
            for (int k : {2, 3, 4, 8, 10})
                x.soil.pool(k)[c][1] = (c % 3 == 0) ? -0.001 * c - k : 1.0;
        const int before = omp_get_max_threads();
        // The previous thread count is restored after the call so later tests run as before.
        omp_set_num_threads(threads[run]);
        x.t.ov.Interact_Soils(nullptr, nullptr, 1.0, nullptr);
        omp_set_num_threads(before);
        for (int r = 1; r <= 1 + kNumKvlPools; ++r)
            for (int c = 1; c <= cells; ++c) {
                result[run].push_back(x.ov_ex.data()[r][c]);
                result[run].push_back(x.soil_ex.data()[r][c]);
            }
    }
    // The comparison is exact, so the per-cell results may not depend on how the cells are split
    // among threads.
    EXPECT_EQ(result[0], result[1]);
}

TEST(NutrientSummary, ReactionTotalsPrintAsZero) {
    run_record v;
    // A fresh nutrient model has no reaction totals, so both lines print 0.0000.
    v.quality->nutr = std::make_unique<nutr_main>();
    korve_test::TempDir dir;
    const std::string file = dir.file("summary");
    FILE* fp = std::fopen(file.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    ntr_print_kinetics_summary(&v, fp);
    std::fclose(fp);
    EXPECT_EQ(korve_test::read_file(file), "KVL dm/dt Summary\n"
                                           "  Total dm/dt in:          0.0000\n"
                                           "  Total dm/dt out:         0.0000\n\n");
    run_record none; // without the nutrient model nothing is written
    fp = std::fopen(file.c_str(), "w");
    ntr_print_kinetics_summary(&none, fp);
    std::fclose(fp);
    EXPECT_EQ(korve_test::read_file(file), "");
}

} // namespace
