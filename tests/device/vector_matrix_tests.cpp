// TVec and TMtx: sizing, the device arithmetic of the vector, CopyFrom's keep-your-length
// rule, column filling, and no device memory left behind by any operation.
#include "CuBlasMtxVec.h"
#include "DeviceTest.h"
#include "VecTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Zero must overwrite non-finite values, so it cannot be done by multiplying by zero: in IEEE
// arithmetic NaN * 0 and Inf * 0 both give NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using VectorTest = DeviceTest;

// ---- sizing ----

TEST_F(VectorTest, NewVectorIsEmpty) {
    TVec v;
    EXPECT_EQ(v.Length(), 0);
    EXPECT_EQ(v.Norm2(), 0.0);
}

TEST_F(VectorTest, SetLengthZeroFillsAndKeepsValues) {
    TVec v;
    v.SetLength(3);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 0, 0}));
    v.SetValue(0, 1.5);
    v.SetValue(1, -2.5);
    v.SetValue(2, 7.0);
    // Shrinking from 3 to 2 keeps the first two values and drops the value at index 2.
    v.SetLength(2);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1.5, -2.5}));
    // Growing again gives 0.0, not the value once held at that index.
    v.Resize(4);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1.5, -2.5, 0, 0}));
}

// ---- arithmetic ----

TEST_F(VectorTest, AddAndSubLeaveTheOperandUnchanged) {
    TVec self = MakeVec({1, 2, 3});
    const TVec operand = MakeVec({0.5, -4, 10});
    self.Add(operand);
    EXPECT_EQ(ValuesOf(self), (std::vector<double>{1.5, -2, 13}));
    EXPECT_EQ(ValuesOf(operand), (std::vector<double>{0.5, -4, 10}));
    self.Sub(operand);
    EXPECT_EQ(ValuesOf(self), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(operand), (std::vector<double>{0.5, -4, 10}));
}

// Self and operand are the same object here, so Sub must still give exact zeros when both
// arguments share storage.
TEST_F(VectorTest, SubFromItselfGivesZero) {
    TVec v = MakeVec({1.25, -3});
    v.Sub(v);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 0}));
}

TEST_F(VectorTest, ScaleMultipliesEveryElement) {
    TVec v = MakeVec({1, -2, 0.5});
    v.Scale(-4);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{-4, 8, -2}));
}

TEST_F(VectorTest, ZeroTurnsNaNAndInfinityIntoZero) {
    TVec v = MakeVec({kNaN, kInf, -5, 0});
    v.Zero();
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(VectorTest, Norm2LeavesTheVectorUnchanged) {
    const TVec v = MakeVec({2, -3, 6});
    // 2² + 3² + 6² = 49 and its root is exactly 7, so an exact comparison is possible.
    EXPECT_EQ(v.Norm2(), 7.0);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{2, -3, 6}));
}

TEST_F(VectorTest, Norm2OfLargeValuesDoesNotOverflow) {
    // A plain sum of squares overflows here: (6e200)² = 3.6e401 is above the largest double, about
    // 1.8e308, and gives infinity. The result sqrt(36 + 64) * 1e200 = 1e201 is only reached if the
    // norm avoids squaring the raw values.
    EXPECT_DOUBLE_EQ(MakeVec({6e200, -8e200}).Norm2(), 1e201);
}

// ---- device failure ----

TEST_F(VectorTest, FailedAllocationLeavesTheVectorAsItWas) {
    TVec v = MakeVec({1, 2});
    const TVec operand = MakeVec({10, 20});
    // With each of the two settings passed to FailAllocations, a failed Add must leave v at {1, 2}
    // and release every device block it took.
    for (int successes : {0, 1}) {
        devlib::hostmem::FailAllocations(1, successes);
        v.Add(operand);
        EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 2})) << "successes " << successes;
        ExpectNoDeviceMemoryInUse();
    }
    // Scale gets the same failure check, but only its values are compared.
    devlib::hostmem::FailAllocations(1);
    v.Scale(3);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 2}));
}

// ---- CopyFrom ----

TEST_F(VectorTest, CopyFromEqualLengthCopiesEveryElementIntoOwnStorage) {
    TVec source = MakeVec({1, 2, 3});
    TVec target = MakeVec({9, 9, 9});
    target.CopyFrom(source);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{1, 2, 3}));
    // Different Data pointers show that target keeps its own storage, and the later write to
    // source confirms that the two share nothing.
    EXPECT_NE(target.Data(), source.Data());
    source.SetValue(1, -7);
    EXPECT_EQ(target.GetValue(1), 2.0);
    EXPECT_EQ(ValuesOf(source), (std::vector<double>{1, -7, 3}));
}

TEST_F(VectorTest, CopyFromItselfKeepsValues) {
    TVec v = MakeVec({4, -5, 6});
    v.CopyFrom(v);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{4, -5, 6}));
}

TEST_F(VectorTest, CopyFromLongerSourceTakesItsFirstElements) {
    const TVec source = MakeVec({1, 2, 3, 4, 5});
    TVec target = MakeVec({0, 0});
    // The target keeps its length 2, so only the first two source elements are taken.
    target.CopyFrom(source);
    EXPECT_EQ(target.Length(), 2);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{1, 2}));
    EXPECT_EQ(source.Length(), 5);
}

TEST_F(VectorTest, CopyFromShorterSourceKeepsLengthAndZeroFillsTheRest) {
    const TVec source = MakeVec({1, 2});
    TVec target = MakeVec({7, 7, 7, 7});
    // Elements beyond the source's length become 0, not the 7s the target held before.
    target.CopyFrom(source);
    EXPECT_EQ(target.Length(), 4);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{1, 2, 0, 0}));
}

// ---- device memory ----

struct VectorOperation {
    // Used both by PrintTo and by the test-name generator, so it must be a valid test name.
    const char* name;
    // Receives self and other; the operations that take one vector ignore other.
    std::function<void(TVec&, const TVec&)> apply;
};

// Prints the operation as its name, e.g. "Scale".
void PrintTo(const VectorOperation& operation, std::ostream* os) {
    *os << operation.name;
}

class EveryVectorOperation : public DeviceTest,
                             public testing::WithParamInterface<VectorOperation> {};

TEST_P(EveryVectorOperation, LeavesNoDeviceMemoryInUse) {
    // The count taken before the loop must have grown by the end, so the memory checks cannot pass
    // on a run that never touched the device.
    const long long before = devlib::hostmem::AllocationCount();
    // Lengths 0 and 100 cover the empty vector and a longer one.
    for (int length : {0, 1, 3, 7, 100}) {
        std::vector<double> values(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            values[static_cast<std::size_t>(i)] = 0.5 * i - 1;
        TVec self = MakeVec(values);
        const TVec other = MakeVec(values);
        // Three calls on the same vectors catch any block still held from one call to the next.
        for (int repeat = 0; repeat < 3; ++repeat) {
            GetParam().apply(self, other);
            ExpectNoDeviceMemoryInUse();
        }
    }
    EXPECT_GT(devlib::hostmem::AllocationCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, EveryVectorOperation,
    testing::Values(VectorOperation{"Add", [](TVec& s, const TVec& o) { s.Add(o); }},
                    VectorOperation{"Sub", [](TVec& s, const TVec& o) { s.Sub(o); }},
                    VectorOperation{"Scale", [](TVec& s, const TVec&) { s.Scale(1.5); }},
                    VectorOperation{"Zero", [](TVec& s, const TVec&) { s.Zero(); }},
                    VectorOperation{"Norm2", [](TVec& s, const TVec&) { (void)s.Norm2(); }}),
    [](const testing::TestParamInfo<VectorOperation>& info) { return info.param.name; });

// ---- TMtx ----

using MatrixTest = DeviceTest;

TEST_F(MatrixTest, SetSizeOnNewMatrixGivesZeros) {
    TMtx m;
    EXPECT_EQ(m.Rows(), 0);
    m.SetSize(3, 3);
    EXPECT_EQ(m.Rows(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m.GetValue(i, j), 0.0);
}

TEST_F(MatrixTest, SetSizeKeepsArrayIndices) {
    TMtx m;
    m.SetSize(2, 2);
    // Each column is written to consecutive elements, so Data() starts with {1, 2, 3, 4}, with the
    // row count as the stride between columns.
    m.SetColumn(MakeVec({1, 2}), 0);
    m.SetColumn(MakeVec({3, 4}), 1);
    // As 3 x 3 the old array is the first four elements, now (0,0) (1,0) (2,0) (0,1).
    m.SetSize(3, 3);
    EXPECT_EQ(std::vector<double>(m.Data(), m.Data() + 9),
              (std::vector<double>{1, 2, 3, 4, 0, 0, 0, 0, 0}));
}

TEST_F(MatrixTest, SetColumnWritesThatColumnOnly) {
    constexpr int n = 4;
    for (int col = 0; col < n; ++col) {
        TMtx m;
        m.SetSize(n, n);
        // Every element starts at -1, so any write outside column col shows up as a changed value.
        for (int i = 0; i < n * n; ++i)
            m.Data()[i] = -1.0;
        // Element (i, col) receives 10 + i. The loop over col covers the first and last columns
        // too.
        m.SetColumn(MakeVec({10, 11, 12, 13}), col);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(m.GetValue(i, j), j == col ? 10.0 + i : -1.0)
                    << "column " << col << " element (" << i << ", " << j << ")";
    }
}

} // namespace
