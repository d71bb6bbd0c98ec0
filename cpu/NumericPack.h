// Mirethal's small numeric pack: a real vector and a square column-major matrix whose every
// element access is index-tested, and the dense LU solve through LAPACK.
// Exports: ENumericPack, TVec, TMtx, LUSolve (namespace NumericPack, brought into the global
// namespace for Mirethal's code).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// The engine of the other two programs has vector and matrix classes of the same names; the
// namespace keeps the two apart in a program that links both (the window benchmark does).
namespace NumericPack {

// Raised for an element index outside a vector or matrix and for a singular LU factorization.
class ENumericPack : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A vector of doubles. Elements are read and written through index-tested accessors only, so
// a residual written past the end of a short vector is an exception, not a stray write.
class TVec {
  public:
    TVec() = default;
    // A vector of the given length, zero-filled.
    explicit TVec(std::size_t length) : values_(length, 0.0) {}
    TVec(std::initializer_list<double> values) : values_(values) {}

    std::size_t Length() const { return values_.size(); }
    // New elements are zero; surviving elements keep their values.
    void SetLength(std::size_t length) { values_.resize(length, 0.0); }
    void SetZero();

    double operator[](std::size_t index) const { return values_[Checked(index)]; }
    double& operator[](std::size_t index) { return values_[Checked(index)]; }

    // Copies count elements of source, starting at sourceStart, to this vector's destStart.
    void CopyRange(const TVec& source, std::size_t sourceStart, std::size_t destStart,
                   std::size_t count);

    // Euclidean norm: the square root of the sum of the squares (NaN when an element is NaN).
    double Norm() const;

    const double* Data() const { return values_.data(); }

  private:
    std::size_t Checked(std::size_t index) const;

    std::vector<double> values_;
};

// Element-wise a + b and a - b; both vectors must have the same length.
TVec operator+(const TVec& a, const TVec& b);
TVec operator-(const TVec& a, const TVec& b);
// Every element multiplied by factor.
TVec operator*(double factor, const TVec& v);
// [a; b].
TVec Concat(const TVec& a, const TVec& b);

// A square matrix of doubles held column by column.
class TMtx {
  public:
    explicit TMtx(std::size_t order) : order_(order), values_(order * order, 0.0) {}

    std::size_t Order() const { return order_; }
    double operator()(std::size_t row, std::size_t column) const;
    // Sets one column from a vector of Order() elements.
    void SetColumn(std::size_t column, const TVec& values);

    const double* Data() const { return values_.data(); }

  private:
    std::size_t Index(std::size_t row, std::size_t column) const;

    std::size_t order_;
    std::vector<double> values_;
};

// Solves m * x = b by LU factorization with partial pivoting (LAPACK dgetrf, dgetrs) without
// transposition. Throws ENumericPack "LUSolve: LU factorization: U(i,i) = 0 (singular)", i the
// 1-based index of the first zero pivot, when the factorization meets one. m and b are kept.
TVec LUSolve(const TMtx& m, const TVec& b);

} // namespace NumericPack

using NumericPack::Concat;
using NumericPack::ENumericPack;
using NumericPack::LUSolve;
using NumericPack::TMtx;
using NumericPack::TVec;
