/*
 * Allocates vectors, matrices and a 3-D array whose valid indices run over caller-chosen ranges.
 * It does this by offsetting malloc'd pointers so that the lower bound lands on slot 1 of each
 * block and slot 0 stays spare. A matrix is a row-pointer array over one contiguous element block,
 * and the tensor adds a level of column pointers. Each free call undoes the same offsets, so it
 * needs the lower bounds used at allocation. Any refused range or failed allocation ends the
 * process through slm_nrerror.
 */
#include "calibration/toolbox/one_based.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "calibration/calibration_messages.h"

namespace {

// Number of elements of a block over lo..hi plus the spare slot ahead of lo; 0 when the range
// is reversed by more than one (an empty range nh = nl - 1 still takes the spare slot).
std::size_t block_count(std::int64_t lo, std::int64_t hi) {
    if (hi < lo - 1) return 0;
    return static_cast<std::size_t>(hi - lo + 2);
}

// Allocates count elements or ends the process with `message`.
template <typename T> T* take(std::size_t count, const char* message) {
    // A reversed range (count 0) and a byte size that would overflow size_t are refused like a
    // failed malloc; slm_nrerror does not return.
    if (count == 0 || count > SIZE_MAX / sizeof(T)) slm_nrerror(message);
    void* p = std::malloc(count * sizeof(T));
    if (!p) slm_nrerror(message);
    return static_cast<T*>(p);
}

template <typename T> T* one_based_vector(std::int64_t nl, std::int64_t nh, const char* message) {
    T* block = take<T>(block_count(nl, nh), message);
    // The block is shifted so that v[nl] is block[1]. For example, nl 1 and nh 3 allocate 4
    // elements, and v[1..3] are block[1..3].
    return block + 1 - nl;
}

template <typename T> void release_vector(T* v, std::int64_t nl) {
    // The block start is recovered from the nl given at allocation, so the caller must pass that
    // same value.
    std::free(v + nl - 1);
}

template <typename T>
T** one_based_matrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch) {
    const std::size_t rows_plus = block_count(nrl, nrh);
    const std::size_t cols_plus = block_count(ncl, nch);
    if (rows_plus == 0 || cols_plus == 0) slm_nrerror(calibration_msg::kAllocMatrix1);
    const std::size_t nrow = rows_plus - 1;
    const std::size_t ncol = cols_plus - 1;
    // An empty row range still keeps the element block's handle in its first slot.
    T** rows = take<T*>(rows_plus < 2 ? 2 : rows_plus, calibration_msg::kAllocMatrix1);
    rows = rows + 1 - nrl;
    if (ncol != 0 && nrow > (SIZE_MAX - 1) / ncol) slm_nrerror(calibration_msg::kAllocMatrix2);
    // The element block holds nrow*ncol elements plus the spare slot; the check above keeps that
    // product from overflowing.
    T* elems = take<T>(nrow * ncol + 1, calibration_msg::kAllocMatrix2);
    rows[nrl] = elems + 1 - ncl;
    for (std::int64_t i = nrl + 1; i <= nrh; ++i)
        rows[i] = rows[i - 1] + ncol;
    return rows;
}

template <typename T> void release_matrix(T** m, std::int64_t nrl, std::int64_t ncl) {
    // The element block is freed first, because its address is read from the row array that is
    // freed next.
    std::free(m[nrl] + ncl - 1);
    std::free(m + nrl - 1);
}

} // namespace

// Prints the message to stderr between a fixed head and tail, then exits with status 1; callers
// rely on it never returning.
void slm_nrerror(const char* message) {
    std::fprintf(stderr, "%s", calibration_msg::kNrErrorHead);
    std::fprintf(stderr, "%s\n", message);
    std::fprintf(stderr, "%s", calibration_msg::kNrErrorTail);
    std::exit(1);
}

float* vector(std::int64_t nl, std::int64_t nh) {
    return one_based_vector<float>(nl, nh, calibration_msg::kAllocVector);
}
int* ivector(std::int64_t nl, std::int64_t nh) {
    return one_based_vector<int>(nl, nh, calibration_msg::kAllocIvector);
}
unsigned char* cvector(std::int64_t nl, std::int64_t nh) {
    return one_based_vector<unsigned char>(nl, nh, calibration_msg::kAllocCvector);
}
std::uint64_t* lvector(std::int64_t nl, std::int64_t nh) {
    return one_based_vector<std::uint64_t>(nl, nh, calibration_msg::kAllocLvector);
}
double* dvector(std::int64_t nl, std::int64_t nh) {
    return one_based_vector<double>(nl, nh, calibration_msg::kAllocDvector);
}
// The free functions ignore their upper bounds; only the lower bound locates the block.
void free_vector(float* v, std::int64_t nl, std::int64_t) {
    release_vector(v, nl);
}
void free_ivector(int* v, std::int64_t nl, std::int64_t) {
    release_vector(v, nl);
}
void free_cvector(unsigned char* v, std::int64_t nl, std::int64_t) {
    release_vector(v, nl);
}
void free_lvector(std::uint64_t* v, std::int64_t nl, std::int64_t) {
    release_vector(v, nl);
}
void free_dvector(double* v, std::int64_t nl, std::int64_t) {
    release_vector(v, nl);
}

float** matrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch) {
    return one_based_matrix<float>(nrl, nrh, ncl, nch);
}
double** dmatrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch) {
    return one_based_matrix<double>(nrl, nrh, ncl, nch);
}
int** imatrix(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch) {
    return one_based_matrix<int>(nrl, nrh, ncl, nch);
}
void free_matrix(float** m, std::int64_t nrl, std::int64_t, std::int64_t ncl, std::int64_t) {
    release_matrix(m, nrl, ncl);
}
void free_dmatrix(double** m, std::int64_t nrl, std::int64_t, std::int64_t ncl, std::int64_t) {
    release_matrix(m, nrl, ncl);
}
void free_imatrix(int** m, std::int64_t nrl, std::int64_t, std::int64_t ncl, std::int64_t) {
    release_matrix(m, nrl, ncl);
}

float** submatrix(float** a, std::int64_t oldrl, std::int64_t oldrh, std::int64_t oldcl,
                  std::int64_t, std::int64_t newrl, std::int64_t newcl) {
    const std::size_t rows_plus = block_count(oldrl, oldrh);
    // Only a new row-pointer array is allocated. It points into a's storage, so writes through it
    // change a, and free_submatrix releases just this array.
    float** m = take<float*>(rows_plus, calibration_msg::kAllocSubmatrix);
    m = m + 1 - newrl;
    const std::int64_t shift = oldcl - newcl;
    for (std::int64_t i = oldrl, j = newrl; i <= oldrh; ++i, ++j)
        m[j] = a[i] + shift;
    return m;
}
void free_submatrix(float** b, std::int64_t nrl, std::int64_t, std::int64_t, std::int64_t) {
    std::free(b + nrl - 1);
}

float** convert_matrix(float* a, std::int64_t nrl, std::int64_t nrh, std::int64_t ncl,
                       std::int64_t nch) {
    const std::size_t rows_plus = block_count(nrl, nrh);
    const std::size_t cols_plus = block_count(ncl, nch);
    if (cols_plus == 0) slm_nrerror(calibration_msg::kAllocConvert);
    const std::size_t ncol = cols_plus - 1;
    float** m = take<float*>(rows_plus, calibration_msg::kAllocConvert);
    m = m + 1 - nrl;
    // Wraps a flat row-major array without copying: m[nrl][ncl] is a[0], and each following row
    // starts ncol elements later.
    float* row = a - ncl;
    for (std::int64_t i = nrl; i <= nrh; ++i, row += ncol)
        m[i] = row;
    return m;
}
void free_convert_matrix(float** b, std::int64_t nrl, std::int64_t, std::int64_t, std::int64_t) {
    std::free(b + nrl - 1);
}

float*** f3tensor(std::int64_t nrl, std::int64_t nrh, std::int64_t ncl, std::int64_t nch,
                  std::int64_t ndl, std::int64_t ndh) {
    const std::size_t rows_plus = block_count(nrl, nrh);
    const std::size_t cols_plus = block_count(ncl, nch);
    const std::size_t deps_plus = block_count(ndl, ndh);
    if (rows_plus == 0 || cols_plus == 0 || deps_plus == 0)
        slm_nrerror(calibration_msg::kAllocTensor1);
    const std::size_t nrow = rows_plus - 1, ncol = cols_plus - 1, ndep = deps_plus - 1;
    float*** t = take<float**>(rows_plus < 2 ? 2 : rows_plus, calibration_msg::kAllocTensor1);
    t = t + 1 - nrl;
    if (ncol != 0 && nrow > (SIZE_MAX - 1) / ncol) slm_nrerror(calibration_msg::kAllocTensor2);
    const std::size_t ncols = nrow * ncol + 1;
    float** cols = take<float*>(ncols < 2 ? 2 : ncols, calibration_msg::kAllocTensor2);
    t[nrl] = cols + 1 - ncl;
    if (ndep != 0 && nrow * ncol > (SIZE_MAX - 1) / ndep)
        slm_nrerror(calibration_msg::kAllocTensor3);
    // For example, a 2x2x2 range starting at 1 takes 5 column pointers and 9 elements.
    float* elems = take<float>(nrow * ncol * ndep + 1, calibration_msg::kAllocTensor3);
    t[nrl][ncl] = elems + 1 - ndl;
    for (std::int64_t j = ncl + 1; j <= nch; ++j)
        t[nrl][j] = t[nrl][j - 1] + ndep;
    for (std::int64_t i = nrl + 1; i <= nrh; ++i) {
        t[i] = t[i - 1] + ncol;
        // Row i's first column starts ncol*ndep elements after row i-1's. In the 2x2x2 case,
        // t[2][1] is elems+4 and t[2][2][2] is elems[8].
        t[i][ncl] = t[i - 1][ncl] + ncol * ndep;
        for (std::int64_t j = ncl + 1; j <= nch; ++j)
            t[i][j] = t[i][j - 1] + ndep;
    }
    return t;
}
void free_f3tensor(float*** t, std::int64_t nrl, std::int64_t, std::int64_t ncl, std::int64_t,
                   std::int64_t ndl, std::int64_t) {
    // Blocks are freed innermost first, because each block's address is read from the level above
    // it.
    std::free(t[nrl][ncl] + ndl - 1);
    std::free(t[nrl] + ncl - 1);
    std::free(t + nrl - 1);
}

void dmmult(double** a, int a_rows, int a_cols, double** b, int b_rows, int b_cols, double** c) {
    if (a_cols != b_rows) {
        std::fprintf(stderr, calibration_msg::kDmmultMismatch, a_cols, b_rows);
        std::exit(1);
    }
    for (int i = 1; i <= a_rows; ++i)
        for (int j = 1; j <= b_cols; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= a_cols; ++k)
                sum += a[i][k] * b[k][j];
            // c must be distinct from a and b, because entries of c are written while rows of a
            // and columns of b are still being read.
            c[i][j] = sum;
        }
}

// The length of x is not checked: x needs entries 1..a_cols, y needs entries 1..a_rows, and y must
// not be x.
void dmvmult(double** a, int a_rows, int a_cols, const double* x, int, double* y) {
    for (int i = 1; i <= a_rows; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= a_cols; ++j)
            sum += a[i][j] * x[j];
        y[i] = sum;
    }
}

// b receives the a_cols x a_rows transpose and must be a separate matrix.
void dmtranspose(double** a, int a_rows, int a_cols, double** b) {
    for (int i = 1; i <= a_rows; ++i)
        for (int j = 1; j <= a_cols; ++j)
            b[j][i] = a[i][j];
}

// Each entry is read before it is written, so b may be a itself.
void dmsmy(double** a, int rows, int cols, double s, double** b) {
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            b[i][j] = a[i][j] * s;
}

void dmadd(double** a, int rows, int cols, double** b, double** c) {
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            c[i][j] = a[i][j] + b[i][j];
}

void dvsub(const double* a, int n, const double* b, double* c) {
    for (int i = 1; i <= n; ++i)
        c[i] = a[i] - b[i];
}

// Writes the '* title' line, the 'M rows cols' line, then one line per row. The code adds no
// separator between entries, so format must carry its own spacing.
void dWriteMatrix(FILE* stream, const char* title, double** a, int rows, int cols,
                  const char* format) {
    std::fprintf(stream, "* %s", title);
    std::fprintf(stream, "\nM %d %d", rows, cols);
    for (int i = 1; i <= rows; ++i) {
        std::fputc('\n', stream);
        for (int j = 1; j <= cols; ++j)
            std::fprintf(stream, format, a[i][j]);
    }
    std::fputc('\n', stream);
}
