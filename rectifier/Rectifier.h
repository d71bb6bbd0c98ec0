// Tavorin's circuit: a sine supply, one diode, and the load RL in parallel with CL.
// Exports: TRec, MakeRec (a circuit factory for the run).
#pragma once

#include <memory>

#include "Components.h"
#include "DaeProblem.h"

// Unknowns: the voltage of node 1 (supply) at index 0, of node 2 (output) at index 1, and the
// supply's branch current at index 2.
class TRec : public TDaeProblem {
  public:
    // Full wave is modelled by the supply alone (|sine|). RL in ohms, CL in farads, Vi the
    // supply amplitude in volts, Freq in hertz; none checked.
    TRec(bool FullWave, double RL, double CL, double Vi, double Freq);
    ~TRec() override;

  private:
    std::unique_ptr<TElement> FSource; // TVSinSource, or TVABSSinSource for full wave
    std::unique_ptr<TResistor> FRLoad;
    std::unique_ptr<TCapacitor> FCLoad;
    std::unique_ptr<TDiodeModelica> FD1;
};

std::unique_ptr<TDaeProblem> MakeRec(bool FullWave, double RL, double CL, double Vi, double Freq);
