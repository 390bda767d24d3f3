// XY boundary inputs: the readers of the cell-form, coordinate-form, stream hydrograph and keyed
// stream files with their errors; the inverse-distance set-up and its point sort; and the
// setting of depths and heads with their bookings.
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "input/input_fixture.h"
#include "input/options.h"
#include "input/project_support.h"
#include "input/xy_input.h"

namespace {

// Ten dated rows of n values: value of column k at hour h is 10 k + h.
std::string table_rows(int n, const std::string& eol = "\n") {
    // A selectable line end lets the same rows be written with CRLF.
    std::string s;
    for (int h = 0; h < 10; ++h) {
        s += "2000 1 1 " + std::to_string(h) + " 0";
        for (int k = 0; k < n; ++k)
            s += " " + std::to_string(10 * k + h);
        s += eol;
    }
    return s;
}

// A series of the global list with the given entries.
ts_struct* make_series(const std::string& name, std::vector<double> t, std::vector<double> v) {
    ts_struct* ts = tsCreateEmptyTimeSeries();
    ts->name = name;
    ts->count = static_cast<int>(t.size());
    ts->times = std::move(t);
    ts->values = std::move(v);
    return ts;
}
// A one-entry series, which lookups hold at v for any time.
ts_struct* constant(const std::string& name, double v) {
    return make_series(name, {0.0}, {v});
}

class XYInput : public InputTest {
  protected:
    // Returns everything f printed.
    std::string run(const std::function<void()>& f) {
        capture();
        f();
        return captured();
    }
};

TEST_F(XYInput, CellFormFileGivesOneSeriesPerPoint) {
    for (const std::string eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol.size());
        tsDestroyTheList();
        errptr = err_struct();
        const std::string f =
            write("ov.xy", "XY_OV_DEPTH" + eol + "3 points" + eol + "DATE TIME 4 7 9" + eol +
                               table_rows(3, eol) + "END_TS" + eol);
        xy_input xy;
        EXPECT_EQ(run([&] { xy.readovts(f); }), "");
        ASSERT_EQ(errptr.stop, 0);
        ASSERT_EQ(xy.num_ov, 3);
        // The list was emptied first, so the first column's series is at the head of the list.
        ASSERT_EQ(xy.ovts, ts_listhead);
        ts_struct* s = xy.ovts;
        for (int k = 0; k < 3; ++k, s = s->next) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->name, "XY_OV_DEPTH_000" + std::to_string(k));
            EXPECT_EQ(s->count, 10);
            EXPECT_EQ(s->values[9], 10.0 * k + 9);
            EXPECT_EQ(xy.ovpts[k].series, s);
            // Each point keeps the line that named its cell, so a later cell check can point back
            // to it.
            EXPECT_EQ(xy.ovpts[k].line, 3);
        }
        EXPECT_EQ(xy.ovpts[0].cell, 4);
        EXPECT_EQ(xy.ovpts[2].cell, 9);
        EXPECT_TRUE(xy.do_ov());
        EXPECT_FALSE(xy.do_gw());
    }
}

TEST_F(XYInput, CoordinateFormFilesAndASecondFileOfTheSameKind) {
    const std::string a =
        write("a.xy", "XY_GW_HEAD_INTERP\n2\nX 10.5 20\nY 5 -7.25\n" + table_rows(2) + "next\n");
    const std::string b = write("b.xy", "XY_GW_HEAD_INTERP\n1\nX 1\nY 2\n" + table_rows(1));
    xy_input xy;
    run([&] { xy.readgwtsinterp(a); });
    ASSERT_EQ(xy.num_gw_interp, 2);
    EXPECT_EQ(xy.gwInterpSrcPts[0].x, 10.5);
    EXPECT_EQ(xy.gwInterpSrcPts[1].y, -7.25);
    EXPECT_EQ(xy.gwInterpSrcPts[1].series->name, "XY_GW_HEAD_INTERP_0001");
    // Reading a second file of the same kind replaces the points: the count becomes 1 and point 0
    // comes from b. The storage keeps growing, so it reaches 2 + 1 = 3.
    run([&] { xy.readgwtsinterp(b); });
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(xy.num_gw_interp, 1);
    EXPECT_EQ(xy.gwInterpSrcPts[0].x, 1.0);
    EXPECT_EQ(xy.gwts, xy.gwInterpSrcPts[0].series);
    EXPECT_EQ(xy.gwInterpSrcPts.get_num_cells(), 3); // grown by each file
}

// Zero points is only a warning; the stop flag stays 0 and do_ov() is false.
TEST_F(XYInput, NoPointsIsAWarning) {
    const std::string f = write("ov.xy", "XY_OV_DEPTH\n0\nDATE TIME\n");
    xy_input xy;
    EXPECT_EQ(run([&] { xy.readovts(f); }),
              "Warning: No points in overland xy boundary input file.\n");
    EXPECT_EQ(xy.num_ov, 0);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_FALSE(xy.do_ov());
    const std::string s = write("st.xy", "XY_STREAM_HYDROGRAPHS\n0\n");
    EXPECT_EQ(run([&] { xy.readstts(s); }),
              "Warning: No points in the stream xy boundary input file.\n");
}

TEST_F(XYInput, BadFilesStopTheRunNamingFileAndLine) {
    struct bad_case {
        std::string what;
        std::string text; // file text; empty: no file
        std::function<void(xy_input&, const std::string&)> read;
        std::string message; // "%F" stands for the file name
    };
    auto ov = [](xy_input& x, const std::string& f) { x.readovts(f); };
    auto ovi = [](xy_input& x, const std::string& f) { x.readovtsinterp(f); };
    auto gwi = [](xy_input& x, const std::string& f) { x.readgwtsinterp(f); };
    auto st = [](xy_input& x, const std::string& f) { x.readstts(f); };
    auto keyed = [](xy_input& x, const std::string& f) { x.readst_KORVEts(f); };
    // The limit on points per file is 1000000. Counts and values are checked as numbers: a
    // negative count, a word, inf and 1e999 are each refused with the file and line. The cell-form
    // headers are case-sensitive, while the stream hydrograph header in the next test is read in
    // lower case.
    const std::string head3 = "XY_OV_DEPTH\n3\n";
    const std::vector<bad_case> cases = {
        {"missing file", "", ov,
         "Error: unable to open overland xy boundary input file.\n       (file %F)\n"},
        {"interpolation file given to the cell form", "XY_OV_DEPTH_INTERP\n1\n", ov,
         "Error: file used for overland xy boundary input file is not of appropriate type. "
         "File header does not match XY_OV_DEPTH.\n       (file %F, line 1)\n"},
        {"cell-form file given to the coordinate form", "XY_GW_HEAD\n1\n", gwi,
         "File header does not match XY_GW_HEAD_INTERP.\n       (file %F, line 1)\n"},
        {"keyword in lower case", "xy_ov_depth\n1\n", ov, "does not match XY_OV_DEPTH."},
        {"two cells for three points", head3 + "DATE TIME 1 2\n", ov,
         "Error: line 3 of xy boundary input file %F does not hold two labels and then 3 cell "
         "numbers.\n       (file %F, line 3)\n"},
        {"four cells for three points", head3 + "DATE TIME 1 2 3 4\n", ov, "line 3 of"},
        {"a cell that is not a number", head3 + "DATE TIME 1 2 x\n", ov, "line 3 of"},
        {"no line 3", head3, ov, "(file %F, line 3)"},
        {"more points than a file may hold", "XY_OV_DEPTH\n2147483647\nDATE TIME 1\n", ov,
         "Error: xy boundary input file %F gives 2147483647 points, more than the 1000000 a file "
         "may hold.\n       (file %F, line 2)\n"},
        {"a negative count", "XY_OV_DEPTH\n-2\nDATE TIME 1\n", ov,
         "Error: file %F, line 2: the point count -2 is outside 0..2147483647\n"},
        {"a count that is a word", "XY_STREAM_HYDROGRAPHS\nnone\n", st,
         "Error: file %F, line 2: the point count \"none\" is not a number\n"},
        {"a depth that is not finite", head3 + "DATE TIME 1 2 3\n2000 1 1 0 0 1 inf 3\n", ov,
         "Error: file %F, line 4: the value \"inf\" is not a finite number\n"},
        {"stream points beyond the limit", "XY_STREAM_HYDROGRAPHS\n1000001\nX 1\nY 1\n", st,
         "gives 1000001 points, more than the 1000000"},
        {"line 4 short", "XY_OV_DEPTH_INTERP\n2\nX 1 2\nY 1\n", ovi,
         "Error: line 4 of xy boundary input file %F does not hold a label and then 2 "
         "coordinates.\n"},
        {"a row with fewer values",
         head3 + "DATE TIME 1 2 3\n2000 1 1 0 0 1 2 3\n2000 1 1 1 0 1 2\n", ov,
         "Error: line 5 of file %F does not hold a date and 3 values.\n"},
        {"stream file header", "XY_STREAM\n1\n", st,
         "Error: file used for stream xy boundary input file is not of appropriate type. File "
         "header does not match XY_STREAM_HYDROGRAPHS.\n       (file %F, line 1)\n"},
        {"missing keyed file", "", keyed,
         "Error: unable to open stream xy boundary input file.\n       (file %F)\n"},
        {"keyed file header", "KORVE_XY_ST_BDY\n", keyed,
         "Error: incorrectly formatted header for stream xy time series boundary input "
         "file.\n       (file %F, line 1)\n"},
        {"a keyed point's x beyond a double", "KORVE_XY_ST_BDY_TS\nKORVE_TS\nXY 1e999 2\nEND_TS\n",
         keyed, "Error: file %F, line 3: the x coordinate \"1e999\" is not a finite number\n"},
        {"a keyed point's node with a fraction",
         "KORVE_XY_ST_BDY_TS\nKORVE_TS\nLINKNODE 1 2.5\nEND_TS\n", keyed,
         "Error: file %F, line 3: the node number \"2.5\" is not a whole number\n"},
        {"a coordinate beyond a double", "XY_OV_DEPTH_INTERP\n2\nX 1 1e999\nY 1 2\n", ovi,
         "Error: line 3 of xy boundary input file %F does not hold a label and then 2 "
         "coordinates.\n"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        errptr = err_struct();
        // An empty text means the file is not written, so the reader gets a path to a file that
        // does not exist.
        const std::string f = c.text.empty() ? path("absent.xy") : write("bad.xy", c.text);
        xy_input xy;
        const std::string out = run([&] { c.read(xy, f); });
        std::string want = c.message;
        // Each %F is replaced, since some messages name the file twice.
        for (size_t at; (at = want.find("%F")) != std::string::npos;)
            want.replace(at, 2, f);
        EXPECT_NE(out.find(want), std::string::npos) << out;
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_FALSE(xy.do_ov());
    }
}

TEST_F(XYInput, KeyedStreamRecordsFollowTheHydrographPoints) {
    // The series file is read first, since the keyed records look up their series by name when
    // read.
    const std::string ts = write("st.ts", "KORVE_TS\ninflow a\nABSOLUTE\n2000 1 1 0 0 1\nEND_TS\n"
                                          "KORVE_TS\ninflow_b\nABSOLUTE\n2000 1 1 0 0 2\nEND_TS\n");
    const std::string hyd =
        write("st.xy", "xy_stream_hydrographs\n2\nX 100 200\nY 50 60\n" + table_rows(2));
    // Keywords are matched in any case, lines may end in CRLF, and a quoted series name may
    // contain a blank. The third record names an unknown series. Lines after the last record's
    // END_TS are ignored.
    const std::string keyed =
        write("keyed.ts",
              "korve_xy_st_bdy_ts\r\n"
              "KORVE_TS\r\nXY 1.5 2.5\r\nLINKNODE 3 4\r\nTIMESERIES \"inflow a\"\r\nEND_TS\r\n"
              "comment line\nkorve_ts\nxy 7 8\nlinknode 5 6\ntimeseries inflow_b\nend_ts\n"
              "KORVE_TS\nTIMESERIES unknown\nEND_TS\n"
              "END_TS\nXY 99 99\nEND_TS\n");
    xy_input xy;
    run([&] { tsReadTSFile(ts); });
    const std::string out = run([&] {
        xy.readstts(hyd);
        xy.readst_KORVEts(keyed);
    });
    // The unknown series is reported, but the stop flag stays 0.
    EXPECT_EQ(out,
              "Error!!! unable to find time series [unknown] for the xy boundary stream time "
              "series file.\n         Perhaps the related TIME_SERIES_FILE card in the project "
              "file is below the XYBDYINPUT_STTIMESERIES card?\n");
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(xy.num_st, 2);
    // Five entries: two hydrograph points and then three keyed records, the last with no series.
    ASSERT_EQ(xy.stpts.get_num_cells(), 5);
    EXPECT_EQ(xy.stpts[1].x, 200.0);
    // Hydrograph points are not fixed; each keyed record is.
    EXPECT_FALSE(xy.stpts[1].fixed);
    const tslinknodeholder& a = xy.stpts[2];
    const tslinknodeholder& b = xy.stpts[3];
    EXPECT_TRUE(a.fixed && b.fixed);
    EXPECT_EQ(a.x, 1.5);
    EXPECT_EQ(a.node, 4);
    EXPECT_EQ(a.series, tsPointerFromName("inflow a"));
    EXPECT_EQ(b.link, 5);
    EXPECT_EQ(b.y, 8.0);
    EXPECT_EQ(b.series, tsPointerFromName("inflow_b"));
    EXPECT_EQ(xy.stpts[4].series, nullptr);
    EXPECT_EQ(xy.stpts[4].x, 0.0); // the records after the last one are passed over
    EXPECT_FALSE(xy.stpts.bad_range);
    // The warning appears only when stream points exist; an empty reader prints nothing.
    EXPECT_EQ(run([&] { xy.warn_streams_unapplied(); }),
              "Warning: stream xy boundary inputs are matched to the channel network but not "
              "applied to it.\n");
    xy_input none;
    EXPECT_EQ(run([&] { none.warn_streams_unapplied(); }), "");
}

TEST_F(XYInput, DistanceSortOrdersIndicesByDistance) {
    // A fixed seed keeps the random trials the same on every run.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> pick(0, 6);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + trial % 23;
        std::vector<double> d(static_cast<size_t>(n));
        for (double& v : d)
            v = pick(gen); // many ties
        std::vector<int> idx(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            idx[static_cast<size_t>(i)] = i;
        // The bounds are inclusive, and only idx is reordered. The test checks that the result is
        // in non-decreasing order of d and still holds each index once.
        xy_input::doQuickDistSort(d.data(), idx.data(), 0, n - 1);
        std::vector<int> seen(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            ++seen[static_cast<size_t>(idx[static_cast<size_t>(i)])];
            if (i > 0) {
                ASSERT_LE(d[idx[i - 1]], d[idx[i]]) << "trial " << trial;
            }
        }
        for (int s : seen)
            ASSERT_EQ(s, 1);
    }
    EXPECT_EQ(dist(0, 0, 3, 4), 5.0);
    // Points about 1.27e-5 apart come back exactly 0 apart.
    EXPECT_EQ(dist(1, 1, 1 + 9e-6, 1 - 9e-6), 0.0);
}

// A row of 4 cells 10 m wide: centres at x = 5, 15, 25, 35 and y = 5.
struct strip {
    // Index 0 is unused, so cells are numbered 1 to 4.
    std::vector<double> x{0, 5, 15, 25, 35}, y{0, 5, 5, 5, 5};
};

TEST_F(XYInput, InterpolationSetUpChoosesPointsAndWeights) {
    struct setup_case {
        std::string what;
        std::vector<std::pair<double, double>> points;
        std::vector<int> want_order; // points of the record of cell 2 (x = 15)
    };
    const std::vector<setup_case> cases = {
        {"three points: all, in file order", {{100, 5}, {15, 8}, {0, 5}}, {0, 1, 2}},
        {"seven points: the nearest five, nearest first",
         {{100, 5}, {15, 8}, {0, 5}, {15, 5}, {60, 5}, {15, 30}, {16, 5}},
         {3, 6, 1, 2, 5}},
    };
    for (const setup_case& c : cases) {
        SCOPED_TRACE(c.what);
        tsDestroyTheList();
        xy_input xy;
        xy.ovInterpSrcPts.add_cells(static_cast<int>(c.points.size()));
        for (size_t p = 0; p < c.points.size(); ++p) {
            tspointholder& s = xy.ovInterpSrcPts[static_cast<int>(p)];
            s.x = c.points[p].first;
            s.y = c.points[p].second;
            s.series = constant("p" + std::to_string(p), static_cast<double>(p));
        }
        xy.num_ov_interp = static_cast<int>(c.points.size());
        // Only cells coded 8 (cells 2 and 4) get records; the cell coded 1 is skipped.
        std::vector<int> codes{0, 0, 8, 1, 8};
        strip g;
        ASSERT_EQ(xy.InitOvInterpBdy(codes.data(), 4, g.x.data(), g.y.data()), 1);
        ASSERT_EQ(xy.num_ov_interp_cells, 2);
        // The overland code stays 8, while the groundwater set-up below recodes it.
        EXPECT_EQ(codes[2], 8);
        const XYInterpData& r = xy.ovInterpPts[0];
        EXPECT_EQ(r.cell, 2);
        EXPECT_EQ(xy.ovInterpPts[1].cell, 4);
        ASSERT_EQ(r.count, static_cast<int>(c.want_order.size()));
        for (int e = 0; e < r.count; ++e) {
            const int p = c.want_order[static_cast<size_t>(e)];
            EXPECT_EQ(r.series[static_cast<size_t>(e)], xy.ovInterpSrcPts[p].series) << e;
            // Each weight is 1 / d², with d raised to at least 1e-4.
            double d = std::max(dist(15, 5, c.points[static_cast<size_t>(p)].first,
                                     c.points[static_cast<size_t>(p)].second),
                                1e-4);
            EXPECT_DOUBLE_EQ(r.weights[static_cast<size_t>(e)], 1.0 / (d * d));
        }
        if (c.points.size() == 7) {
            // The coincident point (15, 5) weighs 1e8: the value is practically its own.
            EXPECT_DOUBLE_EQ(r.weights[0], 1e8);
            // Point p's series holds the value p. The weight 1e8 on value 3 outweighs the others
            // (1, 1/9, 1/225, 1/625), so the average is 3 within 1e-7.
            EXPECT_NEAR(xy_input::get_interp_val(r.series, r.weights, r.count, 1.0), 3.0, 1e-7);
        }
    }
}

TEST_F(XYInput, CodedCellsWithoutSourcePointsStop) {
    xy_input xy;
    std::vector<int> codes{0, 0, 8, 0, 8};
    strip g;
    const std::string out =
        run([&] { EXPECT_EQ(xy.InitOvInterpBdy(codes.data(), 4, g.x.data(), g.y.data()), 0); });
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "Error: 2 overland boundary cells (the first is cell 2) are to be interpolated "
              "from xy boundary points, but no overland xy interpolation file with points was "
              "read.\n");
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_FALSE(xy.do_ov());
    // Without coded cells there is nothing to do.
    errptr = err_struct();
    std::vector<int> none{0, 0, 1, 0, 2};
    // With no cell coded 8, the set-up succeeds and the groundwater part stays off.
    EXPECT_EQ(xy.InitGwInterpBdy(none.data(), 4, g.x.data(), g.y.data()), 1);
    EXPECT_FALSE(xy.do_gw());
}

TEST_F(XYInput, DepthsAndHeadsAreSetAndBooked) {
    xy_input xy;
    // Cell-form points: cell 1 rises to 0.3, cell 3 goes negative (depth 0).
    xy.ovpts.add_cells(2);
    xy.ovpts[0].cell = 1;
    xy.ovpts[0].series = constant("a", 0.3);
    xy.ovpts[1].cell = 3;
    xy.ovpts[1].series = constant("b", -0.2);
    xy.num_ov = 2;
    // Cell 4 interpolated between two points of values 1 and 2 at distances 5 and 15.
    xy.ovInterpSrcPts.add_cells(2);
    // The second and third fields are the point's x and y, which lie at distances 5 and 15 from
    // the centre of cell 4 at (35, 5).
    xy.ovInterpSrcPts[0] = {0, 30.0, 5.0, constant("c", 1.0), "", 0};
    xy.ovInterpSrcPts[1] = {0, 50.0, 5.0, constant("d", 2.0), "", 0};
    xy.num_ov_interp = 2;
    std::vector<int> codes{0, 9, 0, 9, 8};
    strip g;
    ASSERT_EQ(xy.InitOvInterpBdy(codes.data(), 4, g.x.data(), g.y.data()), 1);
    // The weights are 1/25 and 1/225, so the value is (9 + 2) / (9 + 1) = 1.1.
    const double interp = (1.0 / 25 + 2.0 / 225) / (1.0 / 25 + 1.0 / 225);

    std::vector<double> h{0, 0.1, 0.0, 0.4, 0.5};
    double gained = 99, lost = 99;
    // The cell area is 10 × 10 = 100. Cell 1 gains 0.2, cell 4 gains 1.1 - 0.5 and cell 3 loses
    // 0.4. Both totals start at 99 and are overwritten, not added to.
    xy.put_ovts(h.data(), 10.0, gained, lost, 1.0);
    EXPECT_DOUBLE_EQ(h[1], 0.3);
    EXPECT_EQ(h[3], 0.0);
    EXPECT_DOUBLE_EQ(h[4], interp);
    EXPECT_DOUBLE_EQ(gained, 100 * (0.2 + (interp - 0.5)));
    EXPECT_DOUBLE_EQ(lost, 100 * 0.4);

    // Stages: ground at 0.1 (cell 1) and 5 (cell 4: the stage lies below it).
    std::vector<double> elev{0, 0.1, 0, 0, 5.0};
    h = {0, 0.0, 0.0, 0.0, 0.2};
    // The series give stages, and depth is stage minus ground, never below 0. Cell 1 gets 0.3 -
    // 0.1 = 0.2. The 1.1 stage of cell 4 is below its ground at 5, so its 0.2 of depth is lost.
    // Cell 3 stays dry.
    xy.put_ovtsstage(h.data(), elev.data(), 10.0, gained, lost, 1.0);
    EXPECT_DOUBLE_EQ(h[1], 0.2);
    EXPECT_EQ(h[4], 0.0);
    EXPECT_DOUBLE_EQ(gained, 100 * 0.2);
    EXPECT_DOUBLE_EQ(lost, 100 * 0.2);

    // Heads: a drop below the current head books storage x drop x area as lost; the
    // interpolated cell is recoded to a fixed head.
    xy.gwpts.add_cells(1);
    xy.gwpts[0].cell = 2;
    xy.gwpts[0].series = constant("head", 7.0);
    xy.num_gw = 1;
    xy.gwInterpSrcPts.add_cells(1);
    xy.gwInterpSrcPts[0] = {0, 0.0, 0.0, constant("far", 12.0), "", 0};
    xy.num_gw_interp = 1;
    std::vector<int> gwbound{0, 0, 0, 8, 0};
    ASSERT_EQ(xy.InitGwInterpBdy(gwbound.data(), 4, g.x.data(), g.y.data()), 1);
    // The coded cell is recoded to 2 once its record is made.
    EXPECT_EQ(gwbound[3], 2);
    EXPECT_TRUE(xy.do_gw());
    std::vector<double> head{0, 0, 10.0, 11.0, 0}, stor{0, 0, 0.2, 0.1, 0};
    xy.put_gwts(head.data(), stor.data(), 10.0, gained, lost, 1.0);
    EXPECT_EQ(head[2], 7.0);
    EXPECT_DOUBLE_EQ(head[3], 12.0);
    // Cell 2 drops from 10 to 7: 0.2 × 3 × 100 = 60 is lost. Cell 3 rises from 11 to 12: 0.1 × 1 ×
    // 100 = 10 is gained.
    EXPECT_DOUBLE_EQ(lost, 0.2 * 3.0 * 100);
    EXPECT_NEAR(gained, 0.1 * 1.0 * 100, 1e-12);
}

TEST_F(XYInput, CellNumbersAreCheckedWhereFirstUsed) {
    const std::string f = write("gw.xy", "XY_GW_HEAD\n2\nDATE TIME 1 5\n2000 1 1 0 0 1 2\n");
    xy_input xy;
    // Reading accepts cell 5; the range is only checked once the cell count is known.
    run([&] { xy.readgwts(f); });
    ASSERT_EQ(xy.num_gw, 2);
    std::vector<int> gwbound(5, 0);
    strip g;
    const std::string out =
        run([&] { EXPECT_EQ(xy.InitGwInterpBdy(gwbound.data(), 4, g.x.data(), g.y.data()), 0); });
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "Error: xy boundary input file " + f +
                  ", line 3 names cell 5; the watershed has cells 1 to 4.\n");
    EXPECT_EQ(errptr.stop, 1);
    errptr = err_struct();
    // With five cells, cell 5 passes the check.
    EXPECT_EQ(xy.check_gw_cells(5), 1);
}

// The cards read their files at once, in card order: a keyed stream file finds the series of a
// time-series file named above it.
TEST_F(XYInput, ProjectCardsReadTheirFilesAtOnce) {
    const std::string ov = write("ov.xy", "XY_OV_DEPTH_INTERP\n1\nX 1\nY 2\n" + table_rows(1));
    const std::string ts = write("q.ts", "KORVE_TS\nq\nABSOLUTE\n2000 1 1 0 0 1\nEND_TS\n");
    const std::string keyed =
        write("k.ts", "KORVE_XY_ST_BDY_TS\nKORVE_TS\nLINKNODE 1 1\nTIMESERIES q\nEND_TS\n");
    const std::string prj =
        write("p.prj", "KORVEPROJECT\nXYBDYINPUT_OV_STAGE_INTERP " + ov + "\nTIME_SERIES_FILE " +
                           ts + "\nXYBDYINPUT_STTIMESERIES " + keyed + "\n");
    project_test::records r;
    // Cards are read in file order, so the time-series file is read before the keyed stream file
    // that names its series q.
    project_test::read_project_file(r, prj);
    ASSERT_EQ(errptr.stop, 0);
    xy_input& xy = r.options->xy_input;
    EXPECT_EQ(xy.num_ov_interp, 1);
    // The stage-interpolation card sets the general overland flag as well as its own.
    EXPECT_EQ(r.options->xy_ov_stage_input, 1);
    EXPECT_EQ(r.options->xy_ov_input, 1);
    EXPECT_EQ(xy.stpts.get_num_cells(), 1);
    EXPECT_FALSE(xy.do_st()); // keyed records are not counted
    EXPECT_EQ(xy.stpts[0].series, tsPointerFromName("q"));
}

} // namespace
