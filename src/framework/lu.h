// Dense LU decomposition (Crout's method with implicit row scaling and partial pivoting) and
// the solve with its factors, on 1-based row-pointer matrices. Shared by the storm-sewer
// solver and the estimation toolbox; neither allocates.
#pragma once

// Replaces a[1..n][1..n] by the LU factors of a row-permuted copy; indx gets the interchanges,
// d the parity, `scale` (n + 1 entries) is work. A later row wins a pivot tie; a zero pivot
// becomes 1e-20. 0, or the number of the first row whose elements are all zero (nothing
// decomposed).
int lu_decompose(double** a, int n, int* indx, double* d, double* scale);
// Solves A x = b in place in b with the factors of lu_decompose; the forward sums start at the
// first non-zero (or NaN) element of the permuted right-hand side.
void lu_solve(double** a, int n, const int* indx, double* b);
