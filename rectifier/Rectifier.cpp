// Tavorin's rectifier circuit: builds and registers its four elements.
#include "Rectifier.h"

TRec::TRec(bool FullWave, double RL, double CL, double Vi, double Freq) {
    if (FullWave)
        FSource = std::make_unique<TVABSSinSource>(1, 0, Vi, Freq);
    else
        FSource = std::make_unique<TVSinSource>(1, 0, Vi, Freq);
    FD1 = std::make_unique<TDiodeModelica>(1, 2);
    FRLoad = std::make_unique<TResistor>(2, 0, RL);
    FCLoad = std::make_unique<TCapacitor>(2, 0, CL);

    // The registration order fixes the order of the floating-point sums in every row.
    AddElement(FSource.get());
    AddElement(FD1.get());
    AddElement(FRLoad.get());
    AddElement(FCLoad.get());
}

// The elements go before the equation system that refers to them.
TRec::~TRec() {
    FSource.reset();
    FD1.reset();
    FRLoad.reset();
    FCLoad.reset();
}

std::unique_ptr<TDaeProblem> MakeRec(bool FullWave, double RL, double CL, double Vi, double Freq) {
    return std::make_unique<TRec>(FullWave, RL, CL, Vi, Freq);
}
