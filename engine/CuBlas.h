// The device library's start-up, shut-down and error state, and the handle-less wrappers
// through which the rest of the engine reaches the device.
// Exports: devlib::cublasInit, cublasShutdown, cublasGetCurrentCtx, cublasSetError; CuAlloc,
// CuFree, CuDnrm2, CuDscal, CuDaxpy, CuDswap, CuIdamax, CuDger.
#pragma once

#include "CuBlas_API.h"
#include "UCudaRT_V2.h"

#include <cstdint>

namespace devlib {

cublasStatus_t cublasInit() noexcept;
cublasStatus_t cublasShutdown() noexcept;
// The library handle every BLAS call takes first; fetched anew by every wrapper call.
cublasHandle_t cublasGetCurrentCtx() noexcept;
// Stores the status of the BLAS call just made as the library's error state.
void cublasSetError(cublasStatus_t status) noexcept;

} // namespace devlib

// Allocation in a status-byte form: 0 on success, 3 when the device allocation failed (buf is
// then nil). The byte count is n * elemSize.
std::uint8_t CuAlloc(int n, int elemSize, double*& buf) noexcept;
// Releases buf; nil makes no library call. Always 0. The caller's variable is not cleared.
std::uint8_t CuFree(double* buf) noexcept;

// BLAS in the calling form of the reference routines, without a handle: scalars by value,
// scalar results as the function's result. Each status goes to the library's error state.
double CuDnrm2(int n, const double* x, int incx) noexcept;
void CuDscal(int n, double alpha, double* x, int incx) noexcept;
void CuDaxpy(int n, double alpha, const double* x, int incx, double* y, int incy) noexcept;
void CuDswap(int n, double* x, int incx, double* y, int incy) noexcept;
int CuIdamax(int n, const double* x, int incx) noexcept;
void CuDger(int m, int n, double alpha, const double* x, int incx, const double* y, int incy,
            double* A, int lda) noexcept;
