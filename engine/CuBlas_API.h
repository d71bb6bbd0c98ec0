// The BLAS and vector-transfer calls the engine makes on device memory.
// Exports (namespace devlib): cublasStatus_t and its codes, cublasHandle_t, cublasSetVector,
// cublasGetVector and the double-precision calls cublasDnrm2_v2, cublasDscal_v2,
// cublasDaxpy_v2, cublasDswap_v2, cublasIdamax_v2, cublasDger_v2.
#pragma once

namespace devlib {

enum cublasStatus_t : int {
    CUBLAS_STATUS_SUCCESS = 0,
    CUBLAS_STATUS_NOT_INITIALIZED = 1,
    CUBLAS_STATUS_ALLOC_FAILED = 3,
    CUBLAS_STATUS_INVALID_VALUE = 7,
    CUBLAS_STATUS_MAPPING_ERROR = 11,
};

struct cublasContext;
using cublasHandle_t = cublasContext*;

// Vector transfers of n elements of elemSize bytes with strides in elements.
cublasStatus_t cublasSetVector(int n, int elemSize, const void* hostSrc, int incx, void* devDst,
                               int incy) noexcept;
cublasStatus_t cublasGetVector(int n, int elemSize, const void* devSrc, int incx, void* hostDst,
                               int incy) noexcept;

// BLAS level 1 and 2 on doubles, as the reference BLAS routines of the same names define them.
// Scalars are passed and returned by host address; a count of 0 does nothing.
cublasStatus_t cublasDnrm2_v2(cublasHandle_t handle, int n, const double* x, int incx,
                              double* result) noexcept;
cublasStatus_t cublasDscal_v2(cublasHandle_t handle, int n, const double* alpha, double* x,
                              int incx) noexcept;
cublasStatus_t cublasDaxpy_v2(cublasHandle_t handle, int n, const double* alpha, const double* x,
                              int incx, double* y, int incy) noexcept;
cublasStatus_t cublasDswap_v2(cublasHandle_t handle, int n, double* x, int incx, double* y,
                              int incy) noexcept;
// Position, counted from 1, of the first element of largest magnitude; 0 when n < 1.
cublasStatus_t cublasIdamax_v2(cublasHandle_t handle, int n, const double* x, int incx,
                               int* result) noexcept;
// A := A + alpha * x * y^T on the m x n column-major block A with leading dimension lda.
cublasStatus_t cublasDger_v2(cublasHandle_t handle, int m, int n, const double* alpha,
                             const double* x, int incx, const double* y, int incy, double* A,
                             int lda) noexcept;

} // namespace devlib
