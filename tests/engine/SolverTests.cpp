// Tests of the integrator: initial state, Newton iteration, the step kernels and the step-size
// rule, on small hand-written equation systems.
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CuBLASDassl.h"
#include "DaeProblem.h"
#include "VecTesting.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// An equation system given by a function f(x, x', t) -> F, of n unknowns.
class TFunctionProblem : public TDaeProblem {
  public:
    using TFunction = std::function<void(const double* x, const double* xp, double t, double* f)>;

    TFunctionProblem(int n, TFunction fn) : FSizer(n, 0, 1.0), FFunction(std::move(fn)) {
        AddElement(&FSizer); // gives the system its n unknowns; never evaluated
    }

    void Residual(const TVec& X, const TVec& XP, double T, TVec& F) override {
        std::vector<double> f(static_cast<std::size_t>(EquationCount()));
        FFunction(X.Data(), XP.Data(), T, f.data());
        for (int i = 0; i < EquationCount(); ++i)
            F.SetValue(i, f[static_cast<std::size_t>(i)]);
    }

  private:
    TResistor FSizer;
    TFunction FFunction;
};

enum class TMethod { BE, TR, BDF2, TRBDF2 };

// The method's name: "BE", "TR", "BDF2" or "TRBDF2".
const char* MethodName(TMethod m) {
    switch (m) {
    case TMethod::BE:
        return "BE";
    case TMethod::TR:
        return "TR";
    case TMethod::BDF2:
        return "BDF2";
    case TMethod::TRBDF2:
        return "TRBDF2";
    }
    return "";
}

void PrintTo(const TMethod& m, std::ostream* os) {
    *os << MethodName(m);
}

// The test name for a suite whose parameter is the method alone: the method's name, e.g. "BDF2".
std::string MethodTestName(const ::testing::TestParamInfo<TMethod>& info) {
    return MethodName(info.param);
}

// The test name for a case that carries a Name: every character that is not a letter or digit
// becomes '_', e.g. "BE just below two" gives "BE_just_below_two".
template <typename TCase>
std::string CaseTestName(const ::testing::TestParamInfo<TCase>& info) {
    std::string name = info.param.Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

void Step(TDaeSolver& s, TMethod m, double& t, TVec& x, TVec& xp) {
    switch (m) {
    case TMethod::BE:
        s.StepBE(t, x, xp);
        break;
    case TMethod::TR:
        s.StepTR(t, x, xp);
        break;
    case TMethod::BDF2:
        s.StepBDF2(t, x, xp);
        break;
    case TMethod::TRBDF2:
        s.StepTRBDF2(t, x, xp);
        break;
    }
}

// ---- Initial state -----------------------------------------------------------------------

TEST(InitialState, ConvergedStartIsHandedBackUnchanged) {
    TFunctionProblem p(2, [](const double* x, const double*, double, double* f) {
        f[0] = x[0] - 2.0;
        f[1] = x[1] + x[0];
    });
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({2.0, -2.0 + 5e-7});
    TVec xp = MakeVec({7.0, 8.0});
    s.Init(x, xp, 0.0);
    EXPECT_EQ(x.GetValue(0), 2.0);
    EXPECT_EQ(x.GetValue(1), -2.0 + 5e-7);
    EXPECT_EQ(xp.GetValue(0), 7.0); // neither read nor written
    EXPECT_EQ(xp.GetValue(1), 8.0);
    EXPECT_EQ(s.Stats().NewtonIterations, 0);
    EXPECT_EQ(s.Stats().ResidualEvaluations, 1);
    EXPECT_EQ(s.Stats().LUSolves, 0);
}

// Plain Newton on atan diverges from this far out; the damping loop brings it home.
TEST(InitialState, DampingLoopRescuesADivergingNewtonIteration) {
    TFunctionProblem p(
        1, [](const double* x, const double*, double, double* f) { f[0] = std::atan(x[0] - 1.0); });
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({6.0});
    TVec xp = MakeVec({0.0});
    s.Init(x, xp, 0.0);
    EXPECT_NEAR(x.GetValue(0), 1.0, 2e-6);
    EXPECT_EQ(s.Stats().NewtonLimitHits, 0);
}

// A residual of x alone whose damped Newton path shows in the result: the line x - 1 within 0.01
// of 0, zero within 1e-3 of Window, and 10 elsewhere. From 0 the full update (-1) lands on 1,
// where the norm rises from 1 to 10; a damped point in the window has a zero residual, so the
// iteration stops there and hands back that very point.
TFunctionProblem::TFunction WindowResidual(double window) {
    return [window](const double* x, const double*, double, double* f) {
        if (std::fabs(x[0]) <= 0.01)
            f[0] = x[0] - 1.0;
        else if (std::fabs(x[0] - window) <= 1e-3)
            f[0] = 0.0;
        else
            f[0] = 10.0;
    };
}

// The update from the window residual's start point 0, F(0) / F'(0).
constexpr double WindowFullUpdate = -1.0;

class InitialStateDamping : public ::testing::TestWithParam<int> {};

// Pass j of the damping loop tries e^-j times the full update from the iterate before it, so
// with the window at that point the loop runs exactly j passes and Init returns the point.
TEST_P(InitialStateDamping, TriesTheUpdateShrunkByEToTheMinusOneEachPass) {
    const int passes = GetParam();
    const double expected = 0.0 - std::pow(std::exp(-1.0), passes) * WindowFullUpdate;
    TFunctionProblem p(1, WindowResidual(expected));
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({0.0});
    TVec xp = MakeVec({0.0});
    s.Init(x, xp, 0.0);
    EXPECT_NEAR(x.GetValue(0), expected, 1e-9);
    EXPECT_EQ(s.Stats().NewtonIterations, 1);
    // One before the loop, one for the matrix, one after the full update, one per pass.
    EXPECT_EQ(s.Stats().ResidualEvaluations, 3 + passes);
    EXPECT_EQ(s.Stats().NewtonLimitHits, 0);
}

INSTANTIATE_TEST_SUITE_P(Passes, InitialStateDamping, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "_passes"; });

TEST(InitialState, SolvesWithZeroDerivative) {
    // The derivative term must not enter: F(x, 0, 0) = x - 3.
    TFunctionProblem p(1, [](const double* x, const double* xp, double, double* f) {
        f[0] = 100.0 * xp[0] + x[0] - 3.0;
    });
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({0.0});
    TVec xp = MakeVec({1.0});
    s.Init(x, xp, 0.0);
    EXPECT_NEAR(x.GetValue(0), 3.0, 1e-6);
}

TEST(InitialState, SingularMatrixOnAFreshSolverLeavesTheStateUnchanged) {
    TFunctionProblem p(2, [](const double*, const double*, double, double* f) {
        f[0] = 1.0;
        f[1] = 1.0;
    });
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({0.25, -4.0});
    TVec xp = MakeVec({0.0, 0.0});
    s.Init(x, xp, 0.0);
    EXPECT_EQ(x.GetValue(0), 0.25);
    EXPECT_EQ(x.GetValue(1), -4.0);
    EXPECT_EQ(s.Stats().LUSolves, 20);
    EXPECT_EQ(s.Stats().NewtonLimitHits, 1);
}

// ---- NaN residual ------------------------------------------------------------------------

TEST(NewtonIteration, NaNNormRunsToTheLimitWithoutDamping) {
    const int n = 3;
    TFunctionProblem p(n, [](const double*, const double*, double, double* f) {
        for (int i = 0; i < n; ++i)
            f[i] = NaN;
    });
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({0.0, 0.0, 0.0});
    TVec xp = MakeVec({0.0, 0.0, 0.0});
    s.Init(x, xp, 0.0);
    // One evaluation before the loop, then n for the matrix and one after each update: a damping
    // pass would add more.
    EXPECT_EQ(s.Stats().NewtonIterations, 20);
    EXPECT_EQ(s.Stats().ResidualEvaluations, 1 + 20 * (n + 1));
    EXPECT_EQ(s.Stats().LUSolves, 20);
    EXPECT_EQ(s.Stats().NewtonLimitHits, 1);
}

struct TNaNStepCase {
    TMethod Method;
    long long EvaluationsBeforeIteration;
    double Growth;
};

// Prints the case as the method, the evaluations before the iteration and the growth, e.g.
// "TR, 2 evaluations before the iteration, growth 7".
void PrintTo(const TNaNStepCase& c, std::ostream* os) {
    *os << MethodName(c.Method) << ", " << c.EvaluationsBeforeIteration
        << (c.EvaluationsBeforeIteration == 1 ? " evaluation" : " evaluations")
        << " before the iteration, growth " << c.Growth;
}

class NaNStep : public ::testing::TestWithParam<TNaNStepCase> {};

TEST_P(NaNStep, RunsTwentyIterationsWithoutRetryOrRedo) {
    const TNaNStepCase c = GetParam();
    const int n = 2;
    TFunctionProblem p(n, [](const double*, const double*, double, double* f) {
        f[0] = NaN;
        f[1] = NaN;
    });
    const double h = 1e-3;
    TDaeSolver s(p, h);
    TVec x = MakeVec({1.0, 2.0});
    TVec xp = MakeVec({0.0, 0.0});
    double t = 0.0;
    Step(s, c.Method, t, x, xp);
    EXPECT_EQ(s.Stats().NewtonIterations, 20);
    EXPECT_EQ(s.Stats().ResidualEvaluations, c.EvaluationsBeforeIteration + 20 * (n + 1));
    EXPECT_EQ(s.Stats().BERedos, 0);
    EXPECT_EQ(t, h);
    // A NaN ratio grows the step by the method's limit.
    EXPECT_EQ(s.StepSize(), c.Growth * h);
    EXPECT_TRUE(std::isnan(x.GetValue(0)));
}

INSTANTIATE_TEST_SUITE_P(Kernels, NaNStep,
                         ::testing::Values(TNaNStepCase{TMethod::BE, 1, 10.0},
                                           TNaNStepCase{TMethod::TR, 2, 7.0},
                                           TNaNStepCase{TMethod::BDF2, 1, 10.0}),
                         [](const auto& info) {
                             return std::string(MethodName(info.param.Method));
                         });

// ---- Newton iteration of the step kernels ------------------------------------------------

// A rising norm gets one retry with e^-1 times the update, applied to the step's start state
// X0 = -1, not to the predictor 0 (X0 + H * XDot0) nor to the rejected iterate 1. The window
// residual is zero at the retried point only, so the step hands that point back after one
// iteration.
TEST(NewtonIteration, RisingNormIsRetriedOnceFromTheStartStateWithEToTheMinusOne) {
    const double h = 0.1, x0 = -1.0, xDot0 = 10.0;
    const double expected = x0 - std::exp(-1.0) * WindowFullUpdate;
    TFunctionProblem p(1, WindowResidual(expected));
    TDaeSolver s(p, h);
    TVec x = MakeVec({x0});
    TVec xp = MakeVec({xDot0});
    double t = 0.0;
    s.StepBE(t, x, xp);
    EXPECT_NEAR(x.GetValue(0), expected, 1e-9);
    EXPECT_NEAR(xp.GetValue(0), (expected - x0) / h, 1e-8);
    EXPECT_EQ(s.Stats().NewtonIterations, 1);
    // The predictor, the matrix, the full update and the retry.
    EXPECT_EQ(s.Stats().ResidualEvaluations, 4);
    EXPECT_EQ(s.Stats().NewtonLimitHits, 0);
}

struct TToleranceCase {
    const char* Name;
    bool ViaInit; // Init, else one step of Method
    TMethod Method;
    double Start; // the residual F = x at the start
    long long Iterations;
};

// Prints the case as its name, the start value and the expected iterations, e.g.
// "BE: from 1e-06, 0 iterations".
void PrintTo(const TToleranceCase& c, std::ostream* os) {
    *os << c.Name << ": from " << c.Start << ", " << c.Iterations << " iterations";
}

class ResidualAtTheTolerance : public ::testing::TestWithParam<TToleranceCase> {};

// F = x from x = 1e-6 (with x' = 0, so every predictor is the start state): the norm is exactly
// 1e-6 for Init and every kernel, the TR mean of two equal residuals included, and the iteration
// must not start; one ulp above it must.
TEST_P(ResidualAtTheTolerance, EndsTheIterationOnlyAtOrBelowIt) {
    const TToleranceCase c = GetParam();
    TFunctionProblem p(1, [](const double* x, const double*, double, double* f) { f[0] = x[0]; });
    TDaeSolver s(p, 1e-3);
    TVec x = MakeVec({c.Start});
    TVec xp = MakeVec({0.0});
    double t = 0.0;
    if (c.ViaInit)
        s.Init(x, xp, 0.0);
    else
        Step(s, c.Method, t, x, xp);
    EXPECT_EQ(s.Stats().NewtonIterations, c.Iterations);
    if (c.Iterations == 0)
        EXPECT_EQ(x.GetValue(0), c.Start);
    else
        EXPECT_NEAR(x.GetValue(0), 0.0, 1e-12);
}

const double JustAboveTolerance = std::nextafter(1e-6, 1.0);

INSTANTIATE_TEST_SUITE_P(
    Entries, ResidualAtTheTolerance,
    ::testing::Values(TToleranceCase{"Init", true, TMethod::BE, 1e-6, 0},
                      TToleranceCase{"BE", false, TMethod::BE, 1e-6, 0},
                      TToleranceCase{"TR", false, TMethod::TR, 1e-6, 0},
                      TToleranceCase{"BDF2", false, TMethod::BDF2, 1e-6, 0},
                      TToleranceCase{"TRBDF2", false, TMethod::TRBDF2, 1e-6, 0},
                      TToleranceCase{"Init above", true, TMethod::BE, JustAboveTolerance, 1},
                      TToleranceCase{"BE above", false, TMethod::BE, JustAboveTolerance, 1}),
    CaseTestName<TToleranceCase>);

// ---- Step-size rule ------------------------------------------------------------------------

struct TRuleCase {
    const char* Name;
    double H;
    double Ratio;
    double Exponent;
    double Growth;
    double Expected;
};

// Prints the case as its name, the step, the error ratio and the expected next step, e.g.
// "BE 1.5: h 0.001, ratio 1.5 -> 0.000816497".
void PrintTo(const TRuleCase& c, std::ostream* os) {
    *os << c.Name << ": h " << c.H << ", ratio " << c.Ratio << " -> " << c.Expected;
}

class StepSizeRule : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(StepSizeRule, GivesTheNextStepSize) {
    const TRuleCase c = GetParam();
    EXPECT_DOUBLE_EQ(NextStepSize(c.H, c.Ratio, c.Exponent, c.Growth), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, StepSizeRule,
    ::testing::Values(
        TRuleCase{"BE zero", 1e-3, 0.0, BEExponent, BEGrowth, 1e-2},
        TRuleCase{"TR zero", 1e-3, 0.0, TRExponent, TRGrowth, 7e-3},
        TRuleCase{"BDF2 zero", 1e-3, 0.0, BDF2Exponent, BDF2Growth, 1e-2},
        TRuleCase{"BE NaN", 1e-3, NaN, BEExponent, BEGrowth, 1e-2},
        TRuleCase{"TR NaN", 1e-3, NaN, TRExponent, TRGrowth, 7e-3},
        TRuleCase{"BDF2 NaN", 1e-3, NaN, BDF2Exponent, BDF2Growth, 1e-2},
        TRuleCase{"BE one", 1e-3, 1.0, BEExponent, BEGrowth, 1e-3},
        TRuleCase{"BDF2 one", 1e-3, 1.0, BDF2Exponent, BDF2Growth, 1e-3},
        TRuleCase{"BE 1.5", 1e-3, 1.5, BEExponent, BEGrowth, 1e-3 / std::sqrt(1.5)},
        TRuleCase{"TR 1.5", 1e-3, 1.5, TRExponent, TRGrowth, 1e-3 / std::sqrt(1.5)},
        TRuleCase{"BDF2 1.5", 1e-3, 1.5, BDF2Exponent, BDF2Growth, 1e-3 / std::cbrt(1.5)},
        TRuleCase{"BE two", 1e-3, 2.0, BEExponent, BEGrowth, 1e-3},
        TRuleCase{"TR two", 1e-3, 2.0, TRExponent, TRGrowth, 1e-3},
        TRuleCase{"BDF2 above two", 1e-3, 50.0, BDF2Exponent, BDF2Growth, 1e-3},
        TRuleCase{"BE just below two", 1e-3, 1.999, BEExponent, BEGrowth, 1e-3 / std::sqrt(1.999)},
        TRuleCase{"floor", 1e-6, 1.9, BEExponent, BEGrowth, 1e-6},
        TRuleCase{"raised to the floor", 1e-7, 0.5, BEExponent, BEGrowth, 1e-6},
        TRuleCase{"large ratio keeps a tiny step", 1e-8, 3.0, BEExponent, BEGrowth, 1e-8}),
    CaseTestName<TRuleCase>);

// ---- Step kernels ----------------------------------------------------------------------------

// A state at rest: the prediction equals the result, the error ratio is 0 and the step grows
// by the method's limit.
struct TRestCase {
    TMethod Method;
    double TimeAdvance; // in units of the first step
    double NextStep;    // in units of the first step
};

// Prints the case as the method, the time advance and the next step, in units of the first step,
// e.g. "TRBDF2, advances 8 h, next step 70 h".
void PrintTo(const TRestCase& c, std::ostream* os) {
    *os << MethodName(c.Method) << ", advances " << c.TimeAdvance << " h, next step " << c.NextStep
        << " h";
}

class StepAtRest : public ::testing::TestWithParam<TRestCase> {};

TEST_P(StepAtRest, GrowsTheStepByTheMethodsLimit) {
    const TRestCase c = GetParam();
    TFunctionProblem p(
        1, [](const double* x, const double* xp, double, double* f) { f[0] = xp[0] + x[0]; });
    const double h = 1e-3;
    TDaeSolver s(p, h);
    TVec x = MakeVec({0.0});
    TVec xp = MakeVec({0.0});
    s.Init(x, xp, 0.0);
    double t = 0.0;
    Step(s, c.Method, t, x, xp);
    EXPECT_DOUBLE_EQ(t, c.TimeAdvance * h);
    EXPECT_DOUBLE_EQ(s.StepSize(), c.NextStep * h);
    EXPECT_EQ(x.GetValue(0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Methods, StepAtRest,
                         ::testing::Values(TRestCase{TMethod::BE, 1.0, 10.0},
                                           TRestCase{TMethod::TR, 1.0, 7.0},
                                           TRestCase{TMethod::BDF2, 1.0, 10.0},
                                           // TR by h, then BDF2 by the 7h the TR half chose.
                                           TRestCase{TMethod::TRBDF2, 8.0, 70.0}),
                         [](const auto& info) {
                             return std::string(MethodName(info.param.Method));
                         });

// x' = -(x - t) from x = 0: at this tolerance the first step's error ratio is far above 2.
void RampFunction(const double* x, const double* xp, double t, double* f) {
    f[0] = xp[0] + x[0] - t;
}

class LargeError : public ::testing::TestWithParam<TMethod> {};

TEST_P(LargeError, TRAndBDF2AreRedoneByBEAndKeepTheStepSize) {
    const double h = 0.1;
    TFunctionProblem p(1, RampFunction);

    TDaeSolver be(p, h);
    TVec xBE = MakeVec({0.0}), xpBE = MakeVec({0.0});
    double tBE = 0.0;
    be.Init(xBE, xpBE, 0.0);
    be.StepBE(tBE, xBE, xpBE);

    TDaeSolver s(p, h);
    TVec x = MakeVec({0.0}), xp = MakeVec({0.0});
    double t = 0.0;
    s.Init(x, xp, 0.0);
    Step(s, GetParam(), t, x, xp);

    EXPECT_EQ(s.Stats().BERedos, GetParam() == TMethod::BE ? 0 : 1);
    EXPECT_EQ(s.StepSize(), h);
    EXPECT_EQ(t, tBE);
    EXPECT_EQ(x.GetValue(0), xBE.GetValue(0));
    EXPECT_EQ(xp.GetValue(0), xpBE.GetValue(0));
    // The BE derivative (X - X0) / H, X0 being 0 here.
    EXPECT_DOUBLE_EQ(xp.GetValue(0), x.GetValue(0) / h);
    EXPECT_NEAR(x.GetValue(0), h * h / (1.0 + h), 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Methods, LargeError,
                         ::testing::Values(TMethod::BE, TMethod::TR, TMethod::BDF2),
                         MethodTestName);

TEST(StepTRBDF2, AdvancesByTwoStepsOfTheSizeKeptWhenRedone) {
    const double h = 0.1;
    TFunctionProblem p(1, RampFunction);
    TDaeSolver s(p, h);
    TVec x = MakeVec({0.0}), xp = MakeVec({0.0});
    double t = 0.0;
    s.Init(x, xp, 0.0);
    s.StepTRBDF2(t, x, xp);
    EXPECT_DOUBLE_EQ(t, 2.0 * h);
    EXPECT_EQ(s.Stats().Steps, 2);
    EXPECT_EQ(s.Stats().BERedos, 2);
    EXPECT_EQ(s.StepSize(), h);
}

// The TR half chooses 7h at rest, so the BDF2 half's coefficient is 1 / (2 * 7h) and its
// previous state the TR half's start state.
TEST(StepTRBDF2, LeavesTheScaledStartStateAsPreviousState) {
    const double h = 1e-3;
    TFunctionProblem p(
        1, [](const double* x, const double* xp, double, double* f) { f[0] = xp[0] + x[0] - 1.0; });
    TDaeSolver s(p, h);
    TVec x = MakeVec({0.0}), xp = MakeVec({0.0});
    s.Init(x, xp, 0.0);
    const double start = x.GetValue(0);
    double t = 0.0;
    s.StepTRBDF2(t, x, xp);
    const double trStep = 7.0 * h;
    EXPECT_DOUBLE_EQ(t, h + trStep);
    EXPECT_DOUBLE_EQ(s.XPrev().GetValue(0), start * (1.0 / (2.0 * trStep)));
}

// F = x' + x - c from a start that does not satisfy it (F0 = XDot0 + X0 - c = 0.02): TR solves
// F(x, (x - X0) / H) + F0 = 0, which for this linear F one Newton iteration does exactly. The
// start is close enough to the solution that no redo by BE hides the result.
TEST(StepTR, SolvesWithTheStartPointResidualInOneIteration) {
    const double c = 100.0, x0 = 100.0, xDot0 = 0.02, h = 1e-3;
    TFunctionProblem p(
        1, [=](const double* x, const double* xp, double, double* f) { f[0] = xp[0] + x[0] - c; });
    TDaeSolver s(p, h);
    TVec x = MakeVec({x0});
    TVec xp = MakeVec({xDot0});
    double t = 0.0;
    s.StepTR(t, x, xp);
    const double f0 = xDot0 + x0 - c;
    const double expected = (x0 / h + c - f0) / (1.0 / h + 1.0);
    EXPECT_NEAR(x.GetValue(0), expected, 1e-9);
    EXPECT_EQ(s.Stats().BERedos, 0);
    EXPECT_EQ(s.Stats().NewtonIterations, 1);
    // The start point and the predictor, then the matrix and the update.
    EXPECT_EQ(s.Stats().ResidualEvaluations, 4);
}

class PreviousState : public ::testing::TestWithParam<TMethod> {};

TEST_P(PreviousState, IsTheStateHandedIn) {
    TFunctionProblem p(2, [](const double* x, const double* xp, double t, double* f) {
        f[0] = xp[0] + x[0] - std::sin(t);
        f[1] = x[1] - 2.0 * x[0];
    });
    TDaeSolver s(p, 1e-2);
    TVec x = MakeVec({0.0, 0.0}), xp = MakeVec({0.0, 0.0});
    s.Init(x, xp, 0.0);
    double t = 0.0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<double> before = {x.GetValue(0), x.GetValue(1)};
        Step(s, GetParam(), t, x, xp);
        EXPECT_EQ(s.XPrev().GetValue(0), before[0]);
        EXPECT_EQ(s.XPrev().GetValue(1), before[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, PreviousState,
                         ::testing::Values(TMethod::BE, TMethod::TR, TMethod::BDF2),
                         MethodTestName);

// eps x' + x = c with a tiny eps: the first BDF2 step is accepted, and its result shows which
// previous state the derivative formula used. With the zero vector it is
// (c + 2 eps X0 / h) / (1 + 1.5 eps / h); with X0 itself it would be c.
TEST(StepBDF2, FirstStepAfterInitUsesAZeroPreviousState) {
    const double c = 1e6, eps = 1e-12, h = 1e-3;
    TFunctionProblem p(1, [=](const double* x, const double* xp, double, double* f) {
        f[0] = eps * xp[0] + x[0] - c;
    });
    TDaeSolver s(p, h);
    TVec x = MakeVec({0.0}), xp = MakeVec({0.0});
    s.Init(x, xp, 0.0);
    EXPECT_EQ(s.XPrev().GetValue(0), 0.0);
    const double x0 = x.GetValue(0);
    double t = 0.0;
    s.StepBDF2(t, x, xp);
    EXPECT_EQ(s.Stats().BERedos, 0);
    const double expected = (c + 2.0 * eps * x0 / h) / (1.0 + 1.5 * eps / h);
    EXPECT_NEAR(x.GetValue(0), expected, 1e-5);
    EXPECT_GT(std::fabs(x.GetValue(0) - c), 4e-4);
}

TEST(Solver, ProblemMayBeFreedBeforeTheSolver) {
    auto p = std::make_unique<TFunctionProblem>(
        1, [](const double* x, const double*, double, double* f) { f[0] = x[0]; });
    auto s = std::make_unique<TDaeSolver>(*p, 1e-3);
    p.reset();
    s.reset();
}

} // namespace
