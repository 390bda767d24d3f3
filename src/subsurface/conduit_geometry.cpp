#include "subsurface/conduit_geometry.h"

#include <cmath>
#include <cstdio>

#include "subsurface/subsurface_messages.h"

namespace {

constexpr double kPi = 3.1415926; // the full-pipe values keep this rounding
constexpr double kGravity = 9.81;

// Fitted ratios of the arch section at relative depth f: area, hydraulic radius, top width.
constexpr double kArea[] = {-0.0265118802, 0.850625935, 0.450552317, -0.48046422};
constexpr double kRadius[] = {-0.0382820242, 1.1666329, -1.32389992, 1.04200851, -0.526837711};
constexpr double kTop[] = {0.656758295, 3.13077957, -9.66782176, 11.9256017, -5.88560436};

struct arch_ratios {
    double area, radius, top;
};

arch_ratios arch_fit(double f, arch_terms terms) {
    if (terms == arch_terms::sewer) // each term multiplied out from the left, highest first
        return {kArea[3] * f * f * f + kArea[2] * f * f + kArea[1] * f + kArea[0],
                kRadius[4] * f * f * f * f + kRadius[3] * f * f * f + kRadius[2] * f * f +
                    kRadius[1] * f + kRadius[0],
                kTop[4] * f * f * f * f + kTop[3] * f * f * f + kTop[2] * f * f + kTop[1] * f +
                    kTop[0]};
    // powers first, the terms in the culverts' own order
    const double f2 = f * f, f3 = f2 * f, f4 = f3 * f;
    return {kArea[3] * f3 + kArea[1] * f + kArea[0] + kArea[2] * f2,
            kRadius[4] * f4 + kRadius[1] * f + kRadius[0] + kRadius[2] * f2 + kRadius[3] * f3,
            kTop[1] * f + kTop[0] + kTop[2] * f2 + kTop[3] * f3 + kTop[4] * f4};
}

// Area of the circle of radius r filled to depth y, theta the half angle the surface subtends.
double circle_segment(double r, double y, double theta) {
    return r * r * theta - (r - y) * r * std::sin(theta);
}

void lines(const char* a, const char* b) {
    std::printf("%s\n%s\n", a, b);
}

} // namespace

void conduit_section(int kind, double D, double B, double y, arch_terms terms, double* area,
                     double* wetted_perimeter, double* top_width) {
    switch (kind) {
    case 1: {
        if (y < 0.0) {
            *area = *wetted_perimeter = *top_width = 0.0;
        } else if (y >= D) {
            *area = kPi * D * D / 4.0;
            *wetted_perimeter = kPi * D;
            *top_width = 0.0;
        } else {
            const double r = D / 2.0;
            const double theta = std::acos((r - y) / r);
            *area = circle_segment(r, y, theta);
            *wetted_perimeter = D * theta;
            *top_width = D * std::sin(theta);
        }
        break;
    }
    case 2: {
        if (y <= 0.0) {
            *area = *wetted_perimeter = *top_width = 0.0;
        } else {
            // The two forms differ only for a depth that is not a number: the sewer's section
            // is then full, the culvert's not a number.
            const double f =
                terms == arch_terms::sewer ? (y < D ? y / D : 1.0) : (y >= D ? 1.0 : y / D);
            const arch_ratios k = arch_fit(f, terms);
            *area = k.area * D * B;
            *wetted_perimeter = *area / (k.radius * D);
            *top_width = k.top * B;
        }
        break;
    }
    case 3: {
        if (y < 0.0) {
            *area = 0.0;
            *wetted_perimeter = *top_width = B;
        } else if (y >= D) {
            *area = D * B;
            *wetted_perimeter = 2.0 * B + 2.0 * D;
            *top_width = 0.0;
        } else {
            *area = y * B;
            *wetted_perimeter = 2.0 * y + B;
            *top_width = B;
        }
        break;
    }
    default:
        break;
    }
}

double circle_flow_area(double D, double y) {
    const double r = D / 2.0;
    return circle_segment(r, y, std::acos((r - y) / r));
}

void superlink_culvsec(double D, double y, double B, int kind, double* area,
                       double* wetted_perimeter, double* top_width) {
    conduit_section(kind, D, B, y, arch_terms::sewer, area, wetted_perimeter, top_width);
}

double superlink_area_calc(int kind, double D, double B, double y) {
    if (kind == 1) return circle_flow_area(D, y);
    return kind == 3 ? y * B : 0.0;
}

double superlink_T_calc(int kind, double D, double B, double y) {
    if (kind == 1) return D * std::sin(std::acos((2.0 * y - D) / D));
    return kind == 3 ? B : 0.0;
}

int superlink_crit_calc(int kind, double D, double B, double Q, double* yc) {
    if (kind == 3) {
        *yc = std::pow((Q / B) * (Q / B) / kGravity, 0.3333333333333);
        return 0;
    }
    if (kind == 2) {
        lines(subsurface_msg::kArchCrit, subsurface_msg::kProgramTerminated);
        return -1;
    }
    if (kind != 1) return 0;
    // Newton on z, the height of the pipe's centre above the water surface.
    const double r = D / 2.0;
    const double target = Q / std::sqrt(kGravity);
    double z = 0.001;
    double y = r - z;
    for (int count = 1;; ++count) {
        if (count > 10000) {
            lines(subsurface_msg::kCritNoConvergence, subsurface_msg::kProgramTerminatedDot);
            return -1;
        }
        const double A = superlink_area_calc(1, D, B, y);
        const double T = superlink_T_calc(1, D, B, y);
        const double s = std::sqrt(r * r - z * z);
        const double f = A * std::sqrt(A / T) - target;
        const double df =
            (-r * r - (r * r - 2.0 * z * z)) * 1.5 * std::sqrt(A) * std::pow(T, -0.5) / s +
            (-2.0 * z) * (-0.5) * std::pow(A, 1.5) * std::pow(T, -1.5) / s;
        double z_new = z - f / df;
        if (z_new < -r) z_new = 0.001 - r;
        if (z_new > r) z_new = r - 0.001;
        y = r - z_new;
        if (std::fabs(z - z_new) <= 1e-8) {
            *yc = r - z_new;
            return 0;
        }
        z = z_new;
    }
}

namespace {

// Manning's discharge of a circle of diameter D at depth y.
double circle_manning(double D, double n, double root_s, double y) {
    const double r = D / 2.0;
    const double theta = std::acos((r - y) / r);
    const double A = r * r * theta - (r - y) * r * std::sin(theta);
    return (1.0 / n) * A * std::pow(A / (D * theta), 2.0 / 3.0) * root_s;
}

// The circle's normal depth by halving [0, D]; D when the pipe cannot carry Q below full.
int circle_norm_bisect(double D, double n, double Q, double root_s, double* yn) {
    if (!std::isfinite(Q) || !std::isfinite(D) || !(D > 0.0) || !(n > 0.0)) return -1;
    if (!(Q > 0.0)) {
        *yn = 0.0;
        return 0;
    }
    if (Q >= circle_manning(D, n, root_s, D)) {
        *yn = D;
        return 0;
    }
    double lo = 0.0, hi = D;
    for (int k = 0; k < 200 && hi - lo > 1e-12 * D; ++k) {
        const double mid = 0.5 * (lo + hi);
        (circle_manning(D, n, root_s, mid) < Q ? lo : hi) = mid;
    }
    *yn = 0.5 * (lo + hi);
    return 0;
}

} // namespace

int superlink_norm_calc(int kind, double D, double B, double n, double Q, double S, double* yn) {
    if (kind == 2) {
        lines(subsurface_msg::kArchNorm, subsurface_msg::kProgramTerminated);
        return -1;
    }
    // A level (or reversed) pipe has no uniform flow: the depth that would carry any flow is
    // unbounded, and full is as deep as a pipe gets.
    if ((kind == 1 || kind == 3) && !(S > 0.0)) {
        *yn = D;
        return 0;
    }
    if (kind == 1) {
        const double r = D / 2.0;
        const double root_s = std::sqrt(S);
        double y = r / 2.0;
        for (int count = 1;; ++count) {
            if (count > 1000) {
                // Newton's step can cycle for a pipe flowing nearly full; halving the bracket
                // finds the depth there. What it cannot find is a failure.
                if (circle_norm_bisect(D, n, Q, root_s, yn) == 0) return 0;
                lines(subsurface_msg::kNormNoConvergence, subsurface_msg::kProgramTerminatedDot);
                return -1;
            }
            const double theta = std::acos((r - y) / r);
            // Each library value once: the same call twice gives the same bits.
            const double sin_theta = std::sin(theta);
            const double A = r * r * theta - (r - y) * r * sin_theta;
            const double P = D * theta;
            const double R = A / P;
            const double T = D * sin_theta;
            const double R23 = std::pow(R, 2.0 / 3.0);
            const double Qm = (1.0 / n) * A * R23 * root_s;
            const double dP = 2.0 / std::sqrt(1.0 - 4.0 * (r - y) * (r - y) / (D * D));
            const double dQ =
                (1.0 / n) * root_s *
                ((2.0 / 3.0) * std::pow(R, -1.0 / 3.0) * (T / P - A * std::pow(P, -2.0) * dP) * A +
                 R23 * T);
            const double y_new = y + (Q - Qm) / dQ;
            if (y_new >= D) {
                *yn = D;
                return 0;
            }
            if (std::fabs(y_new - y) <= 1e-8) {
                *yn = y_new;
                return 0;
            }
            y = y_new;
        }
    }
    if (kind == 3) {
        // A fixed-point step whose divisor is not the exact derivative; its fixed point is
        // Manning's depth all the same.
        const double root_s = std::sqrt(S);
        double y = D / 2.0;
        double change = 10.0;
        int count = 0;
        while (change > 1e-8) {
            const double A = B * y;
            const double P = 2.0 * y + B;
            const double Qm = std::pow(A / P, 2.0 / 3.0) * (1.0 / n) * root_s * A;
            const double y_new = y + (Q - Qm) / ((2.0 * A / P + B * B + B / P) * root_s / n);
            change = std::fabs(y_new - y);
            if (count > 250) {
                for (const char* line : subsurface_msg::kBoxNormNoConvergence)
                    std::printf("%s\n", line);
                return -1;
            }
            ++count;
            *yn = y;
            y = y_new;
        }
        return 0;
    }
    return 0;
}
