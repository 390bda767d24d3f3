/*
 * Exercises the flex_array_1d, flex_array_2d and flex_array_3d containers: indexing from 1 with an
 * extra slot 0, a separate dummy cell that absorbs out-of-range accesses and sets bad_range,
 * growth that keeps existing contents, rows and slabs adopted from the caller, and the bookkeeping
 * check that refuses growth when it fails. Text the arrays print is caught through printed_by, or
 * by capturing stdout around a scope. In both cases the array is destroyed before the capture
 * ends, so the bad-range report its destructor prints is included. Handle is an element type that
 * owns memory and counts its live instances, so tests can see every element being built and
 * destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/errors.h"
#include "framework/flex_array.h"

namespace {

// Runs f between gtest's internal stdout capture calls and returns what it printed. Arrays built
// inside f are destroyed before f returns, so text their destructors print is part of the result.
// Only one capture may be active at a time, so f must not start its own.
std::string printed_by(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// True when `p` lies inside the block [first, first + count).
template <typename T> bool inside(const T* p, const T* first, int count) {
    // Half-open: first + count itself is outside, so with count 4 the slots 0..3 are inside and
    // slot 4 is not.
    return p >= first && p < first + count;
}

// Behaves like the file wrapper: owns a resource, cannot be copied, and assignment from a
// non-const source hands the resource over and leaves the source empty.
struct Handle {
    // Constructions minus destructions over all Handles; being static it carries over between
    // tests, so each test that reads it resets it first.
    static int live;
    int* res = nullptr;
    Handle() { ++live; }
    ~Handle() {
        delete res;
        --live;
    }
    Handle(const Handle&) = delete;
    // Takes a non-const reference, so assignment moves the resource and nulls the source. Without
    // the self-check, a = a would delete res and then adopt the dangling pointer.
    Handle& operator=(Handle& other) {
        if (this != &other) {
            delete res;
            res = other.res;
            other.res = nullptr;
        }
        return *this;
    }
};
int Handle::live = 0;

// --- 1-D -------------------------------------------------------------------------------

TEST(FlexArray1d, CellsSlotZeroAndBadRangeReportedOnceAtDestruction) {
    // A 3-cell array has slots 0..3, so the loop below writes four slots and none of them is out
    // of range.
    std::string out = printed_by([] {
        flex_array_1d<double> a(3);
        a.set_name("OV_MASS_INIT");
        EXPECT_EQ(a.get_num_cells(), 3);
        for (int i = 0; i <= 3; ++i)
            a[i] = 10.0 + i;
        EXPECT_FALSE(a.bad_range);
        // The conversion yields the slot block itself with slot 0 first, which is why slots[3] is
        // cell 3.
        const double* slots = a;
        EXPECT_EQ(slots[3], 13.0);
        // Just past the end, below slot 0, and far beyond: each must yield a reference outside
        // slots 0..3.
        for (int bad : {4, -1, 1000000}) {
            double& r = a[bad];
            EXPECT_FALSE(inside(&r, slots, 4)) << bad;
            r = 99.0; // lands in the array's dummy, not in a neighbour's memory
        }
        // Three bad accesses set one flag, so the destructor prints a single line, as the check
        // after the lambda shows.
        EXPECT_TRUE(a.bad_range);
        // The writes to the dummy left slot 3 untouched.
        EXPECT_EQ(a[3], 13.0);
    });
    EXPECT_EQ(out, "Error: bad range addressed in array OV_MASS_INIT\n");

    // A clean array says nothing when it goes.
    out = printed_by([] {
        flex_array_1d<int> b(2);
        // Index 2 equals the cell count and is the last valid cell, so nothing is reported.
        b[2] = 1;
    });
    EXPECT_EQ(out, "");
}

// With start_at_zero set, index i lands in slot i + 1: -1 reaches slot 0, 2 reaches slot 3, and 3
// would be slot 4, past a 3-cell block. The captured text is discarded because the destructor
// reports that bad range.
TEST(FlexArray1d, StartAtZeroShiftsIndices) {
    testing::internal::CaptureStdout();
    {
        flex_array_1d<int> a(3);
        a.set_start_at_zero(true);
        a[-1] = 100; // slot 0
        a[0] = 1;
        a[2] = 3;
        EXPECT_FALSE(a.bad_range);
        EXPECT_EQ(a.data()[0], 100);
        EXPECT_EQ(a.data()[1], 1);
        EXPECT_EQ(a.data()[3], 3);
        a[3] = 4;
        EXPECT_TRUE(a.bad_range);
    }
    testing::internal::GetCapturedStdout();
}

TEST(FlexArray1d, ArrayWithoutCellsHasNoSlotAtAll) {
    std::string out = printed_by([] {
        flex_array_1d<double> a;
        a.set_name("empty");
        // With no cells there is no slot block at all, so even index 0 goes to the dummy.
        EXPECT_EQ(static_cast<double*>(a), nullptr);
        a[0] = 1.0;
        EXPECT_TRUE(a.bad_range);
    });
    EXPECT_EQ(out, "Error: bad range addressed in array empty\n");
}

TEST(FlexArray1d, GrowthKeepsCellsAndFillsNewOnes) {
    flex_array_1d<double> a(3);
    for (int i = 0; i <= 3; ++i)
        a[i] = i + 0.5;
    // Appends two cells after the current three, so cells 4 and 5 take 7.0 while slots 0..3 keep
    // their values.
    a.add_cells(2, 7.0);
    ASSERT_EQ(a.get_num_cells(), 5);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(a[i], i + 0.5);
    EXPECT_EQ(a[4], 7.0);
    EXPECT_EQ(a[5], 7.0);
    EXPECT_FALSE(a.bad_range);

    flex_array_1d<int> b;
    // Growth starts from an empty array here. The next call appends cells 2 and 3, both -4, after
    // the cell this call made.
    b.add_cells(1);
    b.add_cells(2, -4);
    ASSERT_EQ(b.get_num_cells(), 3);
    EXPECT_EQ(b[2], -4);
    EXPECT_EQ(b[3], -4);

    // Elements that manage memory of their own move with the growth.
    flex_array_1d<std::string> s(1);
    // A 100-character string holds heap memory of its own; the check below shows that growth
    // carries it over intact.
    s[1] = std::string(100, 'x');
    s.add_cells(3, std::string("y"));
    EXPECT_EQ(s[1], std::string(100, 'x'));
    EXPECT_EQ(s[4], "y");
}

TEST(FlexArray1d, AddValueFillsCellsInTurnWithoutGrowing) {
    flex_array_1d<double> a;
    a.add_cells(2);
    // add_value writes cell fill_count + 1 and then raises fill_count. It never adds cells, so
    // they must exist beforehand, as add_cells(2) provides.
    a.add_value(1.5);
    a.add_value(2.5);
    EXPECT_EQ(a.fill_count, 2);
    EXPECT_EQ(a.get_num_cells(), 2);
    EXPECT_EQ(a[1], 1.5);
    EXPECT_EQ(a[2], 2.5);
    // Captured because the full array's destructor reports the refused add_value as a bad range.
    testing::internal::CaptureStdout();
    {
        flex_array_1d<double> full(1);
        full.add_value(1.0);
        full.add_value(2.0); // no room: recorded as a bad range, nothing written
        EXPECT_EQ(full.fill_count, 1);
        EXPECT_TRUE(full.bad_range);
        EXPECT_EQ(full[1], 1.0);
    }
    testing::internal::GetCapturedStdout();
}

TEST(FlexArray1d, AssignmentCopiesTheCommonCells) {
    flex_array_1d<double> five(5);
    flex_array_1d<double> three(3);
    five.set_name("five");
    three.set_name("three");
    for (int i = 0; i <= 5; ++i)
        five[i] = 10 + i;
    for (int i = 0; i <= 3; ++i)
        three[i] = 20 + i;

    // Only cells 1..3, the cells both arrays have, are copied; the target keeps its own count, its
    // name and its slot 0.
    three = five;
    EXPECT_EQ(three.get_num_cells(), 3);
    EXPECT_EQ(three[0], 20); // slot 0 is not copied
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(three[i], 10 + i);
    EXPECT_STREQ(three.array_name, "three");

    for (int i = 1; i <= 3; ++i)
        three[i] = 30 + i;
    // Copying the other way covers cells 1..3 of five and leaves its cells 4 and 5 at 14 and 15.
    five = three;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(five[i], 30 + i);
    EXPECT_EQ(five[4], 14);
    EXPECT_EQ(five[5], 15);
    EXPECT_EQ(five.get_num_cells(), 5);
}

TEST(FlexArray1d, ClassElementsAreMadeHandedOverAndDestroyed) {
    // Reset because live is shared with the other Handle test.
    Handle::live = 0;
    {
        flex_array_1d<Handle> files(2);
        EXPECT_EQ(Handle::live, 3 + 1); // slots 0..2 and the dummy
        files[1].res = new int(11);
        files[2].res = new int(22);
        // Growth to 4 cells adds two Handles, 6 counting slot 0 and the dummy. The checks below
        // show that the old resources survive growth even though Handle cannot be copied, and that
        // the new cells start empty.
        files.add_cells(2);
        EXPECT_EQ(Handle::live, 5 + 1);
        ASSERT_NE(files[1].res, nullptr);
        EXPECT_EQ(*files[1].res, 11);
        EXPECT_EQ(*files[2].res, 22);
        EXPECT_EQ(files[3].res, nullptr);

        flex_array_1d<Handle> other(1);
        other = files; // hands cell 1 over
        ASSERT_NE(other[1].res, nullptr);
        EXPECT_EQ(*other[1].res, 11);
        // Assignment takes the resource from the source cell, so files[1] is left empty; cell 2 of
        // files lies beyond other's one cell and keeps its resource.
        EXPECT_EQ(files[1].res, nullptr);
    }
    // Zero after the scope means every Handle, the dummies included, was destroyed.
    EXPECT_EQ(Handle::live, 0);
}

TEST(FlexArray1d, BoolArraysReleaseTheirMemory) {
    // Run under the leak checker of the sanitizer build.
    flex_array_1d<bool> flags;
    // Four true cells, then two more with no fill value; flags[6] reads false, so those cells
    // start false.
    flags.add_cells(4, true);
    flags.add_cells(2);
    EXPECT_TRUE(flags[4]);
    EXPECT_FALSE(flags[6]);
}

TEST(FlexArray1d, OverwrittenBookkeepingStopsGrowth) {
    flex_array_1d<double> a(2);
    a.set_name("totals");
    a[1] = 5.0;
    // Kept to show that the refused growth leaves the block where it was.
    double* real = a.data();
    // the slot block is private: the count beside it is what a stray write can reach
    a.cell_count = 7;
    // With cell_count no longer matching the block, add_cells prints the bad-pointer message and
    // does nothing else: the data pointer and the altered count both stay as they were.
    std::string out = printed_by([&] { a.add_cells(3); });
    EXPECT_EQ(out, "\n\nError!! Bad pointers found in array totals.\n\n");
    EXPECT_EQ(a.data(), real);
    EXPECT_EQ(a.get_num_cells(), 7);
    // Once the count is restored the check passes again, and growth works and keeps cell 1.
    a.cell_count = 2;
    EXPECT_TRUE(a.check_pointers());
    a.add_cells(1);
    EXPECT_EQ(a.get_num_cells(), 3);
    EXPECT_EQ(a[1], 5.0);
}

TEST(FlexArray1d, NameIsCutTo49Characters) {
    flex_array_1d<int> a;
    // An 80-character name is cut to its first 49 characters.
    a.set_name(std::string(80, 'n').c_str());
    EXPECT_EQ(std::string(a.array_name), std::string(49, 'n'));
}

// --- 2-D -------------------------------------------------------------------------------

TEST(FlexArray2d, FilledRowsAndRowAccess) {
    // Row length 0 at construction; the filled growth sets it to 4 because no length was set yet.
    flex_array_2d<double> a(0);
    a.add_arrays(2, 1.5, 4);
    ASSERT_EQ(a.row_count, 2);
    EXPECT_EQ(a.row_length, 4);
    for (int r = 1; r <= 2; ++r)
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(a[r][j], 1.5);
    // Indices outside 1..row_count give a null row rather than a dummy.
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(a[3], nullptr);
    double** table = a;
    EXPECT_EQ(table[2], a[2]);

    // Old rows stay where they are when the table grows.
    double* row1 = a[1];
    // Plain growth adds three rows of length 4. Row 1 keeps its address, so pointers into old rows
    // stay usable.
    a.add_arrays(3, 4);
    EXPECT_EQ(a.row_count, 5);
    EXPECT_EQ(a[1], row1);
    EXPECT_EQ(a[1][4], 1.5);
}

TEST(FlexArray2d, RowCountRules) {
    flex_array_2d<int> a(3);
    a.add_arrays(0, 9, -1); // a filled growth always appends a row
    // The -1 length keeps the length of 3 given at construction.
    ASSERT_EQ(a.row_count, 1);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(a[1][j], 9);
    a.add_arrays(-3, 5); // a plain growth by a negative count appends none
    EXPECT_EQ(a.row_count, 1);
    // The 5 passed above did not replace the existing length.
    EXPECT_EQ(a.row_length, 3);

    // Without a row length, a plain growth with m = 0 still makes rows of one value.
    flex_array_2d<double> b;
    // b has no row length, and m = 0 gives rows of one value, so b[2][1] is the only cell of row
    // 2.
    b.add_arrays(2, 0);
    EXPECT_EQ(b.row_length, 1);
    b[2][1] = 4.0;

    // A filled growth never fills past the row length.
    flex_array_2d<double> c(2);
    // The requested 6 does not replace the existing length 2, so the row is filled over cells 1
    // and 2 only.
    c.add_arrays(1, 3.0, 6);
    EXPECT_EQ(c.row_length, 2);
    EXPECT_EQ(c[1][2], 3.0);
}

TEST(FlexArray2d, MakeAtLeastSizeWidensAndLengthens) {
    flex_array_2d<double> a(4);
    a.add_arrays(2, 4);
    for (int r = 1; r <= 2; ++r)
        for (int j = 1; j <= 4; ++j)
            a[r][j] = 10 * r + j;
    // Asking for 3 rows of 5 widens rows 1 and 2 by one cell and appends row 3. Every new cell
    // takes -1.0, and old cells keep their values.
    a.make_atleast_size(3, 5, -1.0);
    ASSERT_EQ(a.row_count, 3);
    ASSERT_EQ(a.row_length, 5);
    for (int r = 1; r <= 2; ++r) {
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(a[r][j], 10 * r + j);
        EXPECT_EQ(a[r][5], -1.0);
    }
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(a[3][j], -1.0);

    // Never shrinks.
    a.make_atleast_size(1, 2, 0.0);
    EXPECT_EQ(a.row_count, 3);
    EXPECT_EQ(a.row_length, 5);
    // No cell was added, so the 0.0 fill was not applied anywhere either.
    EXPECT_EQ(a[2][5], -1.0);
}

TEST(FlexArray2d, MakeAtLeastSizeOnEmptyArrayFillsWithTheValue) {
    struct Case {
        int length_at_construction;
    };
    // Lengths 0 and 4 at construction. With no rows yet, the requested length 5 is used and every
    // cell, including those within the first 4, takes 2.5.
    for (Case c : {Case{0}, Case{4}}) {
        flex_array_2d<double> a(c.length_at_construction);
        a.make_atleast_size(3, 5, 2.5);
        ASSERT_EQ(a.row_count, 3);
        ASSERT_EQ(a.row_length, 5);
        for (int r = 1; r <= 3; ++r)
            for (int j = 1; j <= 5; ++j)
                EXPECT_EQ(a[r][j], 2.5) << r << "," << j;
    }
}

TEST(FlexArray2d, AdoptedRowsStayWithTheirOwner) {
    double own_row1[4] = {0, 1, 2, 3};
    double* heap_row = new double[4]{0, 4, 5, 6};
    double* table[3] = {nullptr, own_row1, heap_row};
    {
        flex_array_2d<double> a;
        // Adopts table[1] and table[2] as rows of length 3; table[0] is null because rows start at
        // 1.
        a.add_arrays(2, table, 3);
        EXPECT_EQ(a.row_length, 3);
        ASSERT_EQ(a.row_count, 2);
        EXPECT_EQ(a[1], own_row1);
        EXPECT_EQ(a[2][3], 6.0);
        // Adds row 3, which the array allocates itself, beside the two adopted rows.
        a.add_arrays(1, 0.0, -1); // an owned row next to them
        EXPECT_EQ(a.row_count, 3);
    } // would free a stack row or the heap row here if it took them
    // The heap row is still readable after the array is gone, so the caller frees it.
    EXPECT_EQ(heap_row[3], 6.0);
    delete[] heap_row;

    // Widening keeps the handed-in row intact for its owner.
    double* kept = new double[3]{0, 7, 8};
    double* one[2] = {nullptr, kept};
    {
        flex_array_2d<double> b;
        b.add_arrays(1, one, 2);
        // Widening the adopted 2-cell row to 4 cells gives row 1 a new block: cells 1 and 2 are
        // copied, the new cells take 0.5, and kept is left untouched.
        b.make_atleast_size(1, 4, 0.5);
        EXPECT_NE(b[1], kept);
        EXPECT_EQ(b[1][2], 8.0);
        EXPECT_EQ(b[1][4], 0.5);
    }
    EXPECT_EQ(kept[2], 8.0);
    delete[] kept;
}

TEST(FlexArray2d, OverwrittenBookkeepingIsReportedAndLeftAlone) {
    flex_array_2d<int> a(2);
    a.add_arrays(2, 2);
    int* real = a.data()[2];
    int stray[3] = {0, 0, 0};
    // Replacing row 2's pointer makes check_pointers fail. Both growth calls below detect this and
    // change nothing.
    a.data()[2] = stray;
    std::string out = printed_by([&] { a.add_arrays(1, 2); });
    EXPECT_EQ(out, "\n\nError!! Bad pointers found in 2D array.\n\n");
    EXPECT_EQ(a.row_count, 2);
    out = printed_by([&] { a.make_atleast_size(5, 5, 0); });
    EXPECT_EQ(out, "\n\nError!! Bad pointers found in 2D array.\n\n");
    EXPECT_EQ(a.row_count, 2);
    a.data()[2] = real;
    // With the real pointer back in place, the check passes again.
    EXPECT_TRUE(a.check_pointers());
}

TEST(FlexArray2d, ClassRowsAreConstructedAndDestroyed) {
    Handle::live = 0;
    {
        flex_array_2d<Handle> a(2);
        a.add_arrays(2, 2);
        // Two rows of two cells leave six live Handles at this point.
        EXPECT_EQ(Handle::live, 6);
        a[2][1].res = new int(3);
    }
    // The count returns to 0 once the array is gone, even with a resource held in a[2][1].
    EXPECT_EQ(Handle::live, 0);
}

TEST(FlexArray2d, BoolRowsReleaseTheirMemory) {
    flex_array_2d<bool> a(3);
    // The -1 length uses the 3 from construction; the plain growth below adds a row of 3 cells.
    a.add_arrays(2, true, -1);
    a.add_arrays(1, 3);
    EXPECT_TRUE(a[2][3]);
}

// --- 3-D -------------------------------------------------------------------------------

TEST(FlexArray3d, SlabsGrowAndKeepTheirShape) {
    flex_array_3d<double> a;
    a.set_name("soil_mass");
    // The first growth sets the 3 by 4 shape from its arguments and fills slabs 1 and 2 with 1.5.
    a.add_arrays(2, 1.5, 3, 4);
    ASSERT_EQ(a.slab_count, 2);
    EXPECT_EQ(a.slab_rows, 3);
    EXPECT_EQ(a.slab_cols, 4);
    for (int s = 1; s <= 2; ++s)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c)
                EXPECT_EQ(a[s][r][c], 1.5);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(a[3], nullptr);

    double** first = a[1];
    a[1][3][4] = 8.0;
    a.add_arrays(1, 0.0, 5, 6); // the shape is kept once slabs exist
    ASSERT_EQ(a.slab_count, 3);
    EXPECT_EQ(a.slab_rows, 3);
    EXPECT_EQ(a.slab_cols, 4);
    // Slab 1 keeps its address and its contents across growth.
    EXPECT_EQ(a[1], first);
    EXPECT_EQ(a[1][3][4], 8.0);
    EXPECT_EQ(a[3][3][4], 0.0);
    // The conversion gives the slab table, so table[3] is the new slab's row table.
    double*** table = a;
    EXPECT_EQ(table[3], a[3]);
    EXPECT_STREQ(a.array_name, "soil_mass");
}

TEST(FlexArray3d, AdoptedSlabsStayWithTheirOwner) {
    // A 2 by 2 block indexed up to [2][2] and filled with 4.0; the test frees it itself with
    // free_2d.
    double** mine = malloc_2d<double>(2, 2, 4.0);
    double** table[2] = {nullptr, mine};
    {
        flex_array_3d<double> a;
        // Adopts slab 1 and takes the 2 by 2 shape from this call; the next call's -1 sizes keep
        // that shape.
        a.add_arrays(1, table, 2, 2);
        a.add_arrays(1, 1.0, -1, -1);
        ASSERT_EQ(a.slab_count, 2);
        EXPECT_EQ(a[1], mine);
        EXPECT_EQ(a[2][2][2], 1.0);
    }
    // The adopted slab outlives the array and keeps its 4.0.
    EXPECT_EQ(mine[2][2], 4.0);
    free_2d(mine, 2);
}

TEST(FlexArray3d, OverwrittenRowTableIsReported) {
    // The constructor sets the 2 by 2 shape, so add_arrays with -1 sizes uses it.
    flex_array_3d<double> a(2, 2);
    a.add_arrays(2, 0.0, -1, -1);
    double* real = a[2][1];
    double stray[3] = {0, 0, 0};
    // Redirecting one row of slab 2 fails the pointer check, so the growth below prints its
    // message and appends nothing.
    a.data()[2][1] = stray;
    std::string out = printed_by([&] { a.add_arrays(1, 0.0, -1, -1); });
    EXPECT_EQ(out, "\n\nError!!!  Bad pointers found in 3D array.\n\n");
    EXPECT_EQ(a.slab_count, 2);
    a.data()[2][1] = real;
    EXPECT_TRUE(a.check_pointers(false));
}

TEST(FlexArray3d, EmptyArrayReleasesNothingAndSaysNothing) {
    std::string out = printed_by([] {
        // The shape is set but there are no slabs, so a[1] is null. A count of 0 appends nothing
        // here, and destruction prints nothing.
        flex_array_3d<double> a(3, 3);
        EXPECT_EQ(a[1], nullptr);
        a.add_arrays(0, 1.0, -1, -1);
        EXPECT_EQ(a.slab_count, 0);
    });
    EXPECT_EQ(out, "");
}

} // namespace
