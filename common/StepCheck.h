// Refusal of a time step that could never bring a run to its final time.
// Exports: EInvalidStep, CheckStep.
#pragma once

#include <stdexcept>

class EInvalidStep : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws EInvalidStep when the step is not greater than zero (NaN included), or when it is so
// small that adding it to a time just below a positive final time leaves that time unchanged.
void CheckStep(double step, double finalTime);
