// The rectifier of Mirethal as four residual equations: a sine source (or its absolute value
// for full wave), one diode, and the load RL parallel to CL.
// Exports: TRectifierParams, RectifierResidual.
#pragma once

#include "NumericPack.h"

// The circuit parameters a run reads from the window; all zero until the first run.
struct TRectifierParams {
    double Vm = 0.0;       // source amplitude, volts
    double RL = 0.0;       // load resistance, ohms
    double Freq = 0.0;     // source frequency, hertz
    double CL = 0.0;       // load capacitance, farads
    bool FullWave = false; // the source is the absolute value of the sine
};

// Writes R[0..3] for the state Y = (source-node voltage, load voltage, source current, diode
// current), the derivative YP (only YP[1] enters) and the time T. R must hold at least four
// elements; it is neither resized nor replaced. Degenerate parameters (RL = 0) give
// infinities or NaN, left to the solver's NaN rule.
void RectifierResidual(const TRectifierParams& params, const TVec& Y, const TVec& YP, TVec& R,
                       double T);
