// Conversion of a typed load capacitance.
// Exports: MicrofaradsToFarads.
#pragma once

// Microfarads to farads. The product with 1e-6 is formed in 80-bit extended precision and
// rounded once to double, so that whole microfarads give the nearest double to their value in
// farads (100 gives exactly the double 1e-4, where a double product gives 9.999999999999999e-05).
double MicrofaradsToFarads(double microfarads);
