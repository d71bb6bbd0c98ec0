// Mirethal's fixed-step integrator: a damped Newton iteration with a forward-difference
// iteration matrix, used for consistent values and for backward Euler, trapezoidal and Gear
// steps of a fixed size.
// Exports: EDassl, TResidualProc, ConsistentState, EulerStep, TrapezoidStep, GearStep.
#pragma once

#include "NumericPack.h"

#include <functional>
#include <stdexcept>

// Raised when a Newton iteration reaches its limit without meeting the tolerance.
class EDassl : public std::runtime_error {
  public:
    EDassl();
};

// The system F(Y, YP, T) = 0: stores the residuals of the Length() equations in R[0 ...].
// R arrives with as many elements as Y; the procedure only reads Y and YP and must give the
// same result for the same arguments (the routines evaluate it again at earlier arguments).
using TResidualProc = std::function<void(const TVec& Y, const TVec& YP, TVec& R, double T)>;

// Each routine leaves Res = [y; y'] (2n elements) for the solved state y and its derivative,
// and changes none of its other vector arguments. They throw EDassl when the Newton limit is
// reached and pass on the numeric pack's and the residual's exceptions; a NaN residual norm
// ends the iteration without an exception, returning the current iterate.

// Solves F(y, YP, T) = 0 for y starting from Y, holding the derivative at YP; each update
// component is bounded to 0.7 in magnitude.
void ConsistentState(const TVec& Y, const TVec& YP, const TResidualProc& F, double T, TVec& Res);

// Backward Euler step to time T from Y (at T - H): F(y, (y - Y)/H, T) = 0.
void EulerStep(const TVec& Y, const TVec& YP, const TResidualProc& F, double T, double H,
               TVec& Res);

// Trapezoidal step to time T from Y (at T - H): F(y, (2/H)(y - Y), T) + F(Y, 0, T - H) = 0.
// YPrev is accepted for a call shaped like GearStep's and is not read.
void TrapezoidStep(const TVec& Y, const TVec& YPrev, const TVec& YP, double T,
                   const TResidualProc& F, double H, TVec& Res);

// Gear's second-order step to time T from Y (at T - H) and YPrev (at T - 2H):
// F(y, (3y - 4Y + YPrev)/(2H), T) = 0.
void GearStep(const TVec& Y, const TVec& YPrev, const TVec& YP, double T, const TResidualProc& F,
              double H, TVec& Res);
