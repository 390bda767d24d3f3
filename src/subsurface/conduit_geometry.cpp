#include "subsurface/conduit_geometry.h"

#include <cmath>
#include <cstdio>

#include "subsurface/subsurface_messages.h"

namespace {

constexpr double kPi = 3.1415926; // the full-pipe values keep this rounding
constexpr double kGravity = 9.81;

// Fitted ratios of the arch section at relative depth f: area, hydraulic radius, top width.
double arch_area(double f) {
    return -0.48046422 * f * f * f + 0.450552317 * f * f + 0.850625935 * f - 0.0265118802;
}
double arch_radius(double f) {
    return -0.526837711 * f * f * f * f + 1.04200851 * f * f * f - 1.32389992 * f * f +
           1.1666329 * f - 0.0382820242;
}
double arch_top(double f) {
    return -5.88560436 * f * f * f * f + 11.9256017 * f * f * f - 9.66782176 * f * f +
           3.13077957 * f + 0.656758295;
}

void lines(const char* a, const char* b) {
    std::printf("%s\n%s\n", a, b);
}

} // namespace

void superlink_culvsec(double D, double y, double B, int kind, double* area,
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
            *area = r * r * theta - (r - y) * r * std::sin(theta);
            *wetted_perimeter = D * theta;
            *top_width = D * std::sin(theta);
        }
        break;
    }
    case 2: {
        if (y <= 0.0) {
            *area = *wetted_perimeter = *top_width = 0.0;
        } else {
            const double f = y < D ? y / D : 1.0;
            *area = arch_area(f) * D * B;
            *wetted_perimeter = *area / (arch_radius(f) * D);
            *top_width = arch_top(f) * B;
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

double superlink_area_calc(int kind, double D, double B, double y) {
    if (kind == 1) {
        const double r = D / 2.0;
        const double a = std::acos((r - y) / r);
        return r * r * a - (r - y) * r * std::sin(a);
    }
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
            const double A = r * r * theta - (r - y) * r * std::sin(theta);
            const double P = D * theta;
            const double R = A / P;
            const double T = D * std::sin(theta);
            const double Qm = (1.0 / n) * A * std::pow(R, 2.0 / 3.0) * root_s;
            const double dP = 2.0 / std::sqrt(1.0 - 4.0 * (r - y) * (r - y) / (D * D));
            const double dQ =
                (1.0 / n) * root_s *
                ((2.0 / 3.0) * std::pow(R, -1.0 / 3.0) * (T / P - A * std::pow(P, -2.0) * dP) * A +
                 std::pow(R, 2.0 / 3.0) * T);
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
