#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel/channel_state.h"
#include "channel/hydraulic_structures.h"
#include "net_fixture.h"

namespace {

constexpr double g2 = 19.62;

hydr_element weir(double z0 = 100.0, double Lc = 10.0, double cf = 0.6, double cr = 0.5) {
    hydr_element e;
    e.type = HYDR_WEIR;
    e.upinvert = z0;
    e.length = Lc;
    e.coeff_forward = cf;
    e.coeff_reverse = cr;
    return e;
}

// A culvert of `type` with rise D (diameter of a round one) and span B.
hydr_element culvert(int type, double D, double B, double L, double zu, double zd,
                     double n = 0.013, double cf = 0.8, double cr = 0.7) {
    hydr_element e;
    e.type = type;
    e.width = type == HYDR_ROUND_CULVERT ? D : B;
    e.height = type == HYDR_ROUND_CULVERT ? 0.0 : D;
    e.length = L;
    e.upinvert = zu;
    e.downinvert = zd;
    e.rough_coeff = n;
    e.coeff_forward = cf;
    e.coeff_reverse = cr;
    return e;
}

double weir_q(const hydr_element& e, double hw, double tw) {
    double q = 0.0;
    weir_flow(e, hw, tw, 0.0, 0.0, &q);
    return q;
}

} // namespace

TEST(Weir, FormsAndTransitions) {
    const hydr_element w = weir();
    struct Case {
        const char* what;
        double hw, tw, expect;
    };
    const double free1 = 2.0 / 3.0 * 0.6 * 10.0 * std::sqrt(g2 * 1.0 / 3.0);
    const std::vector<Case> cases = {
        {"both below the crest", 99.9, 99.5, 0.0},
        {"equal levels above the crest", 100.5, 100.5, 0.0},
        {"free flow", 101.0, 99.0, free1},
        {"free flow, tailwater above the crest", 101.0, 100.5, free1},
        {"submerged", 101.0, 100.8, 0.6 * 10.0 * 0.8 * std::sqrt(g2 * 0.2)},
        {"linear below 0.01 m", 101.0, 100.995, 0.6 * 10.0 * 0.995 * std::sqrt(g2 / 0.01) * 0.005},
        {"reverse free flow", 99.0, 101.0, -2.0 / 3.0 * 0.5 * 10.0 * std::sqrt(g2 / 3.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(weir_q(w, c.hw, c.tw), c.expect, 1e-9) << c.what;

    // Free and submerged forms meet where the tailwater stands at two thirds of the head, and
    // the linear form joins the submerged one at a difference of 0.01 m.
    const double at = weir_q(w, 101.5, 101.0);
    EXPECT_NEAR(at, 2.0 / 3.0 * 0.6 * 10.0 * std::sqrt(g2 * std::pow(1.5, 3) / 3.0), 1e-9);
    EXPECT_NEAR(weir_q(w, 101.5, 101.0 - 1e-9), at, 1e-6);
    EXPECT_NEAR(weir_q(w, 101.0, 100.99), weir_q(w, 101.0, 100.99 + 1e-12), 1e-8);
}

TEST(SagWeir, ClosedFormAndSigns) {
    hydr_element e = weir(100.0, 20.0, 0.6, 0.5);
    e.type = HYDR_SAG_WEIR;
    e.width = -0.1; // steep slope
    e.height = 0.1; // shallow slope
    const double a = (0.1 - -0.1) / (2.0 * 20.0);
    auto q = [&](double hw, double tw) {
        double r = 0.0;
        sag_weir_flow(e, hw, tw, 0.0, 0.0, &r);
        return r;
    };
    EXPECT_NEAR(q(101.0, 99.0), 0.6 * std::sqrt(g2) * 1.0 / std::sqrt(a), 1e-9);
    EXPECT_NEAR(q(101.0, 100.9), q(101.0, 99.0), 1e-12); // the tailwater does not enter
    EXPECT_NEAR(q(99.0, 100.5), -0.5 * std::sqrt(g2) * 0.25 / std::sqrt(a), 1e-9);
    EXPECT_EQ(q(100.4, 100.4), 0.0);
    EXPECT_EQ(q(100.0, 99.0), 0.0);
}

// Each corrected culvert formula against a hand calculation in SI units.
TEST(Culvert, FormulasAgainstHandCalculation) {
    const double Af = 3.1415926 / 4.0, R43 = std::pow(0.25, 4.0 / 3.0), n2 = 0.013 * 0.013;
    struct Case {
        const char* what;
        hydr_element el;
        double hw, tw;
        int type;
        double expect;
    };
    const double k30 = 1.0 + g2 * n2 * 0.64 * 30.0 / R43;
    const double fric100 = n2 * 100.0 / R43 + 1.0 / g2;
    double at = 0.0, p = 0.0, t = 0.0;
    culvsec(1.0, 0.8, 1.0, CULV_ROUND, &at, &p, &t);
    const std::vector<Case> cases = {
        {"short, outlet submerged, L <= 15", culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 99.9),
         102.0, 101.5, 4, 0.8 * Af * std::sqrt(2 * 9.81 * 0.5)},
        {"short, outlet submerged, L > 15 (2g, Cd^2)",
         culvert(HYDR_ROUND_CULVERT, 1, 1, 30, 100, 99.9), 102.0, 101.5, 4,
         0.8 * Af * std::sqrt(2 * 9.81 * 0.5 / k30)},
        {"reverse flow uses the reverse coefficient",
         culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 99.9), 101.5, 102.0, -4,
         -0.7 * Af * std::sqrt(2 * 9.81 * 0.5)},
        {"short, outlet partly submerged", culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 99.9),
         101.0, 100.7, 3, 0.8 * at * std::sqrt(g2 * 0.3)},
        {"short, full barrel below the orifice", culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 99.9),
         102.0, 99.0, 6, 0.8 * Af * std::sqrt(g2 * 1.1)},
        {"long barrel full (L, not L squared)", culvert(HYDR_ROUND_CULVERT, 1, 1, 100, 100, 99.5),
         102.0, 101.0, 4, Af * std::sqrt(1.0 / fric100)},
        {"long barrel, drowned outlet, HWD 1.4", culvert(HYDR_ROUND_CULVERT, 1, 1, 100, 100, 99.5),
         100.9, 100.6, 4, Af * std::sqrt(0.3 / fric100)},
        {"long box barrel full uses the box section", culvert(HYDR_RECT_CULVERT, 1, 2, 100, 100, 99.5),
         102.0, 101.0, 4,
         2.0 * std::sqrt(1.0 / (n2 * 100.0 / std::pow(1.0 / 3.0, 4.0 / 3.0) + 1.0 / g2))},
        {"steep short barrel, drowned outlet, HWD < 1",
         culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 98), 100.5, 99.2, 4,
         0.8 * Af * std::sqrt(2 * 9.81 * 1.3)},
        {"below both inverts", culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 99.9), 99.8, 99.0, 0,
         0.0},
    };
    for (const auto& c : cases) {
        double q = 0.0, y = 0.0, a = 0.0;
        int type = 0;
        culv_flow(c.el, 1, c.hw, c.tw, &q, &type, &y, &a);
        EXPECT_NEAR(q, c.expect, 1e-6) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
}

TEST(Culvert, InletControl) {
    // Box: critical depth two thirds of the head, the fitted coefficient itself.
    hydr_element box = culvert(HYDR_RECT_CULVERT, 1, 2, 10, 100, 99.9);
    box.culvert_coeff = 0.9;
    double q = 0.0, y = 0.0, a = 0.0;
    int type = 0;
    culv_flow(box, 1, 100.9, 99.0, &q, &type, &y, &a);
    EXPECT_EQ(type, 2);
    EXPECT_NEAR(y, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(q, 0.9 * (4.0 / 3.0) * std::sqrt(g2) * std::sqrt(1.0 / 3.0), 1e-9);

    // Round: the root of the inlet residual, at the critical depth of the discharge found.
    hydr_element round = culvert(HYDR_ROUND_CULVERT, 1, 1, 10, 100, 99.9);
    culv_flow(round, 1, 100.8, 99.0, &q, &type, &y, &a);
    EXPECT_EQ(type, 2);
    ASSERT_GT(q, 0.0);
    EXPECT_NEAR(circ_func(CULV_ROUND, 1, 1, 0.8, 0.9, q), 0.0, 2e-4);
    const double A = area_calc(CULV_ROUND, 1, 1, y), T = T_calc(CULV_ROUND, 1, 1, y);
    EXPECT_NEAR(A * std::sqrt(A / T), q / std::sqrt(9.81), 1e-6);

    // Oval: no water under inlet control.
    hydr_element oval = culvert(HYDR_OVAL_CULVERT, 1, 1.5, 10, 100, 99.9);
    culv_flow(oval, 1, 100.9, 99.0, &q, &type, &y, &a);
    EXPECT_EQ(q, 0.0);
    EXPECT_EQ(type, 2);
}

TEST(Culvert, Sections) {
    double a = 0, p = 0, t = 0;
    culvsec(2.0, 1.0, 0.0, CULV_ROUND, &a, &p, &t); // half full
    EXPECT_NEAR(a, 3.1415926 / 2.0, 1e-6);
    EXPECT_NEAR(t, 2.0, 1e-12);
    EXPECT_NEAR(p, 3.1415926, 1e-6);
    culvsec(1.0, 0.4, 2.0, CULV_BOX, &a, &p, &t);
    EXPECT_DOUBLE_EQ(a, 0.8);
    EXPECT_DOUBLE_EQ(p, 2.8);
    culvsec(1.0, 1.5, 2.0, CULV_OVAL, &a, &p, &t);
    EXPECT_NEAR(a, (-0.48046422 + 0.850625935 - 0.0265118802 + 0.450552317) * 2.0, 1e-12);
}

class CulvertErrors : public InputTest {};

TEST_F(CulvertErrors, RootFinderAndCriticalDepth) {
    int iter = 0;
    capture();
    // A bracket whose ends give residuals of one sign.
    EXPECT_EQ(zbrent(CULV_ROUND, 1, 1, 0.8, 0.9, 1e-4, 2e-4, 1e-4, &iter), kCulvertFailed);
    // A bracket reaching past the full barrel gives a residual that is not a number.
    EXPECT_EQ(zbrent(CULV_ROUND, 1, 1, 0.8, 0.9, 1e-4, 50.0, 1e-4, &iter), kCulvertFailed);
    // A tolerance no step can meet runs out of iterations.
    EXPECT_EQ(zbrent(CULV_ROUND, 1, 1, 0.6, 0.9, 1e-4, 1.5, -1.0, &iter), kCulvertFailed);
    const std::string out = captured();
    EXPECT_EQ(out, "Problem in ZBRENT root finder\nRoot must be bracketed\n"
                   "Problem in ZBRENT root finder\nRoot must be bracketed\n"
                   "Maximum number of iterations exceeded in ZBRENT\n");
    EXPECT_EQ(iter, 100);

    double yc = -5.0;
    crit_calc(CULV_ROUND, 1.0, 1.0, NAN, &yc);
    EXPECT_EQ(errptr.code, ERR_CULVERT_CRIT_DEPTH);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(yc, -5.0);
}

class StructureLink : public NetTest {
  protected:
    // Stream 1 -> structure 2 -> stream 3 (outlet).
    void SetUp() override {
        NetTest::SetUp();
        network({{3, LTYPE_TRAPEZOID, 2, {}}, {2, LTYPE_STRUCTURE, 3, {1}},
                 {3, LTYPE_TRAPEZOID, 0, {2}}});
        q = var->chan->qp;
    }
    double flow(double dt_sub = 10.0, double step = 60.0) {
        return structure_link_flow(var.get(), 2, q, var->chan->area, dt_sub, step, 0.0);
    }
    double** q = nullptr;
};

TEST_F(StructureLink, CulvertSkippedFittedAndFailing) {
    structure(2, {culvert(HYDR_RECT_CULVERT, 1, 2, 10, 100.5, 100.4)});
    hydr_element& el = var->chan->hydr_elements[1];
    // Both levels below the inverts: nothing, not even the fit.
    depth(3, 1, 0.3);
    EXPECT_EQ(flow(), 0.0);
    EXPECT_EQ(el.culvert_coeff, 0.0);

    // The fit from two calls at 1.5 and 1.49 rises; an orifice-type fit above 1 is stored
    // as 0.99.
    depth(3, 1, 1.5);
    EXPECT_GT(flow(), 0.0);
    EXPECT_EQ(el.culvert_coeff, 0.99);

    // Level inverts: the second fit call is under inlet control; hand value of the fit.
    el.downinvert = 100.5;
    flow();
    const double q1 = 0.8 * 2.0 * std::sqrt(g2 * 0.5); // full barrel at a head of 1.5 D
    const double y1 = 2.0 * 1.49 / 3.0, a1 = y1 * 2.0;
    EXPECT_NEAR(el.culvert_coeff, q1 / (a1 * std::sqrt((1.49 - y1) * g2)), 1e-12);
    EXPECT_EQ(errptr.stop, 0);

    // A barrel of length 0: its messages, the stop, and no water from the element.
    el.length = 0.0;
    capture();
    EXPECT_EQ(flow(), 0.0);
    const std::string out = captured();
    EXPECT_NE(out.find("Problem in culv_flow (ex_flow_route).  The culvert barrel length\n"
                       "in culvert number 1 is 0.0.  This is not possible. Program terminated.\n"
                       "Error in link number: 2 \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Error in link number 2: "), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(StructureLink, VolumeLimitsAndLakes) {
    structure(2, {weir(100.0, 50.0, 1.0, 1.0)});
    // Forward: never more than the upstream link's last node holds.
    depth(3, 1, 1.0);
    var->chan->area[3][1] = 0.01; // 1 m3 at a 100 m spacing
    EXPECT_NEAR(flow(10.0), 0.1, 1e-12);
    EXPECT_GT(weir_q(var->chan->hydr_elements[1], 101.0, 100.0), 0.1);
    EXPECT_NEAR(q[1][2], 0.1, 1e-12);
    EXPECT_NEAR(q[2][2], 0.1, 1e-12);
    // Reverse: never more than the downstream link's first node holds.
    depth(3, 1, 0.0);
    depth(1, 3, 1.0);
    var->chan->area[1][3] = 0.02;
    EXPECT_NEAR(flow(10.0), -0.2, 1e-12);

    // An upstream lake: its level is the headwater and the sub-step's share of its volume
    // the limit; a lake below: its level is the tailwater and its share the reverse limit.
    var->chan->ltype[1] = LTYPE_LAKE;
    var->chan->ltype[3] = LTYPE_LAKE;
    var->chan->num_lakes = 2;
    var->chan->lake_elev.alloc(2, "lake_elev");
    var->chan->lake_volume.alloc(2, "lake_volume");
    var->chan->lake2link[1] = 1;
    var->chan->lake2link[3] = 2;
    var->chan->lake_elev[1] = 101.0;
    var->chan->lake_elev[2] = 100.5;
    var->chan->lake_volume[1] = 60.0;
    EXPECT_NEAR(flow(10.0, 60.0), 1.0, 1e-12); // (10/60) x 60 m3 over 10 s
    var->chan->lake_elev[1] = 100.2;
    var->chan->lake_volume[2] = 120.0;
    EXPECT_NEAR(flow(10.0, 60.0), -2.0, 1e-12);
}

TEST_F(StructureLink, StartUpChecks) {
    hydr_element sag = weir();
    sag.type = HYDR_SAG_WEIR;
    sag.width = 0.1;
    sag.height = 0.1;
    hydr_element oval = culvert(HYDR_OVAL_CULVERT, 1, 1.5, 10, 100, 99.9);
    structure(2, {sag, oval});
    capture();
    EXPECT_FALSE(check_structure_links(var.get()));
    std::string out = captured();
    EXPECT_NE(out.find("sag weir element 1 of structure link 2"), std::string::npos) << out;
    EXPECT_NE(out.find("Warning: oval culvert element 2"), std::string::npos) << out;
    EXPECT_EQ(errptr.code, ERR_STOP);

    errptr = err_struct();
    var->chan->hydr_elements[1].height = 0.2;
    var->chan->ndep[2] = 2;
    var->chan->uslinks[2][2] = 3;
    capture();
    EXPECT_FALSE(check_structure_links(var.get()));
    out = captured();
    EXPECT_NE(out.find("structure link 2 has 2 upstream links"), std::string::npos) << out;

    errptr = err_struct();
    var->chan->ndep[2] = 1;
    capture();
    EXPECT_TRUE(check_structure_links(var.get()));
    captured();
}

TEST_F(StructureLink, SeriesElements) {
    elv_struct* es = elCreateEmptyElevSeries();
    es->elevs = {100.0, 101.0, 102.0};
    es->values = {0.0, 2.0, 6.0};
    es->count = 3;
    hydr_element rating, rule;
    rating.type = HYDR_RATING_CURVE;
    rating.elev_series = es;
    rule.type = HYDR_RULE_CURVE;
    rule.elev_series = es;
    structure(2, {rating, rule});
    depth(3, 1, 1.5); // headwater 101.5
    var->chan->area[3][1] = 100.0;
    EXPECT_NEAR(flow(), 4.0 + 2.0, 1e-12);
}
