// Hydraulic-structure discharges. Culverts follow the usual inlet/outlet-control split:
// long mild barrels by an energy balance with Manning friction, short barrels by inlet control
// (critical depth at the entrance), a partly or fully drowned outlet, or orifice flow.
#include "channel/hydraulic_structures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "subsurface/conduit_geometry.h"

namespace {

// kTwoG is 2g with g = 9.81. The next two constants are its square root and its reciprocal.
constexpr double kTwoG = 19.62;
constexpr double kSqrtTwoG = 4.4294469180700204;
constexpr double kInvTwoG = 0.0509683995922528;

// Prints a text as a line of its own.
void line(const char* text) { std::printf("%s\n", text); }

// Stops the run with the line of `format` for `link`, reported at once.
void stop_for_link(const char* format, int link) {
    raise_error(ERR_STOP, format, link);
    main_err(&errptr);
}

// HYDR_ROUND_CULVERT maps to 1, and the other culvert types map to their offset from it plus one;
// the result is compared with the CULV_ shape codes.
int shape_of(const hydr_element& el) { return el.type - HYDR_ROUND_CULVERT + 1; }

// Full-barrel area and hydraulic radius of each shape.
void full_section(int shape, double D, double B, double* af, double* r) {
    // For a box, the radius is the area over the perimeter 2B + 2D. For example, D = 1 and B = 2
    // give af = 2 and r = 2 / 6 ≈ 0.333.
    switch (shape) {
    case CULV_ROUND:
        *af = 3.1415926 * D * D / 4.0;
        *r = D / 4.0;
        break;
    case CULV_OVAL:
        *af = 0.788 * B * D;
        *r = 0.299 * D;
        break;
    default:
        *af = D * B;
        *r = D * B / (2.0 * B + 2.0 * D);
        break;
    }
}

// Discharge through a barrel flowing under the head `head` against entrance velocity head
// and Manning friction over length L (n^2 L V^2 / R^(4/3)).
double barrel_flow(double area, double r, double head, double n, double L) {
    if (area <= 0.0 || r <= 0.0 || head <= 0.0) return 0.0;
    // Solves head = V²/2g + n²LV²/R^(4/3) for V and returns A·V. For example, A = 1, r = 0.25, n =
    // 0.013, L = 50 and head 1 give sqrt(1 / (0.0537 + 0.0510)) ≈ 3.09.
    return area * std::sqrt(head / (n * n * L / std::pow(r, 4.0 / 3.0) + kInvTwoG));
}

// Partly full long barrel at depth y.
double partial_barrel_flow(int shape, double D, double B, double y, double head, double n,
                           double L) {
    double a = 0.0, p = 0.0, t = 0.0;
    culvsec(D, y, B, shape, &a, &p, &t);
    // The hydraulic radius is area over wetted perimeter; a dry section with perimeter 0 passes
    // nothing.
    return p > 0.0 ? barrel_flow(a, a / p, head, n, L) : 0.0;
}

// Weir and sag weir share the direction and the coefficient choice.
struct weir_levels {
    double hi, lo, C, sign;
};
// Equal levels count as reverse flow, so they take `coeff_reverse` and sign −1.
weir_levels order_levels(const hydr_element& el, double hw, double tw) {
    const bool forward = hw > tw;
    return {std::max(hw, tw), std::min(hw, tw), forward ? el.coeff_forward : el.coeff_reverse,
            forward ? 1.0 : -1.0};
}

} // namespace

void weir_flow(const hydr_element& el, double hw, double tw, double, double, double* q) {
    const double z0 = el.upinvert, Lc = el.length;
    if (hw < z0 && tw < z0) {
        *q = 0.0;
        return;
    }
    const weir_levels w = order_levels(el, hw, tw);
    double Q;
    // Free flow holds while the lower level's depth over the crest is under 2/3 of the upper's.
    // With crest 0 and upper level 1, a lower level of 0.5 is free flow, while 0.8 goes to the
    // submerged branch.
    if (w.lo - z0 < 2.0 / 3.0 * (w.hi - z0)) {
        Q = 2.0 / 3.0 * w.C * Lc * std::sqrt(kTwoG * std::pow(w.hi - z0, 3.0) / 3.0);
    } else if (w.hi - w.lo >= 0.01) {
        Q = w.C * Lc * (w.lo - z0) * std::sqrt(kTwoG * (w.hi - w.lo));
    } else {
        // Linear in the head difference so that equal levels give exactly 0.
        Q = w.C * Lc * (w.lo - z0) * std::sqrt(kTwoG / 0.01) * (w.hi - w.lo);
    }
    *q = w.sign * Q;
}

void sag_weir_flow(const hydr_element& el, double hw, double tw, double, double, double* q) {
    const double z0 = el.upinvert, Lc = el.length, s1 = el.width, s2 = el.height;
    *q = 0.0;
    if ((hw <= z0 && tw <= z0) || hw == tw) return;
    const weir_levels w = order_levels(el, hw, tw);
    // The crest is the parabola a·x² + b·x + c, whose lowest point, at x0, lies at the invert z0.
    // This needs a > 0, that is height > width, and a length above zero, which
    // `check_structure_links` demands. `I` is the closed-form flow integral across that crest up
    // to the upper level.
    const double a = (s2 - s1) / (2.0 * Lc);
    const double b = s1;
    const double x0 = -(s1 / 2.0) * (2.0 * Lc / (s2 - s1));
    const double c = z0 - a * x0 * x0 - b * x0;
    const double I = 2.0 * (b * b - 4.0 * a * (c + z0 - 2.0 * w.hi)) * std::sqrt(w.hi - z0) *
                     std::sqrt(b * b + 4.0 * a * (w.hi - c)) / a / 32.0;
    *q = w.sign * I * w.C * kSqrtTwoG / a;
}

void culvsec(double D, double y, double B, int shape, double* area, double* perim, double* topw) {
    conduit_section(shape, D, B, y, arch_terms::culvert, area, perim, topw);
}

// Only circular sections are handled: the shape and B are ignored.
double area_calc(int, double D, double, double y) { return circle_flow_area(D, y); }

double T_calc(int, double D, double, double y) {
    const double r = D / 2.0;
    // This is the chord width of a circle of radius r at depth y; it is largest at y = r and zero
    // at the invert and at the crown.
    return D * std::sin(std::acos(std::fabs(y - r) / r));
}

// Newton's method on r, the distance of the water line below the centre, solves A·sqrt(A/T) =
// Q/sqrt(g), the critical-flow condition. It starts just below half full, and the clamps keep r
// inside the circle. If it has not converged after 1000 steps, an error is raised and *yc is left
// as it was.
void crit_calc(int shape, double D, double B, double Q, double* yc) {
    const double rr = D / 2.0, rr2 = rr * rr;
    const double target = Q / std::sqrt(9.81);
    double r = 0.001;
    for (int step = 1; step <= 1000; ++step) {
        const double y = rr - r;
        const double A = area_calc(shape, D, B, y);
        const double T = T_calc(shape, D, B, y);
        const double f = A * std::sqrt(A / T) - target;
        const double root = std::sqrt(rr2 - r * r);
        const double df = ((-rr2 - (rr2 - 2.0 * r * r)) * std::pow(T, -0.5) * 1.5 * std::sqrt(A)) /
                              root +
                          ((-2.0 * r) * std::pow(A, 1.5) * (-0.5) * std::pow(T, -1.5)) / root;
        double rn = r - f / df;
        if (rn < -rr) rn = 0.001 - rr;
        if (rn > rr) rn = rr - 0.001;
        if (std::fabs(r - rn) <= 1e-8) {
            *yc = rr - rn;
            return;
        }
        r = rn;
    }
    raise_error(ERR_CULVERT_CRIT_DEPTH);
}

double circ_func(int shape, double D, double B, double c, double H, double Q) {
    double yc = 0.0;
    crit_calc(shape, D, B, Q, &yc);
    // This is the inlet-control residual: zero when Q equals c·A(yc)·sqrt(2g(H − yc)) at the
    // critical depth of Q itself.
    return Q - std::sqrt(H - yc) * (c * area_calc(shape, D, B, yc) * kSqrtTwoG);
}

// Bracketed root search on `circ_func` between q1 and q2. The end residuals must be of opposite
// sign or zero; otherwise the search returns kCulvertFailed. `iter` receives the number of steps
// taken.
double zbrent(int shape, double D, double B, double c, double H, double q1, double q2,
              double tol, int* iter) {
    auto f = [&](double q) { return circ_func(shape, D, B, c, H, q); };
    double a = q1, b = q2, fa = f(a), fb = f(b);
    if (!(fa * fb <= 0.0)) { // a residual that is not a number brackets nothing either
        line(channel_msg::kZbrentProblem);
        line(channel_msg::kZbrentBracket);
        return kCulvertFailed;
    }
    // b is the best estimate, c the point that keeps the root bracketed with b, a the previous b.
    double cc = b, fc = fb, d = b - a, e = d;
    for (int it = 1; it <= 100; ++it) {
        *iter = it;
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            cc = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = cc;
            cc = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // The tolerance grows with |b|, so large discharges converge to a relative rather than an
        // absolute accuracy.
        const double tol1 = 6e-8 * std::fabs(b) + 0.5 * tol;
        const double m = 0.5 * (cc - b);
        if (std::fabs(m) <= tol1 || fb == 0.0) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            // Secant step when only two points are known, inverse quadratic otherwise.
            const double s = fb / fa;
            double p, q;
            if (a == cc) {
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else {
                const double qa = fa / fc, rb = fb / fc;
                p = s * (2.0 * m * qa * (qa - rb) - (b - a) * (rb - 1.0));
                q = (qa - 1.0) * (rb - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            // The interpolated step is accepted only while it stays well inside the bracket and is
            // less than half the step before last.
            if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m; // the interpolation would leave the bracket or converge too slowly
                e = d;
            }
        } else {
            d = m;
            e = d;
        }
        a = b;
        fa = fb;
        // A step is never shorter than tol1, which guarantees progress towards the midpoint side.
        b += std::fabs(d) > tol1 ? d : std::copysign(tol1, m);
        fb = f(b);
    }
    line(channel_msg::kZbrentMaxIter);
    return kCulvertFailed;
}

// `flow_type` codes the branch taken: 1–2 inlet control (1 on steep barrels), 3 partly drowned
// outlet, 4 drowned outlet, 5 orifice, 6 full barrel, and 0 for no flow. It is negative when the
// flow runs from `tw` to `hw`.
void culv_flow(const hydr_element& el, int index, double hw, double tw, double* q,
               int* flow_type, double* y, double* a) {
    const int shape = shape_of(el);
    const double L = el.length, zu = el.upinvert, B = el.width, n = el.rough_coeff;
    const double c = el.culvert_coeff;
    double zd = el.downinvert, S0 = el.slope;
    const double D = shape == CULV_ROUND ? B : el.height;
    const double Cd = hw > tw ? el.coeff_forward : el.coeff_reverse;
    *a = 3.14 * D * D / 2.0;
    *y = D;
    *flow_type = 0;
    *q = 0.0;
    if (L < 1e-4) {
        line(channel_msg::kCulvZeroLength1);
        std::printf(channel_msg::kCulvZeroLength2, index);
        *q = kCulvertFailed;
        return;
    }
    // A downstream invert below 1e-4 counts as not given: the slope places it.
    if (zd >= 1e-4)
        S0 = (zu - zd) / L;
    else
        zd = zu - S0 * L;
    double sign = 1.0, hi = hw, lo = tw, zi = zu, zo = zd;
    // For reverse flow (equal levels included), the two ends swap and the slope changes sign, so
    // the branches below always see the higher level as the headwater.
    if (!(tw < hw)) {
        sign = -1.0;
        hi = tw;
        lo = hw;
        zi = zd;
        zo = zu;
        S0 = -S0;
    }
    if (hi < zi || hi < zo) return;
    // The headwater ratio is measured from the inlet invert on steep barrels (slope above 0.01)
    // and from the outlet invert otherwise. For example, D = 1, hi = 11.2 and zi = 10 give 1.2.
    const double HWD = S0 > 0.01 ? (hi - zi) / D : (hi - zo) / D;
    double Q = 0.0;
    int type = 0;
    // In this long mild-barrel block, later tests overwrite Q and type, so a drowned outlet or a
    // ratio of 1.5 or more ends as full-barrel flow.
    if (L > 40.0 * D && S0 < 0.01) {
        if (HWD < 1.5 && zo < lo && lo < zo + D) {
            *y = ((lo - zo) + 0.7 * (hi - zi)) / 2.0;
            Q = partial_barrel_flow(shape, D, B, *y, hi - lo, n, L);
            type = 3;
        }
        if (HWD < 1.5 && lo <= zo + 1e-6) {
            *y = 0.5 * (hi - zi);
            Q = partial_barrel_flow(shape, D, B, *y, hi - lo, n, L);
            type = 2;
        }
        // A drowned outlet fills the barrel whatever the headwater ratio.
        if (HWD >= 1.5 || lo >= zo + D) {
            double af = 0.0, r = 0.0;
            full_section(shape, D, B, &af, &r);
            // When the tailwater is above mid-height of the outlet, the head is measured to the
            // tailwater; otherwise it is measured to that mid-height.
            if (lo > D / 2.0 + zo) {
                Q = barrel_flow(af, r, hi - lo, n, L);
                type = 4;
            } else {
                Q = barrel_flow(af, r, hi - (D / 2.0 + zo), n, L);
                type = 6;
            }
        }
    } else if (HWD < 1.5 && lo < 0.7 * (hi - zi) + zo) {
        // Inlet control with a free outlet.
        double H;
        if (S0 > 0.01) {
            H = hi - zi;
            type = 1;
        } else {
            H = hi - zo;
            type = 2;
        }
        if (H < 0.01) {
            type = 0;
        } else if (shape == CULV_ROUND) {
            // The coefficient blends from Cd at ratio 0 to c at ratio 1.5. For example, at ratio
            // 0.75 it is the mean of the two; c below 0.01 uses Cd alone.
            const double coef = c < 0.01 ? Cd : c * HWD / 1.5 + (1.0 - HWD / 1.5) * Cd;
            // q2 is the bracket's upper end, an estimate from the area at depth H (or full, once H
            // exceeds D); the lower end is 1e-4.
            const double q2 = D > H ? coef * area_calc(shape, D, B, H) * kSqrtTwoG * std::sqrt(H / 3.0)
                                    : coef * area_calc(shape, D, B, D) * kSqrtTwoG *
                                          std::sqrt(0.4 * H);
            int iter = 0;
            Q = zbrent(shape, D, B, coef, H, 1e-4, q2, 1e-4, &iter);
            if (Q == kCulvertFailed) {
                line(channel_msg::kZbrentFailed1);
                std::printf(channel_msg::kZbrentFailed2, index);
                *q = kCulvertFailed;
                return;
            }
            crit_calc(shape, D, B, Q, y);
            double yc2 = 0.0;
            crit_calc(shape, D, B, q2, &yc2);
            *a = area_calc(shape, D, B, yc2);
        } else if (shape == CULV_BOX) {
            *y = 2.0 * H / 3.0;
            *a = *y * B;
            Q = c * *a * kSqrtTwoG * std::sqrt(H - *y);
        }
        // An oval barrel under inlet control passes nothing (warned at start-up).
    } else if (HWD < 1.5 && lo < zo + D) {
        // Outlet partly submerged.
        double at = 0.0, p = 0.0, t = 0.0;
        culvsec(D, lo - zo, B, shape, &at, &p, &t);
        Q = Cd * at * std::sqrt(kTwoG * (hi - lo));
        type = 3;
    } else if (lo - zo >= D) {
        // Outlet submerged (the headwater ratio is then at least 1 on mild barrels; steep
        // barrels with a drowned outlet flow full too).
        double af = 0.0, r = 0.0;
        full_section(shape, D, B, &af, &r);
        // Barrels of 15 or less ignore friction (k = 1); longer ones add Manning losses to the
        // orifice head.
        const double k = L <= 15.0 ? 1.0 : 1.0 + kTwoG * n * n * Cd * Cd * L / std::pow(r, 4.0 / 3.0);
        Q = Cd * af * std::sqrt(2.0 * 9.81 * (hi - lo) / k);
        type = 4;
    } else if (HWD >= 1.5 && lo < zo + D) {
        // Orifice or full barrel, whichever passes less.
        double af = 0.0, r = 0.0;
        full_section(shape, D, B, &af, &r);
        const double q5 = Cd * af * kSqrtTwoG * std::sqrt(hi - zi);
        const double q6 = Cd * af * std::sqrt(kTwoG * (hi - (D + zo)));
        if (q6 > q5) {
            Q = q5;
            type = 5;
        } else {
            Q = q6;
            type = 6;
        }
    }
    *q = Q * sign;
    *flow_type = type * static_cast<int>(sign);
}

// Refits `el.culvert_coeff` on every call, then computes the real flow with it. The fit runs the
// element with headwater 1.5 and 1.49 diameters above the upstream invert and tailwater at the
// downstream invert. It sets c = q1 / (a1·sqrt(2g(1.49D − y1))), lowers any c above 1 to 0.99, and
// uses `coeff_forward` when the fit gives no finite value. The start value 1.07 serves the two
// fitting runs.
double culvert_element_flow(hydr_element& el, int index, int link, double hw, double tw) {
    const int shape = shape_of(el);
    const double Dc = shape == CULV_ROUND ? el.width : el.height;
    const double zd = el.downinvert >= 1e-4 ? el.downinvert : el.upinvert - el.slope * el.length;
    double q1 = 0.0, q = 0.0, y1 = 0.0, a1 = 0.0, yy = 0.0, aa = 0.0;
    int type = 0;
    bool fit_ok = true;
    el.culvert_coeff = 1.07;
    culv_flow(el, index, 1.5 * Dc + el.upinvert, zd, &q1, &type, &yy, &aa);
    if (q1 == kCulvertFailed) {
        stop_for_link(channel_msg::kLinkErrorFirst, link);
        fit_ok = false;
    }
    culv_flow(el, index, 1.49 * Dc + el.upinvert, zd, &q, &type, &y1, &a1);
    if (q == kCulvertFailed) {
        stop_for_link(channel_msg::kLinkErrorNext, link);
        fit_ok = false;
    }
    const double rad = (1.49 * Dc - y1) * kTwoG;
    double c = fit_ok && rad > 0.0 ? q1 / (a1 * std::sqrt(rad)) : NAN;
    if (std::isfinite(c)) {
        if (c > 1.0) c = 0.99;
        el.culvert_coeff = c;
    } else {
        el.culvert_coeff = el.coeff_forward;
    }
    culv_flow(el, index, hw, tw, &q, &type, &yy, &aa);
    if (q == kCulvertFailed) {
        stop_for_link(channel_msg::kLinkErrorNext, link);
    }
    return q;
}

double structure_link_flow(main_var_struct* var, int link, double** q, double** area,
                           double dt_sub, double step_len, double now) {
    const int u = var->chan->uslinks[link][1];
    const int d = var->chan->dslink[link];
    const int* lt = var->chan->ltype;
    const bool u_lake = is_lake_or_flooded(lt[u]);
    const bool d_lake = is_lake_or_flooded(lt[d]);
    const double hw =
        u_lake ? var->chan->lake_elev[var->chan->lake2link[u]] : var->chan->yp[var->chan->nx[u]][u];
    const double tw = d_lake ? var->chan->lake_elev[var->chan->lake2link[d]] : var->chan->yp[1][d];
    double Q = 0.0;
    const strel& s = var->chan->struct_links[link];
    for (int e = s.first_element; e <= s.last_element; ++e) {
        hydr_element& el = var->chan->hydr_elements[e];
        double qe = 0.0;
        switch (el.type) {
        case HYDR_WEIR:
            weir_flow(el, hw, tw, 0.0, 0.0, &qe);
            break;
        case HYDR_SAG_WEIR:
            sag_weir_flow(el, hw, tw, 0.0, 0.0, &qe);
            break;
        case HYDR_ROUND_CULVERT:
        case HYDR_OVAL_CULVERT:
        case HYDR_RECT_CULVERT:
            // A culvert with both levels at or below its inverts passes nothing and skips the
            // fitting.
            if (hw - el.upinvert < 1e-16 && tw - el.downinvert < 1e-16) break;
            qe = culvert_element_flow(el, e, link, hw, tw);
            if (qe == kCulvertFailed) qe = 0.0; // the run stops after this step
            break;
        case HYDR_RATING_CURVE:
            qe = elValFromElev_rating(hw, el.elev_series);
            break;
        case HYDR_SCHEDULED_RELEASE:
            qe = tsValFromTime(now, el.time_series);
            break;
        case HYDR_RULE_CURVE:
            qe = elValFromElev_rule(hw, el.elev_series);
            break;
        default:
            break;
        }
        Q += qe;
    }
    // The sub-step's share of a lake's volume, or the whole water of the neighbouring node.
    const double share = step_len > 0.0 ? dt_sub / step_len : 1.0;
    // The discharge cannot draw more in the sub-step than the giving side holds. For example, V =
    // 100, dt_sub = 10 and Q = 15 are lowered to 10.
    if (Q > 1e-16) {
        const double V = u_lake ? share * var->chan->lake_volume[var->chan->lake2link[u]]
                                : var->chan->chan_dx[u] * area[var->chan->nx[u]][u];
        if (V - Q * dt_sub < 0.0) Q = V / dt_sub;
        if (Q < 0.0) Q = 0.0;
    } else if (Q < -1e-16) {
        const double V = d_lake ? share * var->chan->lake_volume[var->chan->lake2link[d]]
                                : var->chan->chan_dx[d] * area[1][d];
        if (Q * dt_sub + V < 0.0) Q = -V / dt_sub;
        if (Q > 0.0) Q = 0.0;
    }
    // Both nodes carry the limited discharge: the node or lake above gives exactly what the
    // node below receives.
    q[1][link] = q[2][link] = Q;
    return Q;
}

// Checks each structure link: it must have exactly one upstream link, must not be the outlet, must
// not sit directly below another structure, and a sag weir must be taller than wide with a
// positive length. Oval culverts only print a warning and do not fail the check.
bool check_structure_links(main_var_struct* var) {
    bool ok = true;
    for (int link = 1; link <= var->chan->links; ++link) {
        if (!is_structure(var->chan->ltype[link])) continue;
        if (var->chan->ndep[link] > 1) {
            std::printf(channel_msg::kStructManyUpstream, link, var->chan->ndep[link]);
            ok = false;
        } else if (var->chan->ndep[link] < 1) {
            std::printf(channel_msg::kStructNoUpstream, link);
            ok = false;
        }
        if (link == var->chan->links) {
            std::printf(channel_msg::kStructIsOutlet, link);
            ok = false;
        }
        // A structure takes its levels from the node or lake on each side; between two
        // structures there is neither, and the water between them is lost. The lower one of
        // each pair says so.
        const int up = var->chan->ndep[link] >= 1 ? var->chan->uslinks[link][1] : 0;
        if (up >= 1 && is_structure(var->chan->ltype[up])) {
            std::printf(channel_msg::kStructInSeries, link, up);
            ok = false;
        }
        // Without element records, only the topology checks apply.
        if (var->chan->struct_links == nullptr) continue;
        const strel& s = var->chan->struct_links[link];
        for (int e = s.first_element; e <= s.last_element; ++e) {
            const hydr_element& el = var->chan->hydr_elements[e];
            if (el.type == HYDR_SAG_WEIR && !(el.height > el.width && el.length > 0.0)) {
                std::printf(channel_msg::kSagWeirShape, e, link);
                ok = false;
            } else if (el.type == HYDR_OVAL_CULVERT) {
                std::printf(channel_msg::kOvalInletControl, e, link);
            }
        }
    }
    // Each fault wrote its own line.
    if (!ok) raise_error(ERR_STOP);
    return ok;
}
