// The handle-less wrappers over the device library: each fetches the library handle, makes
// one call with its scalars passed by address, and leaves the status in the library's error
// state, where nothing reads it.
#include "CuBlas.h"

#include <cstddef>

std::uint8_t CuAlloc(int n, int elemSize, double*& buf) noexcept {
    // The product is formed in 64 bits: a negative or wrapped 32-bit byte count would ask for
    // a block smaller than the caller goes on to use. A negative product fails the allocation.
    const long long bytes = static_cast<long long>(n) * elemSize;
    void* block = nullptr;
    const devlib::cudaError_t status =
        bytes < 0 ? devlib::cudaErrorMemoryAllocation
                  : devlib::cudaMalloc(&block, static_cast<std::size_t>(bytes));
    buf = static_cast<double*>(block);
    return status != devlib::cudaSuccess ? 3 : 0;
}

std::uint8_t CuFree(double* buf) noexcept {
    if (buf != nullptr)
        devlib::cudaFree(buf);
    return 0;
}

double CuDnrm2(int n, const double* x, int incx) noexcept {
    const devlib::cublasHandle_t handle = devlib::cublasGetCurrentCtx();
    double r = 0.0;
    devlib::cublasSetError(devlib::cublasDnrm2_v2(handle, n, x, incx, &r));
    return r;
}

void CuDscal(int n, double alpha, double* x, int incx) noexcept {
    const devlib::cublasHandle_t handle = devlib::cublasGetCurrentCtx();
    devlib::cublasSetError(devlib::cublasDscal_v2(handle, n, &alpha, x, incx));
}

void CuDaxpy(int n, double alpha, const double* x, int incx, double* y, int incy) noexcept {
    const devlib::cublasHandle_t handle = devlib::cublasGetCurrentCtx();
    devlib::cublasSetError(devlib::cublasDaxpy_v2(handle, n, &alpha, x, incx, y, incy));
}

void CuDswap(int n, double* x, int incx, double* y, int incy) noexcept {
    const devlib::cublasHandle_t handle = devlib::cublasGetCurrentCtx();
    devlib::cublasSetError(devlib::cublasDswap_v2(handle, n, x, incx, y, incy));
}

int CuIdamax(int n, const double* x, int incx) noexcept {
    const devlib::cublasHandle_t handle = devlib::cublasGetCurrentCtx();
    int r = 0;
    devlib::cublasSetError(devlib::cublasIdamax_v2(handle, n, x, incx, &r));
    return r;
}

void CuDger(int m, int n, double alpha, const double* x, int incx, const double* y, int incy,
            double* A, int lda) noexcept {
    const devlib::cublasHandle_t handle = devlib::cublasGetCurrentCtx();
    devlib::cublasSetError(devlib::cublasDger_v2(handle, m, n, &alpha, x, incx, y, incy, A, lda));
}
