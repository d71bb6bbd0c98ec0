// Laws of the circuit elements and transistor models: each Evaluate reads its terminals from the
// unknowns (or their derivatives, or the time) and stores its current or source value. The laws
// of the two-terminal elements and sine sources are inline in Components.h.
#include "Components.h"

#include <cmath>
#include <numbers>

namespace {

// Voltage of one terminal: ground reads as 0 and is never looked up in V.
inline double NodeValue(const TVec& V, int Node) {
    return Node == GroundNode ? 0.0 : V.GetValue(Node);
}

using elementlaw::Between;

// Parameters shared by the junction laws of the transport-model transistors.
struct TJunctionWindow {
    double Is;
    double Vt;
    double EMin;
    double EMax;
    double ExMin; // exp(EMin)
    double ExMax; // exp(EMax)
};

// Junction diode current with a parallel conductance G; the exponential is replaced by its
// tangent outside EMin < v/Vt < EMax, so it never overflows.
double WindowedDiodeCurrent(const TJunctionWindow& W, double V, double G) {
    const double X = V / W.Vt;
    if (X < W.EMin)
        return W.Is * (W.ExMin * (X - W.EMin + 1.0) - 1.0) + V * G;
    if (X > W.EMax)
        return W.Is * (W.ExMax * (X - W.EMax + 1.0) - 1.0) + V * G;
    return W.Is * (elementlaw::Exp(X) - 1.0) + V * G;
}

// Depletion capacitance: linear for forward bias, the power law at zero and reverse bias.
double DepletionCapacitance(double V, double Phi, double M, double Cj) {
    if (V / Phi > 0.0)
        return Cj * (1.0 + M * V / Phi);
    return Cj * std::pow(1.0 - V / Phi, -M);
}

// Diffusion capacitance (windowed like the current) plus the depletion capacitance Cap.
double TotalCapacitance(const TJunctionWindow& W, double V, double Tau, double Cap) {
    const double X = V / W.Vt;
    const double K = Tau * W.Is / W.Vt;
    if (X < W.EMin)
        return K * W.ExMin * (X - W.EMin + 1.0) + Cap;
    if (X > W.EMax)
        return K * W.ExMax * (X - W.EMax + 1.0) + Cap;
    return K * elementlaw::Exp(X) + Cap;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Circuit elements
// ---------------------------------------------------------------------------------------------

TResistor::TResistor(int A, int B, double Resistance)
    : FNodeA(A - 1), FNodeB(B - 1), FResistance(Resistance) {}

TCapacitor::TCapacitor(int A, int B, double Capacitance)
    : FNodeA(A - 1), FNodeB(B - 1), FCapacitance(Capacitance) {}

TDiodeModelica::TDiodeModelica(int A, int B)
    : FNodeA(A - 1), FNodeB(B - 1), FIds(1e-6), FVt(0.04), FMaxexp(15.0), FR(1e8) {}

TDiodeZener::TDiodeZener(int A, int B, double Vz)
    : FNodeA(A - 1), FNodeB(B - 1), FVz(Vz), FG(5.0) {}

TVSinSource::TVSinSource(int A, int B, double Amplitude, double Frequency)
    : FNodeA(A - 1), FNodeB(B - 1), FAmplitude(Amplitude), FFrequency(Frequency) {}

TVABSSinSource::TVABSSinSource(int A, int B, double Amplitude, double Frequency)
    : FNodeA(A - 1), FNodeB(B - 1), FAmplitude(Amplitude), FFrequency(Frequency) {}

TDCVSource::TDCVSource(int A, int B, double Voltage)
    : FNodeA(A - 1), FNodeB(B - 1), FValue(Voltage) {}

void TDCVSource::Evaluate(const TVec&, const TVec&, double) {}

TDCISource::TDCISource(int A, int B, double Current)
    : FNodeA(A - 1), FNodeB(B - 1), FValue(Current) {}

void TDCISource::Evaluate(const TVec&, const TVec&, double) {}

TVCT::TVCT(int C1, int C2, int O1, int O2, double Gain)
    : FNodeC1(C1 - 1), FNodeC2(C2 - 1), FNodeO1(O1 - 1), FNodeO2(O2 - 1), FGain(Gain) {}

void TVCT::Evaluate(const TVec& X, const TVec&, double) {
    FCurrent = FGain * Between(X, FNodeC1, FNodeC2);
}

TVVT::TVVT(int C1, int C2, int O1, int O2, double Gain)
    : FNodeC1(C1 - 1), FNodeC2(C2 - 1), FNodeO1(O1 - 1), FNodeO2(O2 - 1), FGain(Gain) {}

void TVVT::Evaluate(const TVec& X, const TVec&, double) {
    FVoltage = FGain * Between(X, FNodeC1, FNodeC2);
}

// ---------------------------------------------------------------------------------------------
// TBJTEMNPN
// ---------------------------------------------------------------------------------------------

namespace {
// Inverse thermal voltage of the Ebers-Moll junctions, 1/V.
constexpr double EbersMollInverseVt = 38.78;
// Exponent above which the junction current continues along its tangent. Without it a Newton
// trial point a volt or more forward drives the current to 1e7 A and beyond, the
// finite-difference iteration matrix loses every ordinary conductance to rounding, and the
// exponential soon overflows into infinities and NaN.
constexpr double EbersMollKnee = 40.0;
} // namespace

TBJTEMNPN::TBJTEMNPN(int B, int C, int E)
    : FNodeEmitter(E - 1), FNodeBase(B - 1), FNodeCollector(C - 1), FIs(1.436e-14), FAlphaF(0.99),
      FAlphaR(0.5), FGLeak(1e-12) {}

double TBJTEMNPN::JunctionCurrent(double V) const {
    const double X = EbersMollInverseVt * V;
    // Strict test: the knee itself and NaN take the exponential.
    if (X > EbersMollKnee)
        return FIs * (elementlaw::Exp(EbersMollKnee) * (X - EbersMollKnee + 1.0) - 1.0);
    return FIs * (elementlaw::Exp(X) - 1.0);
}

double TBJTEMNPN::CollectorCurrent(double VB, double VC, double VE) const {
    return FAlphaF * JunctionCurrent(VB - VE) - JunctionCurrent(VB - VC) + FGLeak * (VC - VB);
}

double TBJTEMNPN::EmitterCurrent(double VB, double VC, double VE) const {
    return JunctionCurrent(VB - VE) - FAlphaR * JunctionCurrent(VB - VC) + FGLeak * (VB - VE);
}

void TBJTEMNPN::Evaluate(const TVec& X, const TVec&, double) {
    FVB = NodeValue(X, FNodeBase);
    FVC = NodeValue(X, FNodeCollector);
    FVE = NodeValue(X, FNodeEmitter);
    FIC = CollectorCurrent(FVB, FVC, FVE);
    FIE = EmitterCurrent(FVB, FVC, FVE);
    FIB = FIE - FIC;
}

// ---------------------------------------------------------------------------------------------
// TBJTNPN and TBJTPNP
// ---------------------------------------------------------------------------------------------

TBJTNPN::TBJTNPN(int B, int C, int E)
    : FNodeEmitter(E - 1), FNodeBase(B - 1), FNodeCollector(C - 1), FBf(100.0), FBr(0.1),
      FIs(1e-16), FVak(0.02), FTauf(1.2e-10), FTaur(5e-9), FCcs(1e-12), FCje(4e-13), FCjc(5e-13),
      FPhie(0.8), FMe(0.4), FPhic(0.8), FMc(0.333), FGbc(1e-15), FGbe(1e-15), FVt(0.02585),
      FEMin(-100.0), FEMax(40.0) {}

void TBJTNPN::Evaluate(const TVec& X, const TVec& XP, double) {
    FVB = NodeValue(X, FNodeBase);
    FdVB = NodeValue(XP, FNodeBase);
    FVC = NodeValue(X, FNodeCollector);
    FdVC = NodeValue(XP, FNodeCollector);
    FVE = NodeValue(X, FNodeEmitter);
    FdVE = NodeValue(XP, FNodeEmitter);

    FVbc = FVB - FVC;
    FVbe = FVB - FVE;
    FdVbc = FdVB - FdVC;
    FdVbe = FdVB - FdVE;
    FdVcs = FdVC; // the substrate is ground

    FQbk = 1.0 - FVbc * FVak;

    FExMin = elementlaw::Exp(FEMin);
    FExMax = elementlaw::Exp(FEMax);
    const TJunctionWindow Window{FIs, FVt, FEMin, FEMax, FExMin, FExMax};

    FIbc = WindowedDiodeCurrent(Window, FVbc, FGbc);
    FIbe = WindowedDiodeCurrent(Window, FVbe, FGbe);

    FCapcjc = DepletionCapacitance(FVbc, FPhic, FMc, FCjc);
    FCapcje = DepletionCapacitance(FVbe, FPhie, FMe, FCje);

    FCbc = TotalCapacitance(Window, FVbc, FTaur, FCapcjc);
    FCbe = TotalCapacitance(Window, FVbe, FTauf, FCapcje);

    FIC = (FIbe - FIbc) * FQbk - FIbc / FBr - FCbc * FdVbc + FCcs * FdVcs;
    FIB = FIbe / FBf + FIbc / FBr + FCbc * FdVbc + FCbe * FdVbe;
    FIE = -FIB - FIC + FCcs * FdVcs;
}

TBJTPNP::TBJTPNP(int B, int C, int E)
    : FNodeEmitter(E - 1), FNodeBase(B - 1), FNodeCollector(C - 1), FBf(50.0), FBr(0.1), FIs(1e-16),
      FVak(0.02), FTauf(1.2e-10), FTaur(5e-9), FCcs(1e-12), FCje(4e-13), FCjc(5e-13), FPhie(0.8),
      FMe(0.4), FPhic(0.8), FMc(0.333), FGbc(1e-15), FGbe(1e-15), FVt(0.02585), FEMin(-100.0),
      FEMax(40.0) {}

void TBJTPNP::Evaluate(const TVec& X, const TVec& XP, double) {
    FVB = NodeValue(X, FNodeBase);
    FdVB = NodeValue(XP, FNodeBase);
    FVC = NodeValue(X, FNodeCollector);
    FdVC = NodeValue(XP, FNodeCollector);
    FVE = NodeValue(X, FNodeEmitter);
    FdVE = NodeValue(XP, FNodeEmitter);

    // The junctions are forward biased with the base below collector and emitter.
    FVcb = FVC - FVB;
    FVeb = FVE - FVB;
    FdVcb = FdVC - FdVB;
    FdVeb = FdVE - FdVB;
    FdVcs = FdVC;

    FQbk = 1.0 - FVcb * FVak;

    FExMin = elementlaw::Exp(FEMin);
    FExMax = elementlaw::Exp(FEMax);
    const TJunctionWindow Window{FIs, FVt, FEMin, FEMax, FExMin, FExMax};

    FIbc = WindowedDiodeCurrent(Window, FVcb, FGbc);
    FIbe = WindowedDiodeCurrent(Window, FVeb, FGbe);

    FCapcjc = DepletionCapacitance(FVcb, FPhic, FMc, FCjc);
    FCapcje = DepletionCapacitance(FVeb, FPhie, FMe, FCje);

    FCbc = TotalCapacitance(Window, FVcb, FTaur, FCapcjc);
    FCbe = TotalCapacitance(Window, FVeb, FTauf, FCapcje);

    // Currents into the device at each terminal; the substrate term keeps the NPN's sign.
    FIC = -((FIbe - FIbc) * FQbk - FIbc / FBr - FCbc * FdVcb - FCcs * FdVcs);
    FIB = -(FIbe / FBf + FIbc / FBr + FCbc * FdVcb + FCbe * FdVeb);
    FIE = -FIB - FIC + FCcs * FdVcs;
}

// ---------------------------------------------------------------------------------------------
// TBJTPWLNPN
// ---------------------------------------------------------------------------------------------

TBJTPWLNPN::TBJTPWLNPN(int B, int C, int E)
    : FNodeEmitter(E - 1), FNodeBase(B - 1), FNodeCollector(C - 1), FGb(0.001), FGc(1000.0),
      FK(0.01), FVbe0(0.7), FV0(0.0), FBeta(100.0) {}

double TBJTPWLNPN::BaseCurrent(double VB, double VC, double VE) const {
    const double Vbe = VB - VE;
    const double Vce = VC - VE;
    const double Threshold = FVbe0 - FK * Vce;
    // Gb * (max(Vbe, 0) - threshold): the threshold sits outside the clipping, so the base
    // current is negative below the threshold and constant for a reverse-biased junction.
    return (FGb / 2.0) * (Vbe + std::fabs(Vbe) - 2.0 * Threshold);
}

double TBJTPWLNPN::CollectorCurrent(double, double VC, double VE) const {
    const double Vec = VE - VC;
    return FBeta * FIB - (FGc / 2.0) * (Vec + std::fabs(Vec) - 2.0 * FV0);
}

void TBJTPWLNPN::Evaluate(const TVec& X, const TVec&, double) {
    FVB = NodeValue(X, FNodeBase);
    FVC = NodeValue(X, FNodeCollector);
    FVE = NodeValue(X, FNodeEmitter);
    FIB = BaseCurrent(FVB, FVC, FVE);
    FIC = CollectorCurrent(FVB, FVC, FVE); // reads the FIB just stored
    FIE = FIB + FIC;
}
