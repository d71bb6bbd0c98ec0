// CuLUSolve: solutions with and without row interchanges, the first of equal pivots, the
// 1e-15 pivot threshold that leaves X as it was, n = 0, NaN pivots, unchanged inputs, and no
// device memory left behind on any path.
#include "CuBlasMtxVec.h"
#include "DeviceTest.h"
#include "VecTesting.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon(); // below 1e-15
constexpr double kUnwritten = -12345.0;                             // what X holds before a solve

// An n x n matrix from its rows, as the integrator fills it: column by column from vectors.
TMtx MakeMtx(const std::vector<std::vector<double>>& rows) {
    const int n = static_cast<int>(rows.size());
    TMtx m;
    m.SetSize(n, n);
    for (int j = 0; j < n; ++j) {
        TVec column;
        column.SetLength(n);
        for (int i = 0; i < n; ++i)
            column.SetValue(i, rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        m.SetColumn(column, j);
    }
    return m;
}

TVec Unwritten(int n) {
    return MakeVec(std::vector<double>(static_cast<std::size_t>(n), kUnwritten));
}

// The reciprocal as the solve forms it: in extended precision, rounded to a double.
double Reciprocal(double a) {
    return static_cast<double>(1.0L / a);
}

using LUSolve = DeviceTest;

// ---- order 1 and the pivot threshold ----

struct OrderOneCase {
    const char* name;
    double a;
    double b;
    bool solved; // false: the pivot is below the threshold and X stays as it was
};

// A number in its shortest form that reads back as the same double, so that a pivot just below
// the threshold does not print as the threshold itself.
std::string Exact(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Prints the case as its name, the matrix element, the right-hand side and the outcome, e.g.
// "ZeroPivot: a 0, b 2, X left as it was".
void PrintTo(const OrderOneCase& c, std::ostream* os) {
    *os << c.name << ": a " << Exact(c.a) << ", b " << Exact(c.b) << ", "
        << (c.solved ? "solved" : "X left as it was");
}

class LUSolveOrderOne : public DeviceTest, public testing::WithParamInterface<OrderOneCase> {};

TEST_P(LUSolveOrderOne, MultipliesByTheReciprocalOrLeavesXAtASmallPivot) {
    const OrderOneCase& c = GetParam();
    const TMtx A = MakeMtx({{c.a}});
    const TVec B = MakeVec({c.b});
    TVec X = Unwritten(1);
    CuLUSolve(A, B, X);
    if (c.solved)
        EXPECT_EQ(X.GetValue(0), c.b * Reciprocal(c.a));
    else
        EXPECT_EQ(X.GetValue(0), kUnwritten);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LUSolveOrderOne,
    testing::Values(OrderOneCase{"Two", 2.0, 3.0, true}, OrderOneCase{"Three", 3.0, 1.0, true},
                    OrderOneCase{"NegativeTenth", -0.1, 7.0, true},
                    OrderOneCase{"PivotAtThreshold", 1e-15, 2.0, true},
                    OrderOneCase{"NegativePivotAtThreshold", -1e-15, 2.0, true},
                    OrderOneCase{"PivotJustBelowThreshold", std::nextafter(1e-15, 0.0), 2.0, false},
                    OrderOneCase{"NegativePivotJustBelowThreshold", -std::nextafter(1e-15, 0.0),
                                 2.0, false},
                    OrderOneCase{"ZeroPivot", 0.0, 2.0, false}),
    [](const testing::TestParamInfo<OrderOneCase>& info) { return info.param.name; });

// ---- solutions ----

TEST_F(LUSolve, SolvesWithoutRowInterchanges) {
    // Diagonally dominant, so each diagonal element is its column's pivot.
    const TMtx A = MakeMtx({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}});
    const TVec B = MakeVec({6, 12, 14}); // X = (1, 2, 3)
    TVec X = Unwritten(3);
    CuLUSolve(A, B, X);
    EXPECT_DOUBLE_EQ(X.GetValue(0), 1.0);
    EXPECT_DOUBLE_EQ(X.GetValue(1), 2.0);
    EXPECT_DOUBLE_EQ(X.GetValue(2), 3.0);
}

TEST_F(LUSolve, ExchangesRowsAndRightHandSideTogether) {
    // The largest magnitude of column 0 lies in row 1: the rows and B's elements swap.
    const TMtx A = MakeMtx({{0, 1}, {1, 0}});
    const TVec B = MakeVec({5, -7});
    TVec X = Unwritten(2);
    CuLUSolve(A, B, X);
    EXPECT_EQ(ValuesOf(X), (std::vector<double>{-7, 5}));
}

TEST_F(LUSolve, ExchangesIncludeMultipliersAlreadyStored) {
    // Column 1's pivot lies in row 2 after step 0, so the second interchange also moves the
    // multipliers stored in column 0.
    const std::vector<std::vector<double>> rows = {{2, 1, 1}, {4, 1, 0}, {-2, 2, 1}};
    const TMtx A = MakeMtx(rows);
    const std::vector<double> x = {1, -2, 3};
    std::vector<double> b(3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b[static_cast<std::size_t>(i)] +=
                rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                x[static_cast<std::size_t>(j)];
    TVec X = Unwritten(3);
    CuLUSolve(A, MakeVec(b), X);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(X.GetValue(i), x[static_cast<std::size_t>(i)], 1e-14) << "element " << i;
}

TEST_F(LUSolve, EqualMagnitudesTakeTheDiagonalWithoutInterchange) {
    // Column 0 holds 1 and -1. Without an interchange x0 = -(1/3) exactly as rounded; with
    // one, x0 would come out as -(1 - 2 * (1/3)), which differs in the last bit.
    const TMtx A = MakeMtx({{1, 1}, {-1, 2}});
    const TVec B = MakeVec({0, 1});
    TVec X = Unwritten(2);
    CuLUSolve(A, B, X);
    const double third = 1.0 / 3.0;
    ASSERT_NE(-third, -(1.0 - 2.0 * third));
    EXPECT_EQ(X.GetValue(1), third);
    EXPECT_EQ(X.GetValue(0), -third);
}

TEST_F(LUSolve, SolvesASevenBySevenSystemToItsResidual) {
    constexpr int n = 7;
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            rows[i][j] = std::sin(1.0 + i * 7 + j * 3) + (i == (j + 3) % n ? 3.0 : 0.0);
        b[i] = std::cos(0.5 * i);
    }
    const TMtx A = MakeMtx(rows);
    TVec X = Unwritten(n);
    CuLUSolve(A, MakeVec(b), X);
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += rows[i][j] * X.GetValue(j);
        EXPECT_NEAR(sum, b[i], 1e-13) << "row " << i;
    }
}

// ---- early returns and special pivots ----

struct SingularCase {
    const char* name;
    std::vector<std::vector<double>> rows;
};

// Prints the case as its name and the matrix's rows, e.g. "ZeroFirstColumn: rows {0, 1} {0, 2}".
void PrintTo(const SingularCase& c, std::ostream* os) {
    *os << c.name << ": rows";
    for (const auto& row : c.rows) {
        *os << " {";
        for (std::size_t j = 0; j < row.size(); ++j)
            *os << (j == 0 ? "" : ", ") << Exact(row[j]);
        *os << "}";
    }
}

class LUSolveSmallPivot : public DeviceTest, public testing::WithParamInterface<SingularCase> {};

TEST_P(LUSolveSmallPivot, LeavesXAsItWas) {
    const TMtx A = MakeMtx(GetParam().rows);
    const int n = A.Rows();
    TVec X = Unwritten(n);
    CuLUSolve(A, MakeVec(std::vector<double>(static_cast<std::size_t>(n), 1.0)), X);
    EXPECT_EQ(ValuesOf(X), std::vector<double>(static_cast<std::size_t>(n), kUnwritten));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LUSolveSmallPivot,
    testing::Values(SingularCase{"ZeroFirstColumn", {{0, 1}, {0, 2}}},
                    SingularCase{"ZeroMiddleColumn", {{1, 0, 2}, {3, 0, 1}, {1, 0, 5}}},
                    SingularCase{"SmallLastPivot", {{1, 1}, {1, 1 + kEpsilon}}},
                    SingularCase{"TinyEntriesEverywhere", {{1e-16, 0}, {0, 1e-16}}}),
    [](const testing::TestParamInfo<SingularCase>& info) { return info.param.name; });

TEST_F(LUSolve, OrderZeroWritesNothing) {
    TMtx A;
    A.SetSize(0, 0);
    TVec X = Unwritten(2);
    CuLUSolve(A, MakeVec({1, 2}), X);
    EXPECT_EQ(ValuesOf(X), (std::vector<double>{kUnwritten, kUnwritten}));
}

TEST_F(LUSolve, NaNPivotDoesNotStopTheSolve) {
    const TMtx A = MakeMtx({{kNaN, 1}, {1, 2}});
    TVec X = Unwritten(2);
    CuLUSolve(A, MakeVec({1, 1}), X);
    EXPECT_TRUE(std::isnan(X.GetValue(0)));
    EXPECT_NE(X.GetValue(1), kUnwritten);
}

// ---- inputs and device memory ----

TEST_F(LUSolve, LeavesAAndBUnchangedAndRepeatsItsResult) {
    const TMtx A = MakeMtx({{1, 2, 0}, {3, 1, -1}, {0, 5, 2}});
    const TVec B = MakeVec({1, 2, 3});
    const std::vector<double> aBefore(A.Data(), A.Data() + 9);
    TVec first = Unwritten(3);
    TVec second = Unwritten(3);
    CuLUSolve(A, B, first);
    CuLUSolve(A, B, second);
    EXPECT_EQ(std::vector<double>(A.Data(), A.Data() + 9), aBefore);
    EXPECT_EQ(ValuesOf(B), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(first), ValuesOf(second));
    EXPECT_NE(first.GetValue(0), kUnwritten);
}

TEST_F(LUSolve, FailedAllocationLeavesXAsItWas) {
    const TMtx A = MakeMtx({{2, 1}, {1, 3}});
    const TVec B = MakeVec({1, 1});
    for (int successes : {0, 1}) {
        devlib::hostmem::FailAllocations(1, successes);
        TVec X = Unwritten(2);
        CuLUSolve(A, B, X);
        EXPECT_EQ(ValuesOf(X), (std::vector<double>{kUnwritten, kUnwritten}))
            << "successes " << successes;
        ExpectNoDeviceMemoryInUse();
    }
}

TEST_F(LUSolve, EveryPathLeavesNoDeviceMemoryInUse) {
    const std::vector<std::vector<std::vector<double>>> systems = {
        {{2}}, {{0}}, {{0, 1}, {1, 0}}, {{1, 1}, {1, 1}}, {{kNaN, 1}, {1, 2}}};
    for (const auto& rows : systems) {
        const TMtx A = MakeMtx(rows);
        const int n = A.Rows();
        TVec X = Unwritten(n);
        for (int repeat = 0; repeat < 3; ++repeat) {
            CuLUSolve(A, MakeVec(std::vector<double>(static_cast<std::size_t>(n), 1.0)), X);
            ExpectNoDeviceMemoryInUse();
        }
    }
}

} // namespace
