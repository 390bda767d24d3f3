// Small numerical routines of the estimation toolbox's global searches: the multi-level single
// linkage critical distance, the logarithm of the gamma function it needs, and the index sort
// by which the -tr and -mlsl modes rank their samples.
#pragma once

#include "calibration/toolbox/pest_control.h"

// The critical distance after kN sets drawn, over the box of the adjustable parameters' held
// bounds with the record's mlslSigma (0 for kN = 1). Returns 0.
int alphak(const PESTControlFile* c, int kN, double* distance);
// The Bayesian stopping rule of the MLSL search: m the sets kept (not rounded), w the distinct
// minima found; true when the expected number of minima is within half of w.
bool tb_bayes_stop(double m, int w);
// ln Gamma(xx) for xx > 0 (Lanczos series).
double gammln(double xx);
// indx[1..n] := the indices of arr[1..n] in ascending order of value (quicksort with a median
// of three, insertion sort on short pieces); arr is left unchanged. A piece stack deeper than
// 50 ends the process through the toolbox's fatal error exit.
void indexx(int n, const double* arr, int* indx);
