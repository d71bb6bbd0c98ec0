// Mirethal's small numeric pack: index-tested vectors, a column-major matrix, LU through LAPACK.
#include "NumericPack.h"

#include <climits>
#include <cmath>

extern "C" {
// Fortran LAPACK entry points take every argument by address, and dgetrs takes the length of its
// character argument as a trailing hidden parameter.
void dgetrf_(int* m, int* n, double* a, int* lda, int* ipiv, int* info);
void dgetrs_(char* trans, int* n, int* nrhs, double* a, int* lda, int* ipiv, double* b, int* ldb,
             int* info, std::size_t transLength);
}

namespace {

// The message names the operation, e.g. "Add: vector lengths differ (3 and 4)".
void RequireSameLength(const TVec& a, const TVec& b, const char* operation) {
    if (a.Length() != b.Length())
        throw ENumericPack(std::string(operation) + ": vector lengths differ (" +
                           std::to_string(a.Length()) + " and " + std::to_string(b.Length()) + ")");
}

} // namespace

namespace NumericPack {

// Returns the index unchanged so the accessors can test and subscript in one expression; on an
// empty vector every index throws.
std::size_t TVec::Checked(std::size_t index) const {
    if (index >= values_.size())
        throw ENumericPack("Index " + std::to_string(index) + " out of range for a vector of " +
                           std::to_string(values_.size()) + " elements");
    return index;
}

void TVec::SetZero() {
    for (double& v : values_)
        v = 0.0;
}

// Each element goes through the index-tested operator[], so a range past either vector's end
// throws partway, leaving the elements before it already copied; a count of zero tests nothing.
void TVec::CopyRange(const TVec& source, std::size_t sourceStart, std::size_t destStart,
                     std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        (*this)[destStart + k] = source[sourceStart + k];
}

// The squares are summed unscaled: an empty vector gives 0, and an element of 1e200 makes the sum,
// and so the norm, infinite.
double TVec::Norm() const {
    double sum = 0.0;
    for (double v : values_)
        sum += v * v;
    return std::sqrt(sum);
}

TVec operator+(const TVec& a, const TVec& b) {
    RequireSameLength(a, b, "Add");
    TVec result(a.Length());
    for (std::size_t i = 0; i < a.Length(); ++i)
        result[i] = a[i] + b[i];
    return result;
}

TVec operator-(const TVec& a, const TVec& b) {
    RequireSameLength(a, b, "Subtract");
    TVec result(a.Length());
    for (std::size_t i = 0; i < a.Length(); ++i)
        result[i] = a[i] - b[i];
    return result;
}

TVec operator*(double factor, const TVec& v) {
    TVec result(v.Length());
    for (std::size_t i = 0; i < v.Length(); ++i)
        result[i] = factor * v[i];
    return result;
}

TVec Concat(const TVec& a, const TVec& b) {
    TVec result(a.Length() + b.Length());
    result.CopyRange(a, 0, 0, a.Length());
    result.CopyRange(b, 0, a.Length(), b.Length());
    return result;
}

// Column-major: in a matrix of order 3, element (1,2) sits at 2*3+1 = 7.
std::size_t TMtx::Index(std::size_t row, std::size_t column) const {
    if (row >= order_ || column >= order_)
        throw ENumericPack("Index (" + std::to_string(row) + "," + std::to_string(column) +
                           ") out of range for a matrix of order " + std::to_string(order_));
    return column * order_ + row;
}

double TMtx::operator()(std::size_t row, std::size_t column) const {
    return values_[Index(row, column)];
}

// The length is tested before any write, so a wrong-sized vector leaves the column untouched.
void TMtx::SetColumn(std::size_t column, const TVec& values) {
    if (values.Length() != order_)
        throw ENumericPack("SetColumn: a column of " + std::to_string(values.Length()) +
                           " elements for a matrix of order " + std::to_string(order_));
    for (std::size_t row = 0; row < order_; ++row)
        values_[Index(row, column)] = values[row];
}

TVec LUSolve(const TMtx& m, const TVec& b) {
    if (b.Length() != m.Order())
        throw ENumericPack("LUSolve: a right-hand side of " + std::to_string(b.Length()) +
                           " elements for a matrix of order " + std::to_string(m.Order()));
    // LAPACK takes its sizes as int, so larger orders are refused before the cast.
    if (m.Order() > static_cast<std::size_t>(INT_MAX))
        throw ENumericPack("LUSolve: matrix too large");
    int n = static_cast<int>(m.Order());
    // An order of zero returns an empty vector without calling LAPACK.
    if (n == 0)
        return TVec();

    // LAPACK overwrites its arguments: factor a copy so the caller's matrix stays as it was.
    std::vector<double> lu(m.Data(), m.Data() + m.Order() * m.Order());
    std::vector<double> x(b.Data(), b.Data() + b.Length());
    std::vector<int> pivots(m.Order());
    int lda = n;
    int info = 0;
    dgetrf_(&n, &n, lu.data(), &lda, pivots.data(), &info);
    // A positive info means the factorization finished but U has an exactly zero diagonal element,
    // so the solve would divide by it.
    if (info > 0) {
        const std::string i = std::to_string(info);
        throw ENumericPack("LUSolve: LU factorization: U(" + i + "," + i + ") = 0 (singular)");
    }
    if (info < 0)
        throw ENumericPack("LUSolve: LU factorization: illegal argument " + std::to_string(-info));

    char trans = 'N';
    int nrhs = 1;
    int ldb = n;
    // The trailing 1 is the length of the one-character trans argument.
    dgetrs_(&trans, &n, &nrhs, lu.data(), &lda, pivots.data(), x.data(), &ldb, &info, 1);
    if (info < 0)
        throw ENumericPack("LUSolve: LU solve: illegal argument " + std::to_string(-info));

    // Copies the solution through the tested accessor into a vector of Order() elements.
    TVec result(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        result[i] = x[i];
    return result;
}

} // namespace NumericPack
