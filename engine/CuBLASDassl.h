// The integrator of the engine: consistent initial values and the four implicit step methods
// with their Newton iteration, finite-difference iteration matrix and step-size control.
// Exports: TDaeSolver, TSolverStats, NextStepSize and the step-size constants of each method.
//
// The solver knows a problem only through EquationCount (asked once, on construction) and
// Residual. Every vector operation goes through TVec's device operations and every linear solve
// through CuLUSolve. Nothing is reported: a Newton iteration that does not converge within its
// limit leaves its last iterate as the result, and a large error estimate never rejects a step.
#pragma once

#include "CuBlasMtxVec.h"

class TDaeProblem;

// Counts of the work a solver has done since it was created.
struct TSolverStats {
    long long Steps = 0;            // steps taken by the step routines (TRBDF2 counts two)
    long long BERedos = 0;          // TR or BDF2 steps redone by the BE kernel
    long long NewtonIterations = 0; // iterations of every Newton loop, Init's included
    long long NewtonLimitHits = 0;  // Newton loops that ended at the limit without converging
    long long ResidualEvaluations = 0;
    long long LUSolves = 0;
};

// Step-size rule of a kernel, for an error ratio (predictor-corrector difference over the
// tolerance). A ratio of 2 or more keeps H (the step stands, or is redone by BE with H kept).
// Otherwise H becomes max(1e-6, min(H / ratio^exponent, growth * H)), with min(a, b) = a when
// a < b, else b, and max(1e-6, c) = c when c >= 1e-6, else 1e-6: so a ratio of 0 or NaN gives
// growth * H, and a NaN quotient never survives.
double NextStepSize(double H, double ratio, double exponent, double growth);

// Exponent and growth limit of each kernel's step-size rule.
inline constexpr double BEExponent = 0.5;
inline constexpr double BEGrowth = 10.0;
inline constexpr double TRExponent = 0.5;
inline constexpr double TRGrowth = 7.0;
inline constexpr double BDF2Exponent = 1.0 / 3.0;
inline constexpr double BDF2Growth = 10.0;

class TDaeSolver {
  public:
    // Binds the solver to AProblem (not owned; it may be freed before the solver) with the
    // first step size H0, used unchanged.
    TDaeSolver(TDaeProblem& AProblem, double H0);
    TDaeSolver(const TDaeSolver&) = delete;
    TDaeSolver& operator=(const TDaeSolver&) = delete;

    // X receives the result of a damped Newton iteration on F(x, 0, T0) = 0 started from X.
    // XP is neither read nor written.
    void Init(TVec& X, const TVec& XP, double T0);

    // Advance (T, X, XP) to the next point: T receives the new time, X the new state, XP its
    // derivative. X and XP have EquationCount elements.
    void StepBE(double& T, TVec& X, TVec& XP);
    void StepTR(double& T, TVec& X, TVec& XP);
    void StepBDF2(double& T, TVec& X, TVec& XP);
    // A TR step of the current size followed by a BDF2 step of the size the TR step chose.
    void StepTRBDF2(double& T, TVec& X, TVec& XP);

    double StepSize() const { return FH; }       // size of the next step
    const TVec& XPrev() const { return FXPrev; } // previous state of the BDF2 kernel
    const TSolverStats& Stats() const { return FStats; }

  private:
    void SolveInitialState();
    void ComputeJacobian();
    void SolveBE(double& H);
    void SolveTR(double& H);
    void SolveBDF2(double& H);
    void SingleStep(void (TDaeSolver::*kernel)(double&), double& T, TVec& X, TVec& XP);

    void Residual(const TVec& X, const TVec& XP, double T, TVec& F);
    void EvalKernelResidual(bool averaged);
    void NewtonIteration(bool averaged);
    void Predict(double H);
    double ErrorRatio();
    void SolveLinear();

    int FN = 0;
    double FT = 0.0;
    double FH = 0.0;
    double FHPrev = 0.0;
    double FTNew = 0.0;
    double FAlpha = 0.0;
    TVec FXNew;
    TVec FXPrev;
    TVec FXDotNew;
    TVec FDx;
    TVec FBeta;
    TVec FX0;
    TVec FXDot0;
    TVec FRes;
    TVec FDxSave;
    TVec FXDotPert;
    TVec FResPert;
    TVec FRes0;
    TVec FXPred;
    TVec FResNew;
    TMtx FJac;
    TDaeProblem* FProblem;
    TSolverStats FStats;
};
