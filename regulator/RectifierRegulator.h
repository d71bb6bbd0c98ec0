// Quenlor's circuit: a diode rectifier with a 1000 uF filter feeding a linear series regulator
// (NPN pass transistor, NPN error amplifier, 5 V zener reference, 2200/1000 ohm divider) and
// the load RL in parallel with CL.
// Exports: TRecReg, MakeRecReg (a circuit factory for the run).
#pragma once

#include <memory>

#include "Components.h"
#include "DaeProblem.h"

// Unknowns: the voltages of nodes 1 to 6 at indices 0 to 5 (supply, filtered, pass base,
// output, divider tap, reference), then the supply's branch current at index 6.
class TRecReg : public TDaeProblem {
  public:
    // Full wave is modelled by the supply alone (|sine|); the network keeps its single diode.
    // RL in ohms, CL in farads, Vi the supply amplitude in volts, Freq in hertz; none checked.
    TRecReg(bool FullWave, double RL, double CL, double Vi, double Freq);
    ~TRecReg() override;

  private:
    std::unique_ptr<TElement> FSource; // TVSinSource, or TVABSSinSource for full wave
    std::unique_ptr<TCapacitor> FC1;
    std::unique_ptr<TCapacitor> FCLoad;
    std::unique_ptr<TResistor> FR1;
    std::unique_ptr<TResistor> FR2;
    std::unique_ptr<TResistor> FR3;
    std::unique_ptr<TResistor> FR4;
    std::unique_ptr<TResistor> FRLoad;
    std::unique_ptr<TDiodeModelica> FD1;
    std::unique_ptr<TDiodeZener> FDZ1;
    std::unique_ptr<TBJTEMNPN> FQ1;
    std::unique_ptr<TBJTEMNPN> FQ2;
};

std::unique_ptr<TDaeProblem> MakeRecReg(bool FullWave, double RL, double CL, double Vi,
                                        double Freq);
