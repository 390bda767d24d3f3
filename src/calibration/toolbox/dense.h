// Dense linear algebra of the estimation toolbox on one-based double matrices (toolbox/
// one_based.h): Cholesky, LU with iterative improvement and the inverses built on it, cyclic
// Jacobi eigenvalues, singular value decomposition, Gauss-Jordan and covariance spreading.
// The optimiser's upgrade, derivative and covariance steps call them.
#pragma once

// Cholesky factor of the symmetric positive-definite a (upper triangle read): L below the
// diagonal of a, its diagonal in p. A pivot sum <= 0 ends the process.
void choldc(double** a, int n, double* p);
// Solves A x = b from the factors of choldc.
void cholsl(double** a, int n, const double* p, const double* b, double* x);
// In-place LU decomposition with scaled partial pivoting; indx gets the interchanges, d the
// sign of the permutation. A zero row sets *status to 1 and leaves a untouched; the flag is
// never cleared here. A zero pivot becomes 1e-20.
void ludcmp(double** a, int n, int* indx, double* d, int* status);
// Solves A x = b in place in b from the output of ludcmp.
void lubksb(double** a, int n, const int* indx, double* b);
// One step of iterative improvement of x for A x = b (alud, indx from ludcmp of a).
void mprove(double** a, double** alud, int n, const int* indx, const double* b, double* x);
// ainv = a^-1; a is overwritten by its LU factors; a zero row leaves ainv untouched.
void dinverse(double** a, int n, double** ainv);
// The same, setting *status to 1 (never clearing it) when a has a zero row.
void dinverse2(double** a, int n, double** ainv, int* status);
// c = a^-1 b for the n x m matrix b; a is overwritten by its LU factors.
void dinverse_mult(double** a, int n, double** b, int m, double** c);
// The same with the zero-row flag of dinverse2.
void dinverse_mult2(double** a, int n, double** b, int m, double** c, int* status);
// Eigenvalues (d) and normalised eigenvectors (columns of v) of the symmetric a; nrot gets the
// rotations made. Destroys a above the diagonal. 50 sweeps without convergence end the process.
void jacobi(double** a, int n, double* d, double** v, int* nrot);
// Sorts d descending, moving the columns of v along; of equal values the later comes first.
void eigsrt(double* d, double** v, int n);
// A = U W V^T for the m x n a: a becomes U, w the singular values, v the matrix V. 30 QR
// iterations for one value without convergence end the process.
void dsvdcmp(double** a, int m, int n, double* w, double** v);
// Solves A x = b from dsvdcmp's U, W, V; a singular value of exactly 0 contributes nothing.
void dsvbksb(double** u, const double* w, double** v, int m, int n, const double* b, double* x);
// sqrt(a^2 + b^2) without overflow or underflow of the squares.
double dpythag(double a, double b);
// Gauss-Jordan with full pivoting: a becomes its inverse, the n x m b the solutions. A zero
// pivot ends the process.
void gaussj(double** a, int n, double** b, int m);
// Spreads the mfit x mfit covariance over ma x ma, zero rows and columns where ia[j] is 0.
void covsrt(double** covar, int ma, const int* ia, int mfit);
