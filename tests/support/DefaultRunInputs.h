// The run inputs the Quenlor and Tavorin windows form from their default texts.
// Exports: DefaultRunInputs.
#pragma once

#include "Capacitance.h"
#include "SimulationRun.h"

// Step "1e-4", frequency "60", RL "40", CL "100" (microfarads), Vi "60", half wave, and the
// given final time (the window's default is "40e-3").
inline TRunInputs DefaultRunInputs(double finalTime = 40e-3) {
    TRunInputs inputs;
    inputs.Step = 1e-4;
    inputs.Freq = 60.0;
    inputs.RL = 40.0;
    inputs.CL = MicrofaradsToFarads(100.0);
    inputs.Vi = 60.0;
    inputs.FullWave = false;
    inputs.TFinal = finalTime;
    return inputs;
}
