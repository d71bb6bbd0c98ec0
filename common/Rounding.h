// Rounding of the window centring and the progress values.
// Exports: Round.
#pragma once

// Nearest integer, halves to the even neighbour (the default IEEE rounding mode).
long long Round(double value);
