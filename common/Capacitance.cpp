// Conversion of a typed load capacitance.
#include "Capacitance.h"

double MicrofaradsToFarads(double microfarads) {
    return static_cast<double>(static_cast<long double>(microfarads) * 1e-6L);
}
