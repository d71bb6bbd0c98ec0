// The host-memory device library and the CuBlas wrappers: allocation status and accounting,
// transfers, and the BLAS semantics the engine relies on (IDAMAX from 1 and first of ties,
// strides and leading dimensions, counts of 0, scaling by zero, an overflow-safe norm).
#include "CuBlas.h"
#include "CuBlasMtxVec.h"
#include "DeviceTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A device block holding a copy of host values, released when the test is done with it.
class DeviceBlock {
  public:
    // Allocates one 8-byte element per host value and expects status 0, then copies the values in
    // with stride 1 on both sides, so the block starts as an exact image of the vector.
    explicit DeviceBlock(const std::vector<double>& values)
        : size_(static_cast<int>(values.size())) {
        EXPECT_EQ(CuAlloc(size_, 8, address_), 0);
        devlib::cublasSetVector(size_, 8, values.data(), 1, address_, 1);
    }
    // The destructor needs no check: CuFree of nil returns 0 without a release call, and a failed
    // CuAlloc leaves the address nil.
    ~DeviceBlock() { CuFree(address_); }
    // Copying is deleted so two objects never free the same address; a second release of a block
    // is refused with an error.
    DeviceBlock(const DeviceBlock&) = delete;
    DeviceBlock& operator=(const DeviceBlock&) = delete;

    double* Address() const { return address_; }
    // Reads back all size_ elements, including any that a strided call skipped, so tests can
    // compare the whole block against the expected contents.
    std::vector<double> Read() const {
        std::vector<double> values(static_cast<std::size_t>(size_));
        devlib::cublasGetVector(size_, 8, address_, 1, values.data(), 1);
        return values;
    }

  private:
    int size_;
    double* address_ = nullptr;
};

using DeviceLibrary = DeviceTest;

// ---- allocation ----

TEST_F(DeviceLibrary, AllocationCountsBlocksAndBytesUntilReleased) {
    // AllocationCount keeps growing across tests, so this test checks the difference from this
    // baseline rather than an absolute number.
    const long long before = devlib::hostmem::AllocationCount();
    double* first = nullptr;
    double* second = nullptr;
    EXPECT_EQ(CuAlloc(3, 8, first), 0);
    EXPECT_EQ(CuAlloc(9, 8, second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 2);
    // Bytes in use are the requested sizes: (3 + 9) * 8 = 96.
    EXPECT_EQ(devlib::hostmem::BytesInUse(), 96u);
    EXPECT_EQ(devlib::hostmem::AllocationCount() - before, 2);
    EXPECT_EQ(CuFree(first), 0);
    // Releasing the first block leaves only the second: 9 * 8 = 72.
    EXPECT_EQ(devlib::hostmem::BytesInUse(), 72u);
    EXPECT_EQ(CuFree(second), 0);
}

TEST_F(DeviceLibrary, FailedAllocationGivesStatusThreeAndNil) {
    // The pointer starts at its own address, which is not nil, so the next checks prove that a
    // failed CuAlloc writes nil.
    double* block = reinterpret_cast<double*>(&block); // a stale value the failure must clear
    // Arms a single failure for the next allocation; the wrappers report a failed allocation as
    // status 3.
    devlib::hostmem::FailAllocations(1);
    EXPECT_EQ(CuAlloc(4, 8, block), 3);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0);
    // The failure was used up: the next allocation succeeds.
    EXPECT_EQ(CuAlloc(4, 8, block), 0);
    EXPECT_NE(block, nullptr);
    CuFree(block);
}

TEST_F(DeviceLibrary, FailureCanBeOrderedAfterSomeSuccesses) {
    double* blocks[3] = {};
    // One failure after two successes: blocks 0 and 1 are allocated, and block 2 fails and keeps
    // the nil it was zero-initialised with.
    devlib::hostmem::FailAllocations(1, 2);
    EXPECT_EQ(CuAlloc(1, 8, blocks[0]), 0);
    EXPECT_EQ(CuAlloc(1, 8, blocks[1]), 0);
    EXPECT_EQ(CuAlloc(1, 8, blocks[2]), 3);
    // The loop also frees the nil entry, which is harmless because CuFree of nil returns 0 and
    // makes no release call.
    for (double* block : blocks)
        CuFree(block);
}

TEST_F(DeviceLibrary, EmptyAllocationSucceedsWithNil) {
    double* block = nullptr;
    // A count of 0 requests 0 bytes, which succeeds, yields nil and adds no block.
    EXPECT_EQ(CuAlloc(0, 8, block), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0);
}

TEST_F(DeviceLibrary, NegativeOrHugeByteCountFailsTheAllocation) {
    double* block = nullptr;
    // -1 elements of 8 bytes is a negative byte count, which fails with status 3.
    EXPECT_EQ(CuAlloc(-1, 8, block), 3);
    EXPECT_EQ(block, nullptr);
    // 2^30 * 2^30 wraps to 0 in 32 bits; the request is for the true size and fails.
    EXPECT_EQ(CuAlloc(1 << 30, 1 << 30, block), 3);
    EXPECT_EQ(block, nullptr);
}

TEST_F(DeviceLibrary, FreeOfNilMakesNoCallAndReturnsZero) {
    const long long calls = devlib::hostmem::ReleaseCallCount();
    EXPECT_EQ(CuFree(nullptr), 0);
    EXPECT_EQ(devlib::hostmem::ReleaseCallCount(), calls);

    double* block = nullptr;
    CuAlloc(2, 8, block);
    EXPECT_EQ(CuFree(block), 0);
    EXPECT_EQ(devlib::hostmem::ReleaseCallCount(), calls + 1);
}

TEST_F(DeviceLibrary, SecondReleaseOfABlockIsRefused) {
    void* block = nullptr;
    // Uses the lower-level cuda-style calls directly, because the test needs the error code of the
    // second free.
    ASSERT_EQ(devlib::cudaMalloc(&block, 16), devlib::cudaSuccess);
    EXPECT_EQ(devlib::cudaFree(block), devlib::cudaSuccess);
    EXPECT_EQ(devlib::cudaFree(block), devlib::cudaErrorInvalidDevicePointer);
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0);
}

TEST_F(DeviceLibrary, ReleasedBlocksAreReusedWithoutNewSystemMemory) {
    double* first = nullptr;
    CuAlloc(7, 8, first);
    CuFree(first);
    double* again = nullptr;
    CuAlloc(6, 8, again); // same size class
    EXPECT_EQ(again, first);
    // Bytes in use follow the new request, 6 * 8 = 48, and not the 56 bytes of the reused block.
    EXPECT_EQ(devlib::hostmem::BytesInUse(), 48u);
    CuFree(again);
}

// ---- transfers ----

TEST_F(DeviceLibrary, TransfersHonourStrides) {
    const std::vector<double> host = {1, -1, 2, -2, 3, -3};
    DeviceBlock device({0, 0, 0});
    // Host stride 2 picks host elements 0, 2 and 4, which are 1, 2 and 3, and packs them into the
    // device block.
    devlib::cublasSetVector(3, 8, host.data(), 2, device.Address(), 1);
    EXPECT_EQ(device.Read(), (std::vector<double>{1, 2, 3}));

    std::vector<double> back(6, 9.0);
    // Device stride 1 and host stride 2 write positions 0, 2 and 4, leaving the 9s at the odd
    // positions untouched.
    devlib::cublasGetVector(3, 8, device.Address(), 1, back.data(), 2);
    EXPECT_EQ(back, (std::vector<double>{1, 9, 2, 9, 3, 9}));
}

TEST_F(DeviceLibrary, CopyToHostReadsTheBytesAsked) {
    DeviceBlock device({4, 5, 6});
    double element = 0.0;
    // Address() + 1 is the second double, and 8 bytes is exactly one element, so only 5 is read.
    EXPECT_EQ(devlib::cudaMemcpy(&element, device.Address() + 1, 8, devlib::cudaMemcpyDeviceToHost),
              devlib::cudaSuccess);
    EXPECT_EQ(element, 5.0);
}

TEST_F(DeviceLibrary, CallsOnANilBlockDoNothing) {
    std::vector<double> host = {1, 2};
    EXPECT_NE(devlib::cublasSetVector(2, 8, host.data(), 1, nullptr, 1),
              devlib::CUBLAS_STATUS_SUCCESS);
    EXPECT_NE(devlib::cublasGetVector(2, 8, nullptr, 1, host.data(), 1),
              devlib::CUBLAS_STATUS_SUCCESS);
    EXPECT_NE(devlib::cudaMemcpy(host.data(), nullptr, 8, devlib::cudaMemcpyDeviceToHost),
              devlib::cudaSuccess);
    // CuDscal returns nothing, so its outcome on a nil block is seen only through the stored error
    // status.
    CuDscal(2, 3.0, nullptr, 1);
    EXPECT_EQ(devlib::hostmem::LastStoredError(), devlib::CUBLAS_STATUS_MAPPING_ERROR);
    EXPECT_EQ(host, (std::vector<double>{1, 2}));
}

// Prints values as a brace-enclosed list, e.g. "{1, nan, 4}".
void PrintValues(const std::vector<double>& values, std::ostream* os) {
    *os << "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        *os << (i == 0 ? "" : ", ") << values[i];
    *os << "}";
}

// ---- IDAMAX ----

struct IdamaxCase {
    // The label used both as the printed name and as the test-name suffix.
    const char* name;
    std::vector<double> values;
    // n is the number of elements visited and may be less than values.size(); expected is a
    // position counted from 1, or 0 when n is 0.
    int n;
    int inc;
    int expected;
};

// Prints the case as its name, the values, the count, the stride and the expected position, e.g.
// "Strided: {1, 100, -3, 100, 2}, n 3, inc 2 -> 2".
void PrintTo(const IdamaxCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintValues(c.values, os);
    *os << ", n " << c.n << ", inc " << c.inc << " -> " << c.expected;
}

// Inherits DeviceTest so each parameterised case also gets the teardown checks for memory and
// armed failures.
class Idamax : public DeviceTest, public testing::WithParamInterface<IdamaxCase> {};

TEST_P(Idamax, GivesPositionFromOneOfFirstLargestMagnitude) {
    const IdamaxCase& c = GetParam();
    DeviceBlock device(c.values);
    // With the Strided case, stride 2 visits 1, -3 and 2; the largest magnitude is -3, at position
    // 2.
    EXPECT_EQ(CuIdamax(c.n, device.Address(), c.inc), c.expected);
}

// The NaN cases require a NaN in the first position to be returned and a NaN in a later position
// to be skipped; -kInf counts as the largest magnitude.
INSTANTIATE_TEST_SUITE_P(Cases, Idamax,
                         testing::Values(IdamaxCase{"FirstIsLargest", {9, 1, -2}, 3, 1, 1},
                                         IdamaxCase{"NegativeLargest", {1, -7, 3}, 3, 1, 2},
                                         IdamaxCase{"LastIsLargest", {1, 2, 3}, 3, 1, 3},
                                         IdamaxCase{"TieTakesFirst", {-4, 2, 4}, 3, 1, 1},
                                         IdamaxCase{"TieAfterFirst", {1, 5, -5, 5}, 4, 1, 2},
                                         IdamaxCase{"Strided", {1, 100, -3, 100, 2}, 3, 2, 2},
                                         IdamaxCase{"SingleElement", {0}, 1, 1, 1},
                                         IdamaxCase{"CountZero", {5}, 0, 1, 0},
                                         IdamaxCase{"LeadingNaNIsKept", {kNaN, 3, 4}, 3, 1, 1},
                                         IdamaxCase{"LaterNaNIsPassedOver", {1, kNaN, 4}, 3, 1, 3},
                                         IdamaxCase{"InfinityIsLargest", {1, -kInf, 4}, 3, 1, 2}),
                         [](const testing::TestParamInfo<IdamaxCase>& info) {
                             // The case name becomes the test-name suffix, so names must be unique
                             // and contain only letters and digits.
                             return info.param.name;
                         });

// ---- counts of 0 ----

TEST_F(DeviceLibrary, CountZeroChangesNothing) {
    const std::vector<double> start = {1, 2, 3, 4};
    DeviceBlock x(start);
    DeviceBlock y(start);
    CuDscal(0, 5.0, x.Address(), 1);
    CuDaxpy(0, 5.0, x.Address(), 1, y.Address(), 1);
    CuDswap(0, x.Address(), 1, y.Address() + 1, 1);
    // Either a row count or a column count of 0 must make the rank-one update a no-op; the leading
    // dimension 2 stays valid for both calls.
    CuDger(0, 2, 5.0, x.Address(), 1, y.Address(), 1, y.Address(), 2);
    CuDger(2, 0, 5.0, x.Address(), 1, y.Address(), 1, y.Address(), 2);
    // Only the last call's status is stored, so this checks that the final zero-count CuDger
    // succeeded.
    EXPECT_EQ(devlib::hostmem::LastStoredError(), devlib::CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(CuDnrm2(0, x.Address(), 1), 0.0);
    EXPECT_EQ(CuIdamax(0, x.Address(), 1), 0);
    EXPECT_EQ(x.Read(), start);
    EXPECT_EQ(y.Read(), start);
}

// ---- scaling, axpy, swap, ger ----

TEST_F(DeviceLibrary, ScalingByZeroWritesExactZeros) {
    // Multiplying NaN or an infinity by 0 gives NaN, and -3 * 0 gives -0, so only writing zeros
    // outright passes both checks below.
    DeviceBlock x({kNaN, kInf, -kInf, -3.0});
    CuDscal(4, 0.0, x.Address(), 1);
    for (double value : x.Read()) {
        EXPECT_EQ(value, 0.0);
        EXPECT_FALSE(std::signbit(value));
    }
}

TEST_F(DeviceLibrary, ScalingHonoursStride) {
    DeviceBlock x({1, 2, 3, 4, 5});
    // Stride 2 with a count of 3 scales positions 0, 2 and 4: 1, 3 and 5 become -2, -6 and -10,
    // while 2 and 4 are left alone.
    CuDscal(3, -2.0, x.Address(), 2);
    EXPECT_EQ(x.Read(), (std::vector<double>{-2, 2, -6, 4, -10}));
}

TEST_F(DeviceLibrary, AxpyAddsScaledXToStridedY) {
    DeviceBlock x({1, 2});
    DeviceBlock y({10, 0, 20, 0});
    // y stride 2 updates positions 0 and 2: 10 + 3 * 1 = 13 and 20 + 3 * 2 = 26; x is only read.
    CuDaxpy(2, 3.0, x.Address(), 1, y.Address(), 2);
    EXPECT_EQ(y.Read(), (std::vector<double>{13, 0, 26, 0}));
    EXPECT_EQ(x.Read(), (std::vector<double>{1, 2}));
}

TEST_F(DeviceLibrary, SwapExchangesAMatrixRowWithAVector) {
    // A 3 x 2 column-major matrix with lda 3: row 1 is elements 1 and 4.
    DeviceBlock matrix({0, 1, 2, 3, 4, 5});
    DeviceBlock vector({-1, -2});
    // Starting at element 1 with stride 3 visits elements 1 and 4, which is row 1 of the
    // column-major matrix.
    CuDswap(2, matrix.Address() + 1, 3, vector.Address(), 1);
    EXPECT_EQ(matrix.Read(), (std::vector<double>{0, -1, 2, 3, -2, 5}));
    EXPECT_EQ(vector.Read(), (std::vector<double>{1, 4}));
}

TEST_F(DeviceLibrary, RankOneUpdateTouchesOnlyItsBlockWithinTheLeadingDimension) {
    // A 4 x 3 matrix of 100s; update its 2 x 2 block at (1, 1) with lda 4, x taken with
    // stride 2 and y with stride 3.
    DeviceBlock matrix(std::vector<double>(12, 100.0));
    DeviceBlock x({1, 0, 2});
    DeviceBlock y({10, 0, 0, 20});
    // x stride 2 gives 1 and 2, and y stride 3 gives 10 and 20; the block starts at offset 5, and
    // alpha -1 subtracts x_i * y_j from each element.
    CuDger(2, 2, -1.0, x.Address(), 2, y.Address(), 3, matrix.Address() + 1 + 4 * 1, 4);
    std::vector<double> expected(12, 100.0);
    expected[1 + 4 * 1] = 100 - 1 * 10;
    expected[2 + 4 * 1] = 100 - 2 * 10;
    expected[1 + 4 * 2] = 100 - 1 * 20;
    expected[2 + 4 * 2] = 100 - 2 * 20;
    EXPECT_EQ(matrix.Read(), expected);
}

TEST_F(DeviceLibrary, RankOneUpdateRefusesALeadingDimensionBelowTheRowCount) {
    DeviceBlock matrix({1, 2, 3, 4});
    DeviceBlock x({1, 1});
    // A leading dimension of 1 is less than the 2 rows, so the call stores an invalid-value status
    // and leaves the matrix as it was.
    CuDger(2, 2, 1.0, x.Address(), 1, x.Address(), 1, matrix.Address(), 1);
    EXPECT_EQ(devlib::hostmem::LastStoredError(), devlib::CUBLAS_STATUS_INVALID_VALUE);
    EXPECT_EQ(matrix.Read(), (std::vector<double>{1, 2, 3, 4}));
    // The next call's status replaces it.
    CuDscal(1, 1.0, x.Address(), 1);
    EXPECT_EQ(devlib::hostmem::LastStoredError(), devlib::CUBLAS_STATUS_SUCCESS);
}

// ---- norm ----

struct NormCase {
    const char* name;
    std::vector<double> values;
    int inc;
    double expected;
};

// Prints the case as its name, the values, the stride and the expected norm, e.g.
// "Strided: {3, 99, -4}, inc 2 -> 5".
void PrintTo(const NormCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintValues(c.values, os);
    *os << ", inc " << c.inc << " -> " << c.expected;
}

class Norm : public DeviceTest, public testing::WithParamInterface<NormCase> {};

TEST_P(Norm, IsEuclideanWithoutOverflowOrUnderflow) {
    const NormCase& c = GetParam();
    DeviceBlock device(c.values);
    // Counts the elements that the stride reaches, rounding up: 3 values with stride 2 give (3 +
    // 1) / 2 = 2 elements, 3 and -4.
    const int n = (static_cast<int>(c.values.size()) + c.inc - 1) / c.inc;
    const double norm = CuDnrm2(n, device.Address(), c.inc);
    // A NaN compares unequal even to itself, so a NaN expectation is checked with isnan.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(norm));
    else
        EXPECT_DOUBLE_EQ(norm, c.expected);
}

// The smallest positive subnormal double.
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
    Cases, Norm,
    testing::Values(NormCase{"ThreeFour", {3, -4}, 1, 5}, NormCase{"Strided", {3, 99, -4}, 2, 5},
                    NormCase{"Zero", {0, 0, 0}, 1, 0}, NormCase{"Large", {3e300, 4e300}, 1, 5e300},
                    NormCase{"Largest",
                             {std::numeric_limits<double>::max(), 0},
                             1,
                             std::numeric_limits<double>::max()},
                    NormCase{"Small", {3e-300, -4e-300}, 1, 5e-300},
                    NormCase{"Subnormal", {3 * kTiniest, 4 * kTiniest}, 1, 5 * kTiniest},
                    NormCase{"Infinite", {1, -kInf}, 1, kInf},
                    NormCase{"NaN", {1, kNaN, 2}, 1, kNaN},
                    NormCase{"NaNAndInfinite", {kInf, kNaN}, 1, kNaN}),
    [](const testing::TestParamInfo<NormCase>& info) { return info.param.name; });

// ---- library session ----

TEST(DeviceSession, StartsTheLibraryForItsLifetime) {
    {
        // A plain TEST without the fixture, so the memory check is made explicitly after the
        // session ends.
        TDeviceSession session;
        EXPECT_TRUE(devlib::hostmem::LibraryStarted());
        TVec v;
        v.SetLength(2);
        v.SetValue(0, 3);
        v.SetValue(1, 4);
        EXPECT_EQ(v.Norm2(), 5.0);
    }
    // Leaving the scope ends the session, and the library is then reported as stopped.
    EXPECT_FALSE(devlib::hostmem::LibraryStarted());
    ExpectNoDeviceMemoryInUse();
}

TEST(DeviceSession, OnlyDeviceZeroExists) {
    EXPECT_EQ(devlib::cudaSetDevice(0), devlib::cudaSuccess);
    // Only device 0 is accepted; asking for device 1 returns an error.
    EXPECT_NE(devlib::cudaSetDevice(1), devlib::cudaSuccess);
}

} // namespace
