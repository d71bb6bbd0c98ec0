// Refusal of a time step that could never bring a run to its final time.
#include "StepCheck.h"

#include <cmath>
#include <limits>

void CheckStep(double step, double finalTime) {
    bool refused = !(step > 0.0);
    if (!refused && finalTime > 0.0) {
        const double justBelow =
            std::nextafter(finalTime, -std::numeric_limits<double>::infinity());
        refused = justBelow + step == justBelow;
    }
    if (refused)
        throw EInvalidStep("The step must be greater than zero and large enough to advance the "
                           "time to the final time");
}
