// Rounding of the window centring and the progress values.
// Exports: Round.
#pragma once

// Nearest integer, halves to the even neighbour (the default IEEE rounding mode). A value
// beyond the range of long long gives the nearest end of that range, and NaN, which no
// integer stands for, gives the lowest end (a progress bar then keeps its position).
long long Round(double value);
