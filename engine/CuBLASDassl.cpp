// The integrator: set-up, iteration matrix, Newton iteration, initial state, the three step
// kernels behind the four step routines, and the step-size rule.
#include "CuBLASDassl.h"

#include <cmath>

#include "DaeProblem.h"

namespace {

constexpr int MaxNewtonIterations = 20;
constexpr double NewtonTolerance = 1e-6;
// Absolute perturbation of each unknown in the iteration matrix. The columns are left
// undivided, so every Newton update is multiplied by it instead.
constexpr double Perturbation = 1e-7;
constexpr double MinStepSize = 1e-6;
constexpr double RelativeTolerance = 1e-6;
constexpr double AbsoluteTolerance = 1e-9;
// A ratio from this value on keeps the step size.
constexpr double RatioLimit = 2.0;

// e^-1, the damping factor of a rejected Newton update.
const double Damping = std::exp(-1.0);

// The iteration goes on while the norm is above the tolerance; a NaN norm counts as above.
inline bool AboveTolerance(double norm) {
    return !(norm <= NewtonTolerance);
}

} // namespace

double NextStepSize(double H, double ratio, double exponent, double growth) {
    if (ratio >= RatioLimit)
        return H;
    const double quotient = H / std::pow(ratio, exponent);
    const double limit = growth * H;
    const double smaller = quotient < limit ? quotient : limit;
    return smaller >= MinStepSize ? smaller : MinStepSize;
}

TDaeSolver::TDaeSolver(TDaeProblem& AProblem, double H0)
    : FN(AProblem.EquationCount()), FH(H0), FProblem(&AProblem) {
    for (TVec* v : {&FXNew, &FXPrev, &FXDotNew, &FDx, &FBeta, &FX0, &FXDot0, &FRes, &FDxSave,
                    &FXDotPert, &FResPert, &FRes0, &FXPred, &FResNew})
        v->SetLength(FN);
    FJac.SetSize(FN, FN);
}

void TDaeSolver::Residual(const TVec& X, const TVec& XP, double T, TVec& F) {
    ++FStats.ResidualEvaluations;
    FProblem->Residual(X, XP, T, F);
}

void TDaeSolver::SolveLinear() {
    ++FStats.LUSolves;
    CuLUSolve(FJac, FRes, FDx);
}

// Column i holds 1e-7 times the forward difference of F with respect to x_i along the kernel's
// derivative formula: F(x + 1e-7 e_i, alpha (x + 1e-7 e_i) + beta, t) - FRes.
void TDaeSolver::ComputeJacobian() {
    for (int i = 0; i < FN; ++i) {
        FDxSave.CopyFrom(FXNew);
        FDxSave.SetValue(i, FDxSave.GetValue(i) + Perturbation);
        FXDotPert.CopyFrom(FDxSave);
        FXDotPert.Scale(FAlpha);
        FXDotPert.Add(FBeta);
        Residual(FDxSave, FXDotPert, FTNew, FResPert);
        FResPert.Sub(FRes);
        FJac.SetColumn(FResPert, i);
    }
}

void TDaeSolver::Init(TVec& X, const TVec& /*XP*/, double T0) {
    FT = T0;
    FX0.CopyFrom(X);
    SolveInitialState();
    X.CopyFrom(FXNew);
}

// Damped Newton iteration on F(x, 0, FT) = 0 from FX0. A rising norm is answered by trying
// e^-1, e^-2, ... times the full update from the iterate before it, as often as it takes: the
// loop ends at the latest when the update no longer changes the iterate.
void TDaeSolver::SolveInitialState() {
    FXDot0.Zero();
    FXNew.CopyFrom(FX0);
    Residual(FXNew, FXDot0, FT, FRes);
    double r0 = FRes.Norm2();
    int i = 1;
    while (i <= MaxNewtonIterations && AboveTolerance(r0)) {
        ++FStats.NewtonIterations;
        // Built with the current FTNew, FAlpha and FBeta: zero on a fresh solver.
        ComputeJacobian();
        SolveLinear();
        FDx.Scale(Perturbation);
        FDxSave.CopyFrom(FDx);
        FX0.CopyFrom(FXNew);
        FXNew.Sub(FDx);
        Residual(FXNew, FXDot0, FT, FRes);
        double r1 = FRes.Norm2();
        while (r1 > r0) {
            FXNew.CopyFrom(FX0);
            FDx.CopyFrom(FDxSave);
            FDx.Scale(Damping);
            FXNew.Sub(FDx);
            Residual(FXNew, FXDot0, FT, FRes);
            FDxSave.CopyFrom(FDx);
            r1 = FRes.Norm2();
        }
        r0 = r1;
        ++i;
    }
    if (AboveTolerance(r0))
        ++FStats.NewtonLimitHits;
}

// The kernel residual at FXNew. averaged (TR): FResNew keeps the residual at the iterate and
// FRes becomes the mean of it and the start-point residual FRes0.
void TDaeSolver::EvalKernelResidual(bool averaged) {
    FXDotNew.CopyFrom(FXNew);
    FXDotNew.Scale(FAlpha);
    FXDotNew.Add(FBeta);
    Residual(FXNew, FXDotNew, FTNew, FRes);
    if (averaged) {
        FResNew.CopyFrom(FRes);
        FRes.Add(FRes0);
        FRes.Scale(0.5);
    }
}

// The Newton iteration the kernels share: at most 20 iterations while the norm of the kernel
// residual is above 1e-6, with one damped retry from the step's start state when the norm rises.
// For TR the matrix is built around the unaveraged residual and the right-hand side is the sum
// of the two residuals (twice the averaged one), so each update is the exact Newton step for
// the averaged residual.
void TDaeSolver::NewtonIteration(bool averaged) {
    double r0 = FRes.Norm2();
    int i = 1;
    while (i <= MaxNewtonIterations && AboveTolerance(r0)) {
        ++FStats.NewtonIterations;
        if (averaged)
            FRes.CopyFrom(FResNew);
        ComputeJacobian();
        if (averaged)
            FRes.Add(FRes0);
        SolveLinear();
        FDx.Scale(Perturbation);
        FDxSave.CopyFrom(FDx);
        FXNew.Sub(FDx);
        EvalKernelResidual(averaged);
        double r1 = FRes.Norm2();
        if (r1 > r0) {
            // Taken whether its norm is lower or not.
            FDx.CopyFrom(FDxSave);
            FDx.Scale(Damping);
            FXNew.CopyFrom(FX0);
            FXNew.Sub(FDx);
            EvalKernelResidual(averaged);
            r1 = FRes.Norm2();
        }
        r0 = r1;
        ++i;
    }
    if (AboveTolerance(r0))
        ++FStats.NewtonLimitHits;
}

// Explicit Euler predictor: FXNew := H * XDot0 + X0.
void TDaeSolver::Predict(double H) {
    FXNew.CopyFrom(FXDot0);
    FXNew.Scale(H);
    FXNew.Add(FX0);
}

// Predictor minus result over the mixed tolerance; leaves FXPred holding the difference.
double TDaeSolver::ErrorRatio() {
    FXPred.Sub(FXNew);
    return FXPred.Norm2() / (RelativeTolerance * FXNew.Norm2() + AbsoluteTolerance);
}

void TDaeSolver::SolveBE(double& H) {
    FTNew = FT + H;
    FAlpha = 1.0 / H;
    FBeta.CopyFrom(FX0);
    FBeta.Scale(-FAlpha);
    Predict(H);
    FXPred.CopyFrom(FXNew);
    EvalKernelResidual(false);
    NewtonIteration(false);
    // A large error never rejects the step: it stands with H unchanged.
    H = NextStepSize(H, ErrorRatio(), BEExponent, BEGrowth);
}

// Residual-averaging step: drives (F(x, (x - X0)/H, FTNew) + F(X0, XDot0, FT)) / 2 to zero.
// FAlpha is 1/H, as in BE.
void TDaeSolver::SolveTR(double& H) {
    FTNew = FT + H;
    FAlpha = 1.0 / H;
    FBeta.CopyFrom(FX0);
    FBeta.Scale(-FAlpha);
    Predict(H);
    FXPred.CopyFrom(FXNew);
    Residual(FX0, FXDot0, FT, FRes0);
    EvalKernelResidual(true);
    NewtonIteration(true);
    const double ratio = ErrorRatio();
    if (ratio >= RatioLimit) {
        // Redone by BE from the same start; the redo's own rule acts on a copy, so H stays.
        ++FStats.BERedos;
        double redoH = H;
        SolveBE(redoH);
    }
    H = NextStepSize(H, ratio, TRExponent, TRGrowth);
}

// Second-order backward differences with the step ratio rho = H / FHPrev. FXPrev is scaled in
// place by its coefficient.
void TDaeSolver::SolveBDF2(double& H) {
    FTNew = FT + H;
    const double rho = H / FHPrev;
    FAlpha = (2.0 * rho + 1.0) / ((rho + 1.0) * H);
    Predict(H);
    FBeta.CopyFrom(FX0);
    FBeta.Scale(-(rho + 1.0) / H);
    FXPrev.Scale(rho * rho / ((rho + 1.0) * H));
    FBeta.Add(FXPrev);
    FXPred.CopyFrom(FXNew);
    EvalKernelResidual(false);
    NewtonIteration(false);
    const double ratio = ErrorRatio();
    if (ratio >= RatioLimit) {
        ++FStats.BERedos;
        double redoH = H;
        SolveBE(redoH);
    }
    H = NextStepSize(H, ratio, BDF2Exponent, BDF2Growth);
}

// One step of StepBE, StepTR or StepBDF2: the kernel runs from the caller's point on FH, and
// FXPrev keeps the step's start state for the next BDF2 step.
void TDaeSolver::SingleStep(void (TDaeSolver::*kernel)(double&), double& T, TVec& X, TVec& XP) {
    FT = T;
    FX0.CopyFrom(X);
    FXDot0.CopyFrom(XP);
    FHPrev = FH;
    ++FStats.Steps;
    (this->*kernel)(FH);
    T = FTNew;
    FXPrev.CopyFrom(X);
    X.CopyFrom(FXNew);
    XP.CopyFrom(FXDotNew);
}

void TDaeSolver::StepBE(double& T, TVec& X, TVec& XP) {
    SingleStep(&TDaeSolver::SolveBE, T, X, XP);
}

void TDaeSolver::StepTR(double& T, TVec& X, TVec& XP) {
    SingleStep(&TDaeSolver::SolveTR, T, X, XP);
}

void TDaeSolver::StepBDF2(double& T, TVec& X, TVec& XP) {
    SingleStep(&TDaeSolver::SolveBDF2, T, X, XP);
}

// The BDF2 half's previous state is the TR half's start state. FXPrev keeps that state as the
// BDF2 kernel scaled it; the next call sets it anew before using it.
void TDaeSolver::StepTRBDF2(double& T, TVec& X, TVec& XP) {
    FT = T;
    FXPrev.CopyFrom(X);
    FX0.CopyFrom(X);
    FXDot0.CopyFrom(XP);
    FHPrev = FH;
    ++FStats.Steps;
    SolveTR(FH);

    FT = FTNew;
    FX0.CopyFrom(FXNew);
    FXDot0.CopyFrom(FXDotNew);
    FHPrev = FH;
    ++FStats.Steps;
    SolveBDF2(FH);

    T = FTNew;
    X.CopyFrom(FXNew);
    XP.CopyFrom(FXDotNew);
}
