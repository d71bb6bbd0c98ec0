// Quenlor's regulator circuit: builds and registers its twelve elements.
#include "RectifierRegulator.h"

TRecReg::TRecReg(bool FullWave, double RL, double CL, double Vi, double Freq) {
    if (FullWave)
        FSource = std::make_unique<TVABSSinSource>(1, 0, Vi, Freq);
    else
        FSource = std::make_unique<TVSinSource>(1, 0, Vi, Freq);
    FR1 = std::make_unique<TResistor>(4, 5, 2200.0); // upper resistor of the divider
    FR2 = std::make_unique<TResistor>(5, 0, 1000.0); // lower resistor of the divider
    FR3 = std::make_unique<TResistor>(2, 3, 1000.0); // base bias of the pass transistor
    FR4 = std::make_unique<TResistor>(2, 6, 1000.0); // bias of the zener reference
    FRLoad = std::make_unique<TResistor>(4, 0, RL);
    FC1 = std::make_unique<TCapacitor>(2, 0, 0.001); // filter capacitor
    FCLoad = std::make_unique<TCapacitor>(4, 0, CL);
    FD1 = std::make_unique<TDiodeModelica>(1, 2);    // rectifier diode
    FDZ1 = std::make_unique<TDiodeZener>(6, 0, 5.0); // reference
    FQ1 = std::make_unique<TBJTEMNPN>(3, 2, 4);      // series pass transistor
    FQ2 = std::make_unique<TBJTEMNPN>(5, 3, 6);      // error amplifier

    // The registration order fixes the order of the floating-point sums in every row.
    AddElement(FSource.get());
    AddElement(FR1.get());
    AddElement(FR2.get());
    AddElement(FR3.get());
    AddElement(FR4.get());
    AddElement(FRLoad.get());
    AddElement(FC1.get());
    AddElement(FCLoad.get());
    AddElement(FD1.get());
    AddElement(FDZ1.get());
    AddElement(FQ1.get());
    AddElement(FQ2.get());
}

// The elements go before the equation system that refers to them.
TRecReg::~TRecReg() {
    FSource.reset();
    FC1.reset();
    FCLoad.reset();
    FR1.reset();
    FR2.reset();
    FR3.reset();
    FR4.reset();
    FRLoad.reset();
    FD1.reset();
    FDZ1.reset();
    FQ1.reset();
    FQ2.reset();
}

std::unique_ptr<TDaeProblem> MakeRecReg(bool FullWave, double RL, double CL, double Vi,
                                        double Freq) {
    return std::make_unique<TRecReg>(FullWave, RL, CL, Vi, Freq);
}
