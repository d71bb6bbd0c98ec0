// The diode law of Mirethal's rectifier, in 80-bit extended precision.
// Exports: DiodeResidual.
#pragma once

// Residual of the diode law Id = 1e-8 * (exp(40 * Vd) - 1) for the diode current Id (amperes)
// and voltage Vd (anode minus cathode, volts). Up to 0.8 V it measures the error as a current,
// Id - 1e-8 * (exp(40 * Vd) - 1); above (and for a NaN Vd) as 40 times a voltage,
// 40 * Vd - ln(Id / 1e-8 + 1), which keeps the Newton iteration away from the exponential's
// overflow. Both forms vanish on the same curve; their signs are opposite.
long double DiodeResidual(long double Id, long double Vd);
