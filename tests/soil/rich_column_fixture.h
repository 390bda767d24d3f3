// A hand-made Richards column for the soil tests: owning vectors behind a rich_column view, with
// one soil (Brooks-Corey or Haverkamp) on every node.
#pragma once

#include <cmath>
#include <vector>

#include "soil/retention.h"

namespace soil_test {

// Holds both the Brooks-Corey and the Haverkamp values at once, because set_soil copies every
// field onto a node whichever retention model a test then uses; wp and fc become the node's
// wilting point and field capacity.
struct soil_params {
    double ks = 1.0, thetas = 0.4, thetar = 0.05;
    double lam = 0.5, bp = -20.0;                      // Brooks-Corey
    double alpha = 40.0, beta = 4.0, A = 1e6, B = 4.0; // Haverkamp
    double wp = 0.1, fc = 0.25;
};

// The Haverkamp et al. (1977) sand.
inline soil_params haverkamp_sand() {
    soil_params p;
    p.ks = 34.0;
    p.thetas = 0.287;
    p.thetar = 0.075;
    p.A = 1.175e6;
    p.B = 4.74;
    p.beta = 3.96;
    // The root is chosen so that alpha raised to beta gives back 1.611e6.
    p.alpha = std::pow(1.611e6, 1.0 / 3.96);
    return p;
}

class test_column {
  public:
    // One extra slot makes room for index 0, so nodes run 1..nodes. Every vector is zeroed first,
    // then each slot, index 0 included, gets the soil p. Only then is col pointed at the vectors'
    // storage.
    explicit test_column(int nodes, const soil_params& p = soil_params()) : size_(nodes + 1) {
        for (std::vector<double>* v : all())
            v->assign(size_, 0.0);
        for (int j = 0; j < size_; ++j)
            set_soil(j, p);
        rich_column& c = col;
        c.PHEAD = phead.data(), c.KHEAD = khead.data(), c.THETA = theta.data();
        c.WATCAP = watcap.data(), c.WATFLUX = watflux.data(), c.SOURCE = source.data();
        c.DZ = dz.data(), c.KS = ks.data(), c.THETAS = thetas.data(), c.THETAR = thetar.data();
        c.THETAWP = thetawp.data(), c.THETAFC = thetafc.data(), c.LAM = lam.data();
        c.BP = bp.data(), c.thehac = thehac.data(), c.BChc = bchc.data();
        c.ALPHA = alpha.data(), c.BETA = beta.data(), c.AHAV = ahav.data(), c.BHAV = bhav.data();
    }
    // A default copy would copy col's raw pointers, which would still point into the source
    // object's vectors.
    test_column(const test_column&) = delete;
    test_column& operator=(const test_column&) = delete;

    // Writes into the vectors in place, so col sees the change without being rebound. Going
    // through here keeps thehac and bchc in step with thetas, lam and bp.
    void set_soil(int j, const soil_params& p) {
        ks[j] = p.ks, thetas[j] = p.thetas, thetar[j] = p.thetar, thetawp[j] = p.wp;
        thetafc[j] = p.fc, lam[j] = p.lam, bp[j] = p.bp;
        thehac[j] = brooks_junction_theta(p.thetas, p.lam);
        bchc[j] = brooks_junction_head(p.bp, p.lam);
        alpha[j] = p.alpha, beta[j] = p.beta, ahav[j] = p.A, bhav[j] = p.B;
    }

    // Any resize can move a vector's storage and leave col pointing at the old block.
    std::vector<double> phead, khead, theta, watcap, watflux, source, dz, ks, thetas, thetar,
        thetawp, thetafc, lam, bp, thehac, bchc, alpha, beta, ahav, bhav;
    rich_column col;

  private:
    // Sizing in the constructor covers only what is listed here, so a new vector must be added
    // both here and to col's bindings.
    std::vector<std::vector<double>*> all() {
        return {&phead,  &khead,  &theta,  &watcap,  &watflux, &source, &dz,
                &ks,     &thetas, &thetar, &thetawp, &thetafc, &lam,    &bp,
                &thehac, &bchc,   &alpha,  &beta,    &ahav,    &bhav};
    }
    int size_;
};

} // namespace soil_test
