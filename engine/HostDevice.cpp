// The device library calls of the engine, carried out in host memory: "device" blocks are
// host blocks, transfers are memory copies and the BLAS routines are plain loops with the
// semantics of the reference BLAS. The one file a build for a real graphics processor swaps.
#include "HostDevice.h"
#include "CuBlas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#define DEVLIB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEVLIB_ASAN 1
#endif
#endif
#ifdef DEVLIB_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace devlib {

// The library's process-wide state; its address is the handle.
struct cublasContext {
    cublasStatus_t lastError = CUBLAS_STATUS_SUCCESS;
    bool started = false;
    int device = 0;
};

namespace {

cublasContext theContext;

// Every block carries a header in front of the caller's bytes: its state (to refuse a double
// release), its size class and the bytes asked for, so the bytes in use are counted exactly.
struct alignas(16) BlockHeader {
    std::uint32_t state;
    std::uint32_t sizeClass;
    std::size_t bytes;
    BlockHeader* nextCached;
};

constexpr std::uint32_t kBlockInUse = 0xB10C0A11u;
constexpr std::uint32_t kBlockCached = 0xB10CCAC4u;
constexpr int kSmallestClass = 3; // 8 bytes
constexpr int kLargestClass = 40; // 1 TiB; larger requests fail
constexpr std::size_t kLargestBlock = std::size_t{1} << kLargestClass;

void MarkUnusable([[maybe_unused]] void* payload, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef DEVLIB_ASAN
    ASAN_POISON_MEMORY_REGION(payload, bytes);
#endif
}

void MarkUsable([[maybe_unused]] void* payload, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef DEVLIB_ASAN
    ASAN_UNPOISON_MEMORY_REGION(payload, bytes);
#endif
}

// Released blocks are kept on one free list per power-of-two size class and handed out again,
// so that the steady state of a run (the same few sizes allocated and released over and over)
// never reaches the system allocator. Under AddressSanitizer a cached block is poisoned, so a
// use after release is still caught.
//
// Accounting: every device operation allocates and releases a few blocks, one after another,
// so each counter the pool updates in memory is a chain of dependent updates through the whole
// run. The pool therefore updates as few counters as it can per call: an allocation adds to the
// allocation count and the bytes taken, a release call to the release-call count and (for a
// block) the bytes given back. The blocks and bytes in use are the differences; releases that
// give nothing back (nil, refused) are counted apart, off the usual path.
class BlockPool {
  public:
    constexpr BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { ReleaseCached(); }

    void* Take(std::size_t bytes) noexcept {
        if (bytes > kLargestBlock)
            return nullptr;
        const int sizeClass = std::max(kSmallestClass, static_cast<int>(std::bit_width(bytes - 1)));
        const std::size_t capacity = std::size_t{1} << sizeClass;
        BlockHeader* header = cached_[static_cast<std::size_t>(sizeClass)];
        if (header != nullptr) {
            cached_[static_cast<std::size_t>(sizeClass)] = header->nextCached;
            MarkUsable(header + 1, capacity);
        } else {
            header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + capacity));
            if (header == nullptr)
                return nullptr;
            header->sizeClass = static_cast<std::uint32_t>(sizeClass);
        }
        header->state = kBlockInUse;
        header->bytes = bytes;
        bytesTaken_ += bytes;
        ++allocations_;
        return header + 1;
    }

    // One release call: nil is accepted and gives nothing back; a block not in use is refused.
    bool Release(void* block) noexcept {
        ++releaseCalls_;
        if (block == nullptr) {
            ++emptyReleases_;
            return true;
        }
        BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
        if (header->state != kBlockInUse) {
            ++emptyReleases_;
            return false;
        }
        header->state = kBlockCached;
        bytesGiven_ += header->bytes;
        header->nextCached = cached_[header->sizeClass];
        cached_[header->sizeClass] = header;
        MarkUnusable(block, std::size_t{1} << header->sizeClass);
        return true;
    }

    void ReleaseCached() noexcept {
        for (BlockHeader*& head : cached_) {
            while (head != nullptr) {
                BlockHeader* next = head->nextCached;
                MarkUsable(head + 1, std::size_t{1} << head->sizeClass);
                std::free(head);
                head = next;
            }
        }
    }

    int BlocksInUse() const noexcept {
        return static_cast<int>(allocations_ - (releaseCalls_ - emptyReleases_));
    }
    std::size_t BytesInUse() const noexcept { return bytesTaken_ - bytesGiven_; }
    long long Allocations() const noexcept { return allocations_; }
    long long ReleaseCalls() const noexcept { return releaseCalls_; }

  private:
    std::array<BlockHeader*, kLargestClass + 1> cached_{};
    long long allocations_ = 0;
    long long releaseCalls_ = 0;
    long long emptyReleases_ = 0; // release calls with nil or a block not in use
    std::size_t bytesTaken_ = 0;
    std::size_t bytesGiven_ = 0;
};

BlockPool thePool;

// Allocation failures ordered by the tests.
int failuresToCome = 0;
int successesBeforeFailure = 0;

bool ThisAllocationFails() noexcept {
    if (successesBeforeFailure > 0) {
        --successesBeforeFailure;
        return false;
    }
    --failuresToCome;
    return true;
}

// Index of the first element a strided walk of n elements visits: the reference BLAS walks a
// vector with a negative stride from its far end.
constexpr std::ptrdiff_t FirstIndex(int n, int inc) noexcept {
    return inc < 0 ? static_cast<std::ptrdiff_t>(1 - n) * inc : 0;
}

// Contiguous transfers of doubles up to this many elements take the element-by-element path.
constexpr int kShortTransfer = 16;

// Moves one double. Loads and stores of doubles move the bit pattern unchanged (NaN payloads
// included). The empty asm makes the value opaque (see CopyDoubles).
inline void MoveDouble(double* to, const double* from) noexcept {
    double value = *from;
    asm("" : "+x"(value));
    *to = value;
}

// Copies n contiguous doubles one element at a time, first to last. The engine moves a few doubles
// at a time, and most of them were stored one by one just before (by a BLAS loop or the host). A
// block copy would read them with wider loads, which cannot take their data from the pending
// single-element stores and wait until those reach the cache; element-sized loads are forwarded at
// once. The empty asm makes each value opaque, so the compiler neither turns the loop into a
// block-copy call nor merges elements into vector moves. Up to kShortTransfer elements the copy is
// unrolled: it enters a straight run of moves at the element count and moves element n - k at step
// k, first to last, with no loop counter.
inline void CopyDoubles(void* dst, const void* src, int n) noexcept {
    const auto* from = static_cast<const double*>(src);
    auto* to = static_cast<double*>(dst);
    if (n > kShortTransfer) {
        for (int i = 0; i < n; ++i)
            MoveDouble(to + i, from + i);
        return;
    }
    const double* fromEnd = from + n;
    double* toEnd = to + n;
    const auto step = [&](std::ptrdiff_t k) { MoveDouble(toEnd - k, fromEnd - k); };
    static_assert(kShortTransfer == 16, "the run of moves below has kShortTransfer steps");
    switch (n) {
    case 16:
        step(16);
        [[fallthrough]];
    case 15:
        step(15);
        [[fallthrough]];
    case 14:
        step(14);
        [[fallthrough]];
    case 13:
        step(13);
        [[fallthrough]];
    case 12:
        step(12);
        [[fallthrough]];
    case 11:
        step(11);
        [[fallthrough]];
    case 10:
        step(10);
        [[fallthrough]];
    case 9:
        step(9);
        [[fallthrough]];
    case 8:
        step(8);
        [[fallthrough]];
    case 7:
        step(7);
        [[fallthrough]];
    case 6:
        step(6);
        [[fallthrough]];
    case 5:
        step(5);
        [[fallthrough]];
    case 4:
        step(4);
        [[fallthrough]];
    case 3:
        step(3);
        [[fallthrough]];
    case 2:
        step(2);
        [[fallthrough]];
    case 1:
        step(1);
        [[fallthrough]];
    default:
        break;
    }
}

// Writes n exact zeros (+0.0), one element at a time, for the reason given at CopyDoubles.
inline void ZeroDoubles(double* x, int n) noexcept {
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        double zero = 0.0;
        asm("" : "+x"(zero));
        x[i] = zero;
    }
}

// Copies n elements of elemSize bytes between two strided vectors, which do not overlap.
inline void CopyStrided(int n, int elemSize, const void* src, int incx, void* dst,
                        int incy) noexcept {
    const auto bytes = static_cast<std::size_t>(elemSize);
    if (incx == 1 && incy == 1) {
        if (elemSize == static_cast<int>(sizeof(double)) && n <= kShortTransfer)
            CopyDoubles(dst, src, n);
        else
            std::memmove(dst, src, static_cast<std::size_t>(n) * bytes);
        return;
    }
    const auto* from = static_cast<const unsigned char*>(src);
    auto* to = static_cast<unsigned char*>(dst);
    for (int i = 0; i < n; ++i)
        std::memmove(to + static_cast<std::ptrdiff_t>(i) * incy * elemSize,
                     from + static_cast<std::ptrdiff_t>(i) * incx * elemSize, bytes);
}

inline cublasStatus_t Transfer(int n, int elemSize, const void* src, int incx, void* dst,
                               int incy) noexcept {
    if (n < 0 || elemSize <= 0 || incx <= 0 || incy <= 0)
        return CUBLAS_STATUS_INVALID_VALUE;
    if (n == 0)
        return CUBLAS_STATUS_SUCCESS;
    if (src == nullptr || dst == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    CopyStrided(n, elemSize, src, incx, dst, incy);
    return CUBLAS_STATUS_SUCCESS;
}

// Squares below this sum may have lost digits to underflow (it is the smallest normal double
// divided by the machine epsilon), so the norm is then computed with scaling.
constexpr double kSmallestSafeSumOfSquares =
    std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();

// Euclidean norm without overflow or harmful underflow. The fast path sums the squares and
// takes the square root; only when that sum overflowed, may have underflowed or is NaN is
// the norm recomputed with every element divided by the largest magnitude. A NaN element
// gives NaN, otherwise an infinite element gives infinity.
double EuclideanNorm(int n, const double* x, int incx) noexcept {
    double sumOfSquares = 0.0;
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        const double xi = x[static_cast<std::ptrdiff_t>(i) * incx];
        sumOfSquares += xi * xi;
    }
    if (sumOfSquares >= kSmallestSafeSumOfSquares &&
        sumOfSquares <= std::numeric_limits<double>::max())
        return std::sqrt(sumOfSquares);

    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        const double magnitude = std::fabs(x[static_cast<std::ptrdiff_t>(i) * incx]);
        if (std::isnan(magnitude))
            return magnitude;
        largest = std::max(largest, magnitude);
    }
    if (largest == 0.0 || std::isinf(largest))
        return largest;
    double scaledSum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double scaled = x[static_cast<std::ptrdiff_t>(i) * incx] / largest;
        scaledSum += scaled * scaled;
    }
    return largest * std::sqrt(scaledSum);
}

} // namespace

// ---- runtime ----

cudaError_t cudaMalloc(void** devPtr, std::size_t size) noexcept {
    if (devPtr == nullptr)
        return cudaErrorInvalidValue;
    *devPtr = nullptr;
    if (failuresToCome > 0 && ThisAllocationFails())
        return cudaErrorMemoryAllocation;
    if (size == 0)
        return cudaSuccess;
    *devPtr = thePool.Take(size);
    return *devPtr != nullptr ? cudaSuccess : cudaErrorMemoryAllocation;
}

cudaError_t cudaFree(void* devPtr) noexcept {
    return thePool.Release(devPtr) ? cudaSuccess : cudaErrorInvalidDevicePointer;
}

cudaError_t cudaMemcpy(void* dst, const void* src, std::size_t count,
                       cudaMemcpyKind kind) noexcept {
    if (kind < cudaMemcpyHostToHost || kind > cudaMemcpyDeviceToDevice)
        return cudaErrorInvalidValue;
    if (count == 0)
        return cudaSuccess;
    if (dst == nullptr || src == nullptr)
        return cudaErrorInvalidValue;
    // The LU solve's element reads and its solution copy are a few whole doubles.
    if (count % sizeof(double) == 0 && count <= kShortTransfer * sizeof(double)) {
        CopyDoubles(dst, src, static_cast<int>(count / sizeof(double)));
        return cudaSuccess;
    }
    std::memmove(dst, src, count);
    return cudaSuccess;
}

cudaError_t cudaSetDevice(int device) noexcept {
    if (device != 0)
        return cudaErrorInvalidDevice;
    theContext.device = device;
    return cudaSuccess;
}

// ---- library state ----

cublasStatus_t cublasInit() noexcept {
    theContext.started = true;
    theContext.lastError = CUBLAS_STATUS_SUCCESS;
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus_t cublasShutdown() noexcept {
    theContext.started = false;
    thePool.ReleaseCached();
    return CUBLAS_STATUS_SUCCESS;
}

cublasHandle_t cublasGetCurrentCtx() noexcept {
    return &theContext;
}

void cublasSetError(cublasStatus_t status) noexcept {
    theContext.lastError = status;
}

// ---- transfers ----

cublasStatus_t cublasSetVector(int n, int elemSize, const void* hostSrc, int incx, void* devDst,
                               int incy) noexcept {
    return Transfer(n, elemSize, hostSrc, incx, devDst, incy);
}

cublasStatus_t cublasGetVector(int n, int elemSize, const void* devSrc, int incx, void* hostDst,
                               int incy) noexcept {
    return Transfer(n, elemSize, devSrc, incx, hostDst, incy);
}

// ---- BLAS ----

// The loops over the elements carry `#pragma GCC unroll 8`: the vector operations and the LU
// solve are compiled apart for each length up to 8 with these calls inlined, and an unrolled
// loop of constant length becomes straight code without a loop counter.

cublasStatus_t cublasDnrm2_v2(cublasHandle_t handle, int n, const double* x, int incx,
                              double* result) noexcept {
    if (handle != &theContext)
        return CUBLAS_STATUS_NOT_INITIALIZED;
    if (result == nullptr)
        return CUBLAS_STATUS_INVALID_VALUE;
    if (n <= 0 || incx <= 0) {
        *result = 0.0;
        return CUBLAS_STATUS_SUCCESS;
    }
    if (x == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    *result = EuclideanNorm(n, x, incx);
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus_t cublasDscal_v2(cublasHandle_t handle, int n, const double* alpha, double* x,
                              int incx) noexcept {
    if (handle != &theContext)
        return CUBLAS_STATUS_NOT_INITIALIZED;
    if (alpha == nullptr)
        return CUBLAS_STATUS_INVALID_VALUE;
    if (n <= 0 || incx <= 0)
        return CUBLAS_STATUS_SUCCESS;
    if (x == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    const double a = *alpha;
    // Scaling by zero writes exact zeros, as optimised BLAS libraries do: a NaN or an infinity
    // does not survive it (the residual is zeroed this way before every evaluation).
    if (a == 0.0) {
        if (incx == 1 && n <= kShortTransfer) {
            ZeroDoubles(x, n);
            return CUBLAS_STATUS_SUCCESS;
        }
        for (int i = 0; i < n; ++i)
            x[static_cast<std::ptrdiff_t>(i) * incx] = 0.0;
    } else {
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i)
            x[static_cast<std::ptrdiff_t>(i) * incx] *= a;
    }
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus_t cublasDaxpy_v2(cublasHandle_t handle, int n, const double* alpha, const double* x,
                              int incx, double* y, int incy) noexcept {
    if (handle != &theContext)
        return CUBLAS_STATUS_NOT_INITIALIZED;
    if (alpha == nullptr)
        return CUBLAS_STATUS_INVALID_VALUE;
    if (n <= 0)
        return CUBLAS_STATUS_SUCCESS;
    if (x == nullptr || y == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    const double a = *alpha;
    if (a == 0.0) // the reference routine leaves y untouched for alpha = 0
        return CUBLAS_STATUS_SUCCESS;
    if (incx == 1 && incy == 1) {
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i)
            y[i] = y[i] + a * x[i];
        return CUBLAS_STATUS_SUCCESS;
    }
    std::ptrdiff_t ix = FirstIndex(n, incx);
    std::ptrdiff_t iy = FirstIndex(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy)
        y[iy] = y[iy] + a * x[ix];
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus_t cublasDswap_v2(cublasHandle_t handle, int n, double* x, int incx, double* y,
                              int incy) noexcept {
    if (handle != &theContext)
        return CUBLAS_STATUS_NOT_INITIALIZED;
    if (n <= 0)
        return CUBLAS_STATUS_SUCCESS;
    if (x == nullptr || y == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    std::ptrdiff_t ix = FirstIndex(n, incx);
    std::ptrdiff_t iy = FirstIndex(n, incy);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i, ix += incx, iy += incy)
        std::swap(x[ix], y[iy]);
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus_t cublasIdamax_v2(cublasHandle_t handle, int n, const double* x, int incx,
                               int* result) noexcept {
    if (handle != &theContext)
        return CUBLAS_STATUS_NOT_INITIALIZED;
    if (result == nullptr)
        return CUBLAS_STATUS_INVALID_VALUE;
    if (n <= 0 || incx <= 0) {
        *result = 0;
        return CUBLAS_STATUS_SUCCESS;
    }
    if (x == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    // Only a strictly larger magnitude moves the position, so the first of equal magnitudes
    // wins (and a NaN, which compares false, is never taken after the first element).
    int position = 1;
    double largest = std::fabs(x[0]);
#pragma GCC unroll 8
    for (int i = 1; i < n; ++i) {
        const double magnitude = std::fabs(x[static_cast<std::ptrdiff_t>(i) * incx]);
        if (magnitude > largest) {
            largest = magnitude;
            position = i + 1;
        }
    }
    *result = position;
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus_t cublasDger_v2(cublasHandle_t handle, int m, int n, const double* alpha,
                             const double* x, int incx, const double* y, int incy, double* A,
                             int lda) noexcept {
    if (handle != &theContext)
        return CUBLAS_STATUS_NOT_INITIALIZED;
    if (alpha == nullptr || m < 0 || n < 0 || incx == 0 || incy == 0 || lda < std::max(1, m))
        return CUBLAS_STATUS_INVALID_VALUE;
    if (m == 0 || n == 0)
        return CUBLAS_STATUS_SUCCESS;
    if (x == nullptr || y == nullptr || A == nullptr)
        return CUBLAS_STATUS_MAPPING_ERROR;
    const double a = *alpha;
    if (a == 0.0) // the reference routine leaves A untouched for alpha = 0
        return CUBLAS_STATUS_SUCCESS;
    // Every element of the block is updated, also for a zero y(j), so an infinite or NaN x
    // shows in the result instead of being skipped.
    const std::ptrdiff_t firstX = FirstIndex(m, incx);
    std::ptrdiff_t jy = FirstIndex(n, incy);
#pragma GCC unroll 8
    for (int j = 0; j < n; ++j, jy += incy) {
        const double factor = a * y[jy];
        double* column = A + static_cast<std::ptrdiff_t>(j) * lda;
        std::ptrdiff_t ix = firstX;
#pragma GCC unroll 8
        for (int i = 0; i < m; ++i, ix += incx)
            column[i] = column[i] + x[ix] * factor;
    }
    return CUBLAS_STATUS_SUCCESS;
}

// ---- accounting and test hooks ----

namespace hostmem {

int BlocksInUse() noexcept {
    return thePool.BlocksInUse();
}
std::size_t BytesInUse() noexcept {
    return thePool.BytesInUse();
}
long long AllocationCount() noexcept {
    return thePool.Allocations();
}
long long ReleaseCallCount() noexcept {
    return thePool.ReleaseCalls();
}

void FailAllocations(int count, int succeedFirst) noexcept {
    failuresToCome = std::max(0, count);
    successesBeforeFailure = std::max(0, succeedFirst);
}

cublasStatus_t LastStoredError() noexcept {
    return theContext.lastError;
}
bool LibraryStarted() noexcept {
    return theContext.started;
}

} // namespace hostmem

} // namespace devlib
