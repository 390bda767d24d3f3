// One-based vectors and matrices of the estimation toolbox, its fatal error exit and the small
// dense matrix routines its optimiser builds the normal equations with. Unlike the model's
// zero-filled arrays these leave memory uninitialised and end the process when allocation
// fails. The toolbox's solvers (toolbox/dense.h) and search steps call them.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the three-line run-time error report with `message` in the middle to standard error
// and ends the process with status 1.
[[noreturn]] void slm_nrerror(const char* message);

// Vectors over nl..nh (nh = nl - 1 is an empty, valid range); elements are not initialised.
float* vector(std::int64_t nl, std::int64_t nh);
int* ivector(std::int64_t nl, std::int64_t nh);
unsigned char* cvector(std::int64_t nl, std::int64_t nh);
std::uint64_t* lvector(std::int64_t nl, std::int64_t nh);
double* dvector(std::int64_t nl, std::int64_t nh);
// Releases a vector given the bounds it was allocated with.
void free_vector(float* v, std::int64_t nl, std::int64_t nh);
void free_ivector(int* v, std::int64_t nl, std::int64_t nh);
void free_cvector(unsigned char* v, std::int64_t nl, std::int64_t nh);
void free_lvector(std::uint64_t* v, std::int64_t nl, std::int64_t nh);
void free_dvector(double* v, std::int64_t nl, std::int64_t nh);

// Matrices over nrl..nrh x ncl..nch: one element block, rows contiguous, plus row handles.
float** matrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch);
double** dmatrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch);
int** imatrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch);
void free_matrix(float** m, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch);
void free_dmatrix(double** m, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl,
                  std::int64_t nch);
void free_imatrix(int** m, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch);
// Row handles newrl.. over rows oldrl..oldrh of `a`, column newcl addressing old column oldcl.
float** submatrix(float** a, std::int64_t oldrl, std::int64_t oldrh, std::int64_t oldcl,
                  std::int64_t oldch, std::int64_t newrl, std::int64_t newcl);
void free_submatrix(float** b, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl,
                    std::int64_t nch);
// Row handles that index the dense row-major array `a` as [nrl..nrh][ncl..nch].
float** convert_matrix(float* a, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl,
                       std::int64_t nch);
void free_convert_matrix(float** b, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl,
                         std::int64_t nch);
// Three-index float tensor over nrl..nrh x ncl..nch x ndl..ndh.
float*** f3tensor(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch,
                  std::int64_t ndl, std::int64_t ndh);
void free_f3tensor(float*** t, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl,
                   std::int64_t nch, std::int64_t ndl, std::int64_t ndh);

// Double matrices indexed from 1; each matrix argument is followed by its row and column counts.
// c = a b; c may be a or b only when the other factor is diagonal. Ends the process when
// a_cols differs from b_rows.
void dmmult(double** a, int a_rows, int a_cols, double** b, int b_rows, int b_cols, double** c);
// y = a x (y must not be x); x_rows is not used.
void dmvmult(double** a, int a_rows, int a_cols, const double* x, int x_rows, double* y);
// b = a transposed (b has a_cols rows).
void dmtranspose(double** a, int a_rows, int a_cols, double** b);
// b = s a (b may be a).
void dmsmy(double** a, int rows, int cols, double s, double** b);
// c = a + b.
void dmadd(double** a, int rows, int cols, double** b, double** c);
// c = a - b over 1..n.
void dvsub(const double* a, int n, const double* b, double* c);
// Writes `a` under a title line, one row a line, each element with `format`.
void dWriteMatrix(FILE* stream, const char* title, double** a, int rows, int cols,
                  const char* format);
