// The rectifier of Mirethal as four residual equations.
#include "RectifierResidual.h"

#include "Problems.h"

#include <cmath>
#include <numbers>

// Each equation is evaluated in extended precision and rounded to double once, when stored,
// so the iteration sees the same residuals as the original extended-precision arithmetic.
void RectifierResidual(const TRectifierParams& params, const TVec& Y, const TVec& YP, TVec& R,
                       double T) {
    using ld = long double;
    const double g = static_cast<double>(1.0L / params.RL);
    const ld y0 = Y[0];
    const ld y1 = Y[1];
    const ld y2 = Y[2];
    const ld y3 = Y[3];
    const ld y1p = YP[1];

    // The source current is the diode current.
    R[0] = static_cast<double>(y3 - y2);
    // Current balance at the output node: capacitor plus resistor current against the diode's.
    R[1] = static_cast<double>(params.CL * y1p + y1 * g - y3);
    // The source voltage.
    const double angle = static_cast<double>((2.0L * std::numbers::pi) * params.Freq * T);
    const double s = std::sin(angle);
    const ld source = params.Vm * static_cast<ld>(s);
    R[2] = static_cast<double>(params.FullWave ? y0 - std::fabs(source) : y0 - source);
    // The diode from the source node to the output node.
    R[3] = static_cast<double>(DiodeResidual(y3, y0 - y1));
}
