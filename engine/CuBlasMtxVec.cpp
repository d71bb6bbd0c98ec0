// TVec and TMtx, whose arithmetic runs on the device through the CuBlas wrappers, the device
// LU solve CuLUSolve, and TDeviceSession, which starts and stops the device library.
#include "CuBlasMtxVec.h"

#include "CuBlas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// engine_device is compiled as one unit, so each device operation can take the wrapper and
// library calls it makes inline: that removes most of the cost of its dozens of tiny calls.
#if defined(__GNUC__)
#define DEVICE_OPERATION [[gnu::flatten]]
#else
#define DEVICE_OPERATION
#endif

namespace {

// Device addresses of the operation in progress, shared by every vector and matrix: the first
// operand and result of a vector operation, the second operand of Add and Sub, and the
// matrix and right-hand side of an LU solve. Each operation allocates into them when it
// starts and releases the blocks before it returns, so device operations must not overlap.
double* DevVecA = nullptr;
double* DevVecB = nullptr;
double* DevMat = nullptr;
double* DevRhs = nullptr;

constexpr int kDoubleSize = static_cast<int>(sizeof(double));

// Copies n doubles one element at a time (as bit patterns), first to last. The values were
// mostly stored one by one just before; a block copy would read them with wider loads, which
// wait for those stores to reach the cache instead of taking their data directly. The empty
// asm keeps the compiler from turning the loop into a block-copy call or vector moves.
inline void CopyElements(double* to, const double* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, from + i, sizeof(bits));
        asm("" : "+r"(bits));
        std::memcpy(to + i, &bits, sizeof(bits));
    }
}

// The address `elements` doubles after a device block. A block whose allocation failed is
// nil; addresses into it stay nil, so every later call on them is refused by the library
// instead of touching memory that is not there.
double* DeviceAddress(double* block, std::ptrdiff_t elements) {
    return block != nullptr ? block + elements : nullptr;
}

// The vector operations are compiled once for each length up to this one, with the length a
// constant: the library calls they make are inlined, so each loop over the elements unrolls
// and a value the operation has just stored to its device block is taken from the register it
// was stored from instead of being loaded back. The engine's circuits have a few unknowns.
constexpr int kLengthsCompiledApart = 8;

// Calls op with n: as std::integral_constant<int, n> when 1 <= n <= kLengthsCompiledApart,
// else as an int.
template <class TOperation>
inline decltype(auto) WithLength(int n, TOperation&& op) {
    static_assert(kLengthsCompiledApart == 8, "one case below per length");
    switch (n) {
    case 1:
        return op(std::integral_constant<int, 1>{});
    case 2:
        return op(std::integral_constant<int, 2>{});
    case 3:
        return op(std::integral_constant<int, 3>{});
    case 4:
        return op(std::integral_constant<int, 4>{});
    case 5:
        return op(std::integral_constant<int, 5>{});
    case 6:
        return op(std::integral_constant<int, 6>{});
    case 7:
        return op(std::integral_constant<int, 7>{});
    case 8:
        return op(std::integral_constant<int, 8>{});
    default:
        return op(n);
    }
}

// Self := Self + alpha * V on the device, for Add (alpha 1) and Sub (alpha -1). Inlined into
// each, so the library's test of alpha is decided when compiling.
inline void AddScaledOnDevice(TVec& self, const TVec& v, double alpha, int n) {
    assert(v.Length() >= n);
    CuAlloc(n, kDoubleSize, DevVecA);
    CuAlloc(n, kDoubleSize, DevVecB);
    devlib::cublasSetVector(n, kDoubleSize, self.Data(), 1, DevVecA, 1);
    devlib::cublasSetVector(n, kDoubleSize, v.Data(), 1, DevVecB, 1);
    CuDaxpy(n, alpha, DevVecB, 1, DevVecA, 1);
    devlib::cublasGetVector(n, kDoubleSize, DevVecA, 1, self.Data(), 1);
    CuFree(DevVecB);
    CuFree(DevVecA);
}

} // namespace

// ---- TVec ----

void TVec::SetLength(int n) {
    // std::vector keeps the first min(old, n) values and value-initialises (0.0) added ones.
    FValues.resize(static_cast<std::size_t>(n));
    FLength = n;
}

DEVICE_OPERATION void TVec::Add(const TVec& v) {
    WithLength(FLength, [&](auto n) { AddScaledOnDevice(*this, v, 1.0, n); });
}

DEVICE_OPERATION void TVec::Sub(const TVec& v) {
    WithLength(FLength, [&](auto n) { AddScaledOnDevice(*this, v, -1.0, n); });
}

namespace {

// Self := a * Self on the device. Inlined into Scale and Zero, so Zero's scaling by 0.0 takes
// the library's zero path without testing for it.
inline void ScaleOnDevice(TVec& self, double a, int n) {
    CuAlloc(n, kDoubleSize, DevVecA);
    devlib::cublasSetVector(n, kDoubleSize, self.Data(), 1, DevVecA, 1);
    CuDscal(n, a, DevVecA, 1);
    devlib::cublasGetVector(n, kDoubleSize, DevVecA, 1, self.Data(), 1);
    CuFree(DevVecA);
}

} // namespace

DEVICE_OPERATION void TVec::Scale(double a) {
    WithLength(FLength, [&](auto n) { ScaleOnDevice(*this, a, n); });
}

// The elements become what the device's scaling by 0.0 gives (exact zeros, NaN included);
// the host writes no zeros itself.
DEVICE_OPERATION void TVec::Zero() {
    WithLength(FLength, [&](auto n) { ScaleOnDevice(*this, 0.0, n); });
}

DEVICE_OPERATION double TVec::Norm2() const {
    return WithLength(FLength, [&](auto length) {
        const int n = length;
        CuAlloc(n, kDoubleSize, DevVecA);
        devlib::cublasSetVector(n, kDoubleSize, FValues.data(), 1, DevVecA, 1);
        const double norm = CuDnrm2(n, DevVecA, 1);
        CuFree(DevVecA);
        return norm;
    });
}

// ---- TMtx ----

void TMtx::SetSize(int rows, int cols) {
    // Elements keep their array index; added ones are 0.0. The column count is not kept.
    FValues.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    FRows = rows;
}

void TMtx::SetColumn(const TVec& v, int col) {
    const std::size_t length = static_cast<std::size_t>(v.Length());
    assert(static_cast<std::size_t>(col) * length + length <= FValues.size());
    CopyElements(FValues.data() +
                     static_cast<std::ptrdiff_t>(col) * static_cast<std::ptrdiff_t>(length),
                 v.Data(), length);
}

double TMtx::GetValue(int row, int col) const {
    return FValues[static_cast<std::size_t>(row) +
                   static_cast<std::size_t>(FRows) * static_cast<std::size_t>(col)];
}

// ---- LU solve ----

namespace {

// Pivots of smaller magnitude end the solve, leaving X as it was.
constexpr double kPivotThreshold = 1e-15;

// 1 / value formed in extended precision and rounded to a double, the host arithmetic the
// multipliers and solution components are built from.
double HostReciprocal(double value) {
    return static_cast<double>(1.0L / value);
}

// Reads one double from the device. A read that fails leaves 0.0, which the pivot test
// treats as a singular step.
double ReadElement(const double* deviceAddress) {
    double value = 0.0;
    devlib::cudaMemcpy(&value, deviceAddress, sizeof(double), devlib::cudaMemcpyDeviceToHost);
    return value;
}

} // namespace

namespace {

inline void LUSolveOnDevice(const TMtx& A, const TVec& B, TVec& X, int n) {
    assert(B.Length() >= n && X.Length() >= n);
    const std::ptrdiff_t ld = n;
    // Element (i, j) of the matrix copy and element i of the right-hand side copy.
    const auto at = [ld](std::ptrdiff_t i, std::ptrdiff_t j) {
        return DeviceAddress(DevMat, i + ld * j);
    };
    const auto rhs = [](std::ptrdiff_t i) { return DeviceAddress(DevRhs, i); };

    CuAlloc(n, kDoubleSize, DevRhs);
    CuAlloc(n * n, kDoubleSize, DevMat);
    devlib::cublasSetVector(n, kDoubleSize, B.Data(), 1, DevRhs, 1);
    devlib::cublasSetVector(n * n, kDoubleSize, A.Data(), 1, DevMat, 1);

    // Elimination with partial pivoting; each interchange is applied at once to whole rows of
    // the matrix (multipliers included) and to the right-hand side.
    for (int k = 0; k < n; ++k) {
        const int pivotRow = k + CuIdamax(n - k, at(k, k), 1) - 1;
        if (pivotRow != k) {
            CuDswap(n, at(pivotRow, 0), n, at(k, 0), n);
            CuDswap(1, rhs(pivotRow), 1, rhs(k), 1);
        }
        double pivot = 0.0;
        devlib::cublasGetVector(1, kDoubleSize, at(k, k), 1, &pivot, 1);
        // A NaN pivot fails this test and the elimination goes on with it.
        if (std::fabs(pivot) < kPivotThreshold) {
            CuFree(DevMat);
            CuFree(DevRhs);
            return;
        }
        if (k + 1 < n) {
            const int rest = n - k - 1;
            CuDscal(rest, HostReciprocal(pivot), at(k + 1, k), 1);
            CuDger(rest, rest, -1.0, at(k + 1, k), 1, at(k, k + 1), n, at(k + 1, k + 1), n);
        }
    }

    // Forward substitution with the unit lower triangle.
    for (int k = 0; k < n; ++k) {
        const double bk = ReadElement(rhs(k));
        CuDaxpy(n - k - 1, -bk, at(k + 1, k), 1, rhs(k + 1), 1);
    }

    // Back substitution with the upper triangle.
    for (int k = n - 1; k >= 0; --k) {
        const double diagonal = ReadElement(at(k, k));
        CuDscal(1, HostReciprocal(diagonal), rhs(k), 1);
        const double xk = ReadElement(rhs(k));
        CuDaxpy(k, -xk, at(0, k), 1, rhs(0), 1);
    }

    devlib::cudaMemcpy(X.Data(), DevRhs, static_cast<std::size_t>(n) * sizeof(double),
                       devlib::cudaMemcpyDeviceToHost);
    CuFree(DevMat);
    CuFree(DevRhs);
}

} // namespace

DEVICE_OPERATION void CuLUSolve(const TMtx& A, const TVec& B, TVec& X) {
    WithLength(A.Rows(), [&](auto n) { LUSolveOnDevice(A, B, X, n); });
}

// ---- device library session ----

TDeviceSession::TDeviceSession() {
    devlib::cublasInit();
    devlib::cudaSetDevice(0);
}

TDeviceSession::~TDeviceSession() {
    devlib::cublasShutdown();
}
