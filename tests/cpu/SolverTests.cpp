// Mirethal's numeric pack and fixed-step solver routines: index tests, the LU solve, the damped
// Newton iteration of ConsistentState and the three step routines.
#include "Dassl.h"
#include "NumericPack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// F = y' + y - 1 on every element.
void LinearResidual(const TVec& Y, const TVec& YP, TVec& R, double) {
    for (std::size_t i = 0; i < Y.Length(); ++i)
        R[i] = YP[i] + Y[i] - 1.0;
}

// Wraps a residual and counts how often it is evaluated.
struct CountingResidual {
    TResidualProc inner;
    int calls = 0;
    TResidualProc Proc() {
        return [this](const TVec& Y, const TVec& YP, TVec& R, double T) {
            ++calls;
            inner(Y, YP, R, T);
        };
    }
};

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// ---------------------------------------------------------------- numeric pack

TEST(NumericPack, VectorAccessOutsideTheVectorThrows) {
    TVec v(4);
    v[3] = 2.0;
    EXPECT_EQ(v[3], 2.0);
    EXPECT_THROW(v[4], ENumericPack);
    const TVec& cv = v;
    EXPECT_THROW(cv[4], ENumericPack);
    EXPECT_THROW(TVec()[0], ENumericPack);
}

TEST(NumericPack, MatrixAccessOutsideTheMatrixThrows) {
    TMtx m(2);
    EXPECT_THROW(m(2, 0), ENumericPack);
    EXPECT_THROW(m(0, 2), ENumericPack);
    EXPECT_THROW(m.SetColumn(2, TVec(2)), ENumericPack);
    EXPECT_THROW(m.SetColumn(0, TVec(3)), ENumericPack);
}

TEST(NumericPack, NormIsTheEuclideanNormAndPassesNaNOn) {
    EXPECT_EQ((TVec{3.0, 4.0}).Norm(), 5.0);
    EXPECT_TRUE(std::isnan((TVec{1.0, NaN}).Norm()));
}

TEST(NumericPack, LUSolveSolvesWithPivoting) {
    // A zero in the top-left corner needs a row exchange.
    TMtx m(2);
    m.SetColumn(0, TVec{0.0, 2.0});
    m.SetColumn(1, TVec{1.0, 1.0});
    const TVec x = LUSolve(m, TVec{3.0, 5.0});
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 3.0);
    EXPECT_EQ(m(0, 0), 0.0) << "the caller's matrix is kept";
}

struct SingularCase {
    std::vector<std::vector<double>> columns;
    const char* message;
};

// Prints the case as the matrix's columns and the zero pivot the message names, e.g.
// "columns {1, 2} {2, 4}: U(2,2) = 0 (singular)".
void PrintTo(const SingularCase& c, std::ostream* os) {
    *os << "columns";
    for (const auto& column : c.columns) {
        *os << " {";
        for (std::size_t r = 0; r < column.size(); ++r)
            *os << (r == 0 ? "" : ", ") << column[r];
        *os << "}";
    }
    const std::string message = c.message;
    const std::size_t last = message.rfind(": ");
    *os << ": " << (last == std::string::npos ? message : message.substr(last + 2));
}

class LUSolveSingular : public testing::TestWithParam<SingularCase> {};

TEST_P(LUSolveSingular, NamesTheFirstZeroPivotTwice) {
    const auto& columns = GetParam().columns;
    TMtx m(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        TVec column(columns.size());
        for (std::size_t r = 0; r < columns.size(); ++r)
            column[r] = columns[c][r];
        m.SetColumn(c, column);
    }
    EXPECT_EQ(MessageOf([&] { LUSolve(m, TVec(columns.size())); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, LUSolveSingular,
    testing::Values(SingularCase{{{0.0}}, "LUSolve: LU factorization: U(1,1) = 0 (singular)"},
                    SingularCase{{{1.0, 2.0}, {2.0, 4.0}},
                                 "LUSolve: LU factorization: U(2,2) = 0 (singular)"},
                    SingularCase{{{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}},
                                 "LUSolve: LU factorization: U(2,2) = 0 (singular)"}),
    // Named after the matrix's order, which differs from case to case, e.g. "Order2".
    [](const testing::TestParamInfo<SingularCase>& info) {
        return "Order" + std::to_string(info.param.columns.size());
    });

// ---------------------------------------------------------------- step routines

enum class Routine { Euler, Trapezoid, Gear };

// The routine's name: "Euler", "Trapezoid" or "Gear".
const char* RoutineName(Routine routine) {
    switch (routine) {
    case Routine::Euler:
        return "Euler";
    case Routine::Trapezoid:
        return "Trapezoid";
    case Routine::Gear:
        return "Gear";
    }
    return "";
}

// A number as it may appear in a test name: "0.1" becomes "0p1", "-2" becomes "m2".
std::string NumberInName(double value) {
    std::ostringstream text;
    text << value;
    std::string name;
    for (char ch : text.str()) {
        if (ch == '.')
            name += 'p';
        else if (ch == '-')
            name += 'm';
        else if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else
            name += '_';
    }
    return name;
}

struct LinearStepCase {
    Routine routine;
    double Y;
    double YPrev;
    double y;
    double yp;
};

void CallStep(Routine routine, const TVec& Y, const TVec& YPrev, const TVec& YP,
              const TResidualProc& F, double T, double H, TVec& Res) {
    switch (routine) {
    case Routine::Euler:
        EulerStep(Y, YP, F, T, H, Res);
        break;
    case Routine::Trapezoid:
        TrapezoidStep(Y, YPrev, YP, T, F, H, Res);
        break;
    case Routine::Gear:
        GearStep(Y, YPrev, YP, T, F, H, Res);
        break;
    }
}

// Prints the case as the routine, the start values and the expected result, e.g.
// "Gear, Y 0.1, YPrev 0 -> y 0.1875, y' 0.8125".
void PrintTo(const LinearStepCase& c, std::ostream* os) {
    *os << RoutineName(c.routine) << ", Y " << c.Y << ", YPrev " << c.YPrev << " -> y " << c.y
        << ", y' " << c.yp;
}

class StepOnLinearResidual : public testing::TestWithParam<LinearStepCase> {};

TEST_P(StepOnLinearResidual, ConvergesInOneIterationToTheFormulasValue) {
    const LinearStepCase& c = GetParam();
    const TVec Y{c.Y};
    const TVec YPrev{c.YPrev};
    const TVec YP{0.0};
    TVec Res(5); // comes back with 2n elements whatever its length was
    CountingResidual counter{LinearResidual};
    CallStep(c.routine, Y, YPrev, YP, counter.Proc(), 0.1, 0.1, Res);
    ASSERT_EQ(Res.Length(), 2u);
    EXPECT_NEAR(Res[0], c.y, 1e-9);
    EXPECT_NEAR(Res[1], c.yp, 1e-8);
    // predictor, one column, the full step and the closing evaluation (+1 start term for TR)
    EXPECT_EQ(counter.calls, c.routine == Routine::Trapezoid ? 5 : 4);
    EXPECT_EQ(Y[0], c.Y);
    EXPECT_EQ(YPrev[0], c.YPrev);
    EXPECT_EQ(YP[0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, StepOnLinearResidual,
    testing::Values(LinearStepCase{Routine::Euler, 0.0, 0.0, 1.0 / 11.0, 10.0 / 11.0},
                    LinearStepCase{Routine::Trapezoid, 0.0, 0.0, 2.0 / 21.0, 40.0 / 21.0},
                    LinearStepCase{Routine::Trapezoid, 0.0, 7.0, 2.0 / 21.0, 40.0 / 21.0},
                    LinearStepCase{Routine::Gear, 0.0, 0.0, 1.0 / 16.0, 15.0 / 16.0},
                    LinearStepCase{Routine::Gear, 0.1, 0.0, 3.0 / 16.0, 13.0 / 16.0}),
    // Named after the routine and the start values, e.g. "Gear_Y0p1_YPrev0".
    [](const testing::TestParamInfo<LinearStepCase>& info) {
        return std::string(RoutineName(info.param.routine)) + "_Y" + NumberInName(info.param.Y) +
               "_YPrev" + NumberInName(info.param.YPrev);
    });

TEST(StepRoutines, ConvergedPredictorIsReturnedWithoutIteration) {
    // y' + y - 1 from Y = 1 with YP = 0 (and YPrev = 1): the predictor is the root itself.
    const TVec Y{1.0};
    const TVec YP{0.0};
    TVec Res;
    for (Routine routine : {Routine::Euler, Routine::Trapezoid, Routine::Gear}) {
        CountingResidual counter{
            [](const TVec& y, const TVec& yp, TVec& R, double) { R[0] = yp[0] + y[0] - 1.0; }};
        const TVec YPrev{1.0};
        CallStep(routine, Y, YPrev, YP, counter.Proc(), 0.1, 0.1, Res);
        EXPECT_EQ(Res[0], 1.0);
        EXPECT_EQ(Res[1], 0.0);
        EXPECT_EQ(counter.calls, routine == Routine::Trapezoid ? 2 : 1);
    }
}

TEST(StepRoutines, NormOfExactlyTheToleranceCountsAsConverged) {
    CountingResidual counter{[](const TVec&, const TVec&, TVec& R, double) { R[0] = 1e-6; }};
    TVec Res;
    EulerStep(TVec{0.0}, TVec{0.0}, counter.Proc(), 0.1, 0.1, Res);
    EXPECT_EQ(counter.calls, 1);
}

TEST(StepRoutines, NaNAtThePredictorEndsTheStepWithoutException) {
    CountingResidual counter{[](const TVec&, const TVec&, TVec& R, double) { R[0] = NaN; }};
    const TVec Y{2.0};
    const TVec YP{1.0};
    TVec Res;
    for (Routine routine : {Routine::Euler, Routine::Trapezoid, Routine::Gear}) {
        counter.calls = 0;
        ASSERT_NO_THROW(CallStep(routine, Y, Y, YP, counter.Proc(), 1.0, 0.5, Res));
        ASSERT_EQ(Res.Length(), 2u);
        EXPECT_EQ(counter.calls, routine == Routine::Trapezoid ? 2 : 1);
    }
    // Gear's predictor Y + (2H/3)YP and its derivative (3y - 4Y + YPrev)/(2H).
    EXPECT_DOUBLE_EQ(Res[0], 2.0 + 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(Res[1], 1.0);
}

// A zero step makes the derivative of the predictor non-finite, so the residual's norm is NaN
// and the step returns after that one evaluation with the predictor and its derivative.
TEST(StepRoutines, ZeroStepEndsThroughTheNaNRule) {
    CountingResidual counter{LinearResidual};
    TVec Res;
    ASSERT_NO_THROW(EulerStep(TVec{2.0}, TVec{1.0}, counter.Proc(), 0.0, 0.0, Res));
    EXPECT_EQ(counter.calls, 1);
    ASSERT_EQ(Res.Length(), 2u);
    EXPECT_EQ(Res[0], 2.0); // the predictor Y + H YP
    EXPECT_TRUE(std::isnan(Res[1]));
}

struct NewtonLimitCase {
    Routine routine;
    int evaluations;
};

// Prints the case as the routine and the residual evaluations, e.g. "Gear, 3589 evaluations".
void PrintTo(const NewtonLimitCase& c, std::ostream* os) {
    *os << RoutineName(c.routine) << ", " << c.evaluations << " evaluations";
}

class StepNewtonLimit : public testing::TestWithParam<NewtonLimitCase> {};

TEST_P(StepNewtonLimit, RaisesEDasslAfterTheLastAllowedIteration) {
    // y*y + 1 has no root. From y = 0 the correction is huge and every halving trial is worse,
    // so each iteration repeats the same work until the counter reaches the limit.
    CountingResidual counter{
        [](const TVec& y, const TVec&, TVec& R, double) { R[0] = y[0] * y[0] + 1.0; }};
    TVec Res;
    EXPECT_EQ(MessageOf([&] {
                  CallStep(GetParam().routine, TVec{0.0}, TVec{0.0}, TVec{0.0}, counter.Proc(), 0.1,
                           0.1, Res);
              }),
              "EL nuemro de iteraciones a sido excedido!");
    EXPECT_EQ(Res.Length(), 2u);
    EXPECT_EQ(counter.calls, GetParam().evaluations);
}

// Per iteration: one column, L trials (the full step and L - 1 halvings), the closing residual.
INSTANTIATE_TEST_SUITE_P(Routines, StepNewtonLimit,
                         testing::Values(NewtonLimitCase{Routine::Euler, 1 + 2999 * (1 + 9 + 1)},
                                         NewtonLimitCase{Routine::Trapezoid,
                                                         2 + 299 * (1 + 20 + 1)},
                                         NewtonLimitCase{Routine::Gear, 1 + 299 * (1 + 10 + 1)}),
                         [](const testing::TestParamInfo<NewtonLimitCase>& info) {
                             return std::string(RoutineName(info.param.routine));
                         });

TEST(StepRoutines, TrapezoidDoesNotReadYPrev) {
    const auto F = [](const TVec& y, const TVec& yp, TVec& R, double t) {
        R[0] = yp[0] + y[0] * y[0] - std::sin(t);
    };
    TVec first;
    TVec second;
    TrapezoidStep(TVec{0.3}, TVec{0.0}, TVec{0.2}, 0.5, F, 0.1, first);
    TrapezoidStep(TVec{0.3}, TVec{-9.0}, TVec{0.2}, 0.5, F, 0.1, second);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
}

TEST(StepRoutines, TrapezoidAddsTheStartPointResidual) {
    // y' = -y: the trapezoidal rule gives y = Y (1 - H/2) / (1 + H/2).
    const auto F = [](const TVec& y, const TVec& yp, TVec& R, double) { R[0] = yp[0] + y[0]; };
    TVec Res;
    TrapezoidStep(TVec{1.0}, TVec{0.0}, TVec{-1.0}, 0.2, F, 0.2, Res);
    EXPECT_NEAR(Res[0], 0.9 / 1.1, 1e-9);
    EXPECT_NEAR(Res[1], (2.0 / 0.2) * (0.9 / 1.1 - 1.0), 1e-7);
}

TEST(StepRoutines, GaveUpHalvingRestoresOnlyTheState) {
    // R = |y| + 1 is smallest at y = 0, where the iteration starts: the correction moves y
    // away, every trial is worse, and Euler gives up after 9 trials. y goes back, y' keeps the
    // last trial's.
    std::vector<std::pair<double, double>> calls;
    const TResidualProc F = [&calls](const TVec& y, const TVec& yp, TVec& R, double) {
        calls.emplace_back(y[0], yp[0]);
        R[0] = std::fabs(y[0]) + 1.0;
    };
    TVec Res;
    EXPECT_THROW(EulerStep(TVec{0.0}, TVec{0.0}, F, 1.0, 1.0, Res), EDassl);
    // First iteration: predictor (1 call), column (1), full step (1), 8 halving trials, closing.
    ASSERT_GE(calls.size(), 12u);
    const auto& closing = calls[11];
    EXPECT_EQ(closing.first, 0.0) << "y back at its saved value";
    const double lastTrial = calls[10].first;
    EXPECT_NE(lastTrial, 0.0);
    EXPECT_EQ(closing.second, lastTrial) << "y' of the last trial (alpha = 1, c = 0)";
    // The next iteration perturbs that pair: its column evaluation keeps y' + alpha*delta.
    EXPECT_EQ(calls[12].first, 1e-7);
    EXPECT_EQ(calls[12].second, lastTrial + 1e-7);
}

// ---------------------------------------------------------------- ConsistentState

TEST(ConsistentState, BoundedUpdatesReachTheRootAfterNineIterations) {
    // y' + y - 1 with y' held at -5: root y = 6, reached by eight updates of 0.7 and one of 0.4.
    CountingResidual counter{LinearResidual};
    const TVec Y{0.0};
    const TVec YP{-5.0};
    TVec Res;
    ConsistentState(Y, YP, counter.Proc(), 0.0, Res);
    ASSERT_EQ(Res.Length(), 2u);
    EXPECT_NEAR(Res[0], 6.0, 1e-6); // the residual is y - 6 and its tolerance 1e-6
    EXPECT_EQ(Res[1], -5.0);
    // One at the start; per iteration a column, a full step and the closing residual.
    EXPECT_EQ(counter.calls, 1 + 9 * 3);
    EXPECT_EQ(Y[0], 0.0);
    EXPECT_EQ(YP[0], -5.0);
}

TEST(ConsistentState, SmallUpdateReachesTheRootInOneIteration) {
    CountingResidual counter{LinearResidual};
    TVec Res;
    ConsistentState(TVec{0.0}, TVec{0.5}, counter.Proc(), 0.0, Res);
    EXPECT_NEAR(Res[0], 0.5, 1e-9);
    EXPECT_EQ(Res[1], 0.5);
    EXPECT_EQ(counter.calls, 4);
}

TEST(ConsistentState, ConsistentStartReturnsTheInputs) {
    TVec Res(7);
    ConsistentState(TVec{0.25}, TVec{0.75}, LinearResidual, 0.0, Res);
    ASSERT_EQ(Res.Length(), 2u);
    EXPECT_EQ(Res[0], 0.25);
    EXPECT_EQ(Res[1], 0.75);
}

TEST(ConsistentState, ResidualWithoutRootRaisesEDasslAfter2999Iterations) {
    CountingResidual counter{
        [](const TVec& y, const TVec&, TVec& R, double) { R[0] = y[0] * y[0] + 1.0; }};
    TVec Res;
    EXPECT_EQ(MessageOf([&] { ConsistentState(TVec{0.0}, TVec{0.0}, counter.Proc(), 0.0, Res); }),
              "EL nuemro de iteraciones a sido excedido!");
    // At y = 0 the iteration matrix is delta^2 (nonzero): the update is huge, bounded to 0.7,
    // worse; every halving trial is worse too, so each of the 2999 iterations is identical:
    // column, full step, 8 trials, closing residual.
    EXPECT_EQ(counter.calls, 1 + 2999 * 11);
}

TEST(ConsistentState, SingularIterationMatrixReportsTheLUError) {
    // The residual does not depend on y at all.
    TVec Res;
    EXPECT_EQ(MessageOf([&] {
                  ConsistentState(
                      TVec{0.0, 0.0}, TVec{0.0, 0.0},
                      [](const TVec&, const TVec&, TVec& R, double) {
                          R[0] = 1.0;
                          R[1] = 1.0;
                      },
                      0.0, Res);
              }),
              "LUSolve: LU factorization: U(1,1) = 0 (singular)");
    EXPECT_EQ(Res.Length(), 4u);
}

TEST(ConsistentState, ResidualExceptionPassesThroughUnchanged) {
    TVec Res;
    EXPECT_EQ(MessageOf([&] {
                  ConsistentState(
                      TVec{0.0}, TVec{0.0},
                      [](const TVec&, const TVec&, TVec&, double) {
                          throw std::runtime_error("from the residual");
                      },
                      0.0, Res);
              }),
              "from the residual");
}

TEST(ConsistentState, NaNTrialEndsTheIterationWithoutException) {
    // Finite at the start and at the perturbed point, NaN at the full step: the NaN trial is
    // accepted and its NaN norm ends the loop.
    CountingResidual counter{
        [](const TVec& y, const TVec&, TVec& R, double) { R[0] = y[0] < 0.5 ? y[0] - 1.0 : NaN; }};
    TVec Res;
    ASSERT_NO_THROW(ConsistentState(TVec{0.0}, TVec{0.0}, counter.Proc(), 0.0, Res));
    EXPECT_NEAR(Res[0], 0.7, 1e-12);
    EXPECT_EQ(counter.calls, 4);
}

TEST(ConsistentState, ShortResidualVectorRaisesTheIndexError) {
    TVec Res;
    EXPECT_THROW(ConsistentState(
                     TVec{0.0}, TVec{0.0},
                     [](const TVec&, const TVec&, TVec& R, double) { R[1] = 0.0; }, 0.0, Res),
                 ENumericPack);
}

// ---------------------------------------------------------------- halving search

enum class Solver { Consistent, Euler, Trapezoid, Gear };

// The solver's name: "Consistent", "Euler", "Trapezoid" or "Gear".
const char* SolverName(Solver solver) {
    switch (solver) {
    case Solver::Consistent:
        return "Consistent";
    case Solver::Euler:
        return "Euler";
    case Solver::Trapezoid:
        return "Trapezoid";
    case Solver::Gear:
        return "Gear";
    }
    return "";
}

// Every solver solves at T = 1 with YP = 0; the step routines take H = 1 (so the trapezoidal
// rule's start term is taken at t = 0) and YPrev = 0, and their predictor is Y.
constexpr double StepSize = 1.0;

void CallSolver(Solver solver, const TVec& Y, const TResidualProc& F, TVec& Res) {
    const TVec YP{0.0};
    const TVec YPrev{0.0};
    switch (solver) {
    case Solver::Consistent:
        ConsistentState(Y, YP, F, StepSize, Res);
        break;
    case Solver::Euler:
        CallStep(Routine::Euler, Y, YPrev, YP, F, StepSize, StepSize, Res);
        break;
    case Solver::Trapezoid:
        CallStep(Routine::Trapezoid, Y, YPrev, YP, F, StepSize, StepSize, Res);
        break;
    case Solver::Gear:
        CallStep(Routine::Gear, Y, YPrev, YP, F, StepSize, StepSize, Res);
        break;
    }
}

// The derivative the solver ties to the iterate y for a start state Y (YP = YPrev = 0, H = 1):
// (y - Y)/H, (2/H)(y - Y), (3y - 4Y + YPrev)/(2H), or YP held at 0 for ConsistentState.
double DerivativeOfIterate(Solver solver, double y, double Y) {
    switch (solver) {
    case Solver::Consistent:
        return 0.0;
    case Solver::Euler:
        return (y - Y) / StepSize;
    case Solver::Trapezoid:
        return (2.0 / StepSize) * (y - Y);
    case Solver::Gear:
        return (3.0 * y - 4.0 * Y) / (2.0 * StepSize);
    }
    return NaN;
}

struct Evaluation {
    double y;
    double yp;
    double t;
};

// Records every evaluation of t * g(y). The factor t makes the trapezoidal rule's start term,
// taken at t = T - H = 0, vanish, so every solver drives g(y) itself to zero.
struct RecordingResidual {
    explicit RecordingResidual(std::function<double(double)> g) : g(std::move(g)) {}
    std::function<double(double)> g;
    std::vector<Evaluation> evaluations;
    TResidualProc Proc() {
        return [this](const TVec& Y, const TVec& YP, TVec& R, double T) {
            evaluations.push_back({Y[0], YP[0], T});
            R[0] = T * g(Y[0]);
        };
    }
    // The evaluations at the solve time, without the trapezoidal rule's start term.
    std::vector<Evaluation> AtSolveTime() const {
        std::vector<Evaluation> result;
        for (const Evaluation& e : evaluations)
            if (e.t == StepSize)
                result.push_back(e);
        return result;
    }
};

struct OvershootCase {
    Solver solver;
    int halvings; // the fraction 1/2^halvings of the update is the first that lowers the norm
};

// Prints the case as the solver and the fraction that is accepted, e.g. "Gear, accepts 1/4".
void PrintTo(const OvershootCase& c, std::ostream* os) {
    *os << SolverName(c.solver) << ", accepts 1/" << (1 << c.halvings);
}

class HalvingSearch : public testing::TestWithParam<OvershootCase> {};

// g(y) = y + a*y^2 from y0 = 0.6/m (m = 2^halvings), with a chosen so that the Newton update d
// is exactly m*y0 = 0.6 (within ConsistentState's bound of 0.7): the full update and every
// fraction above 1/m land where |g| is larger than at y0, and the fraction 1/m lands on the
// root 0, so the iteration ends after this one search.
TEST_P(HalvingSearch, TriesHalvedFractionsUntilTheNormFallsAndStopsAtTheRoot) {
    const OvershootCase& c = GetParam();
    const double m = std::ldexp(1.0, c.halvings);
    const double y0 = 0.6 / m;
    const double a = -(m - 1.0) / ((2.0 * m - 1.0) * y0);
    const auto g = [a](double y) { return y + a * y * y; };
    const double slope = 1.0 + 2.0 * a * y0;
    const double d = g(y0) / slope; // the Newton update with the exact derivative
    // The iteration matrix is the forward difference g(y0 + delta) - g(y0) = delta*(g' + a*delta),
    // which changes d by about d*delta*|a/g'|; allow twice that.
    const double delta = 1e-7;
    const double dError = 2.0 * std::fabs(d * delta * a / slope);

    // The fixture is what the test says it is: each larger fraction is worse than the start.
    for (int j = 0; j < c.halvings; ++j)
        ASSERT_GT(std::fabs(g(y0 - std::ldexp(d, -j))), std::fabs(g(y0))) << "fraction 2^-" << j;
    ASSERT_NEAR(y0 - d / m, 0.0, 1e-15);

    RecordingResidual residual(g);
    TVec Res;
    CallSolver(c.solver, TVec{y0}, residual.Proc(), Res);

    // The start point, its column, the trials 1, 1/2, ..., 1/m and the closing residual at the
    // accepted trial; then the norm is below the tolerance.
    std::vector<double> expected{y0, y0 + delta};
    for (int j = 0; j <= c.halvings; ++j)
        expected.push_back(y0 - std::ldexp(d, -j));
    expected.push_back(y0 - d / m);
    const std::vector<Evaluation> evaluations = residual.AtSolveTime();
    ASSERT_EQ(evaluations.size(), expected.size());
    EXPECT_EQ(evaluations[0].y, y0);
    EXPECT_EQ(evaluations[1].y, y0 + delta);
    for (std::size_t i = 2; i < expected.size(); ++i) {
        EXPECT_NEAR(evaluations[i].y, expected[i], dError) << "evaluation " << i;
        // Every trial's derivative is formed from the trial itself.
        EXPECT_NEAR(evaluations[i].yp, DerivativeOfIterate(c.solver, evaluations[i].y, y0), 1e-12)
            << "evaluation " << i;
    }
    EXPECT_EQ(residual.evaluations.size(),
              expected.size() + (c.solver == Solver::Trapezoid ? 1 : 0));

    ASSERT_EQ(Res.Length(), 2u);
    EXPECT_NEAR(Res[0], y0 - d / m, dError);
    EXPECT_EQ(Res[0], evaluations.back().y);
    EXPECT_NEAR(Res[1], DerivativeOfIterate(c.solver, Res[0], y0), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Solvers, HalvingSearch,
    testing::Values(OvershootCase{Solver::Consistent, 1}, OvershootCase{Solver::Consistent, 2},
                    OvershootCase{Solver::Euler, 1}, OvershootCase{Solver::Euler, 2},
                    OvershootCase{Solver::Trapezoid, 1}, OvershootCase{Solver::Trapezoid, 2},
                    OvershootCase{Solver::Gear, 1}, OvershootCase{Solver::Gear, 2}),
    // Named after the solver and the accepted fraction, e.g. "Gear_Quarter".
    [](const testing::TestParamInfo<OvershootCase>& info) {
        return std::string(SolverName(info.param.solver)) +
               (info.param.halvings == 1 ? "_Half" : "_Quarter");
    });

struct GiveUpCase {
    Solver solver;
    int halvingLimit;
};

// Prints the case as the step routine and its halving limit, e.g. "Gear, halving limit 10".
void PrintTo(const GiveUpCase& c, std::ostream* os) {
    *os << SolverName(c.solver) << ", halving limit " << c.halvingLimit;
}

class HalvingGiveUp : public testing::TestWithParam<GiveUpCase> {};

// |y| + 1 is smallest at y = 0, where the step starts (Y = 0): the update d = 1 moves y away and
// every fraction 1, 1/2, ..., 1/2^(L-1) is worse. The search gives up with y back at 0 and the
// derivative of its last and smallest trial, which the closing residual is evaluated at.
TEST_P(HalvingGiveUp, ClosingResidualKeepsTheDerivativeOfTheSmallestFraction) {
    const GiveUpCase& c = GetParam();
    RecordingResidual residual([](double y) { return std::fabs(y) + 1.0; });
    TVec Res;
    EXPECT_THROW(CallSolver(c.solver, TVec{0.0}, residual.Proc(), Res), EDassl);
    const std::vector<Evaluation> evaluations = residual.AtSolveTime();
    // After the start point and its column, the first evaluation with y back at exactly 0 is
    // the first iteration's closing residual.
    std::size_t closing = 2;
    while (closing < evaluations.size() && evaluations[closing].y != 0.0)
        ++closing;
    ASSERT_LT(closing, evaluations.size());
    const double d = 1.0; // g(0)/g'(0+); the forward difference's rounding is far below 1e-8
    const double smallest = -std::ldexp(d, -(c.halvingLimit - 1));
    EXPECT_NEAR(evaluations[closing - 1].y, smallest, 1e-8 * std::fabs(smallest));
    const double expectedYp = DerivativeOfIterate(c.solver, smallest, 0.0);
    EXPECT_NEAR(evaluations[closing].yp, expectedYp, 1e-8 * std::fabs(expectedYp));
}

INSTANTIATE_TEST_SUITE_P(Routines, HalvingGiveUp,
                         testing::Values(GiveUpCase{Solver::Euler, 9},
                                         GiveUpCase{Solver::Trapezoid, 20},
                                         GiveUpCase{Solver::Gear, 10}),
                         [](const testing::TestParamInfo<GiveUpCase>& info) {
                             return std::string(SolverName(info.param.solver));
                         });

} // namespace
