// Tridiagonal solver shared by the soil columns and the groundwater rows: elimination and back
// substitution without pivoting, which the diagonally dominant systems of both allow.
#pragma once

// Solves c[j] x[j-1] + b[j] x[j] + a[j] x[j+1] = d[j] for j = first..last (c[first] and a[last]
// are not read) and leaves x in d; b is overwritten by the eliminated diagonal. A zero pivot
// gives non-numbers in d, which the callers test for.
void thomas(int first, int last, const double* a, double* b, const double* c, double* d);
