// The element library of the engine: the circuit elements and the bipolar transistor models.
// Exports: GroundNode, TElementKind, TElement (abstract base), TSineMemo, the ten circuit elements
// (TResistor ... TVVT) and the four transistors (TBJTEMNPN, TBJTNPN, TBJTPNP, TBJTPWLNPN).
//
// Node numbering: constructors take 1-based node numbers, 0 meaning ground, and store each as
// its zero-based index (number minus one), so a grounded terminal holds GroundNode (-1). A
// grounded terminal reads as 0 V and 0 V/s; Evaluate never reads X or XP at a ground index.
//
// Elements know nothing of equation rows. After Evaluate(X, XP, T) an element holds its current
// or source value in a field of its own; the equation system reads node indices and results
// through the inline accessors and stamps them into the residual.
//
// Kind test: Kind() tells the equation system which stamp an element takes, without a
// dynamic_cast per evaluation (one virtual call). Every library class overrides it as `final`,
// so a class derived from a library class always counts as that class's kind, exactly as a
// class-membership test would; a class outside the library that derives straight from TElement
// reports TElementKind::Other (it is evaluated but adds nothing to the residual). After the kind
// test the caller may static_cast the element to the class the kind names.
//
// Evaluate allocates nothing and its results depend only on its arguments (the sine sources
// remember the sine of their latest argument, which changes no result).
#pragma once

#include "CuBlasMtxVec.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// Zero-based index of the ground node.
constexpr int GroundNode = -1;

// The element kinds the equation system stamps differently.
enum class TElementKind {
    Resistor,
    Capacitor,
    DiodeModelica,
    DiodeZener,
    VSinSource,
    VABSSinSource,
    DCVSource,
    DCISource,
    VCT,
    VVT,
    BJTEMNPN,
    BJTNPN,
    BJTPNP,
    BJTPWLNPN,
    Other
};

// Base class of every circuit element.
class TElement {
  public:
    virtual ~TElement() = default;

    // Computes the element's result fields from the unknowns X, their time derivatives XP and
    // the time T (seconds).
    virtual void Evaluate(const TVec& X, const TVec& XP, double T) = 0;

    // The stamp kind; Other for a class outside the library.
    virtual TElementKind Kind() const { return TElementKind::Other; }

  protected:
    TElement() = default;
    // Copy only as a whole object of a concrete class, never sliced through the base.
    TElement(const TElement&) = default;
    TElement& operator=(const TElement&) = default;
};

// ---------------------------------------------------------------------------------------------
// Circuit elements
// ---------------------------------------------------------------------------------------------

// Linear resistor from A to B. A resistance of 0 (either sign) or NaN is taken as 1e-7 ohms.
class TResistor : public TElement {
  public:
    TResistor(int A, int B, double Resistance);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::Resistor; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Current from A through the resistor to B.
    double GetCurrent() const { return FCurrent; }

  private:
    int FNodeA;
    int FNodeB;
    double FResistance;
    double FCurrent = 0.0;
    double FVoltageDrop = 0.0; // V(A) - V(B) of the last evaluation
};

// Linear capacitor from A to B; its dynamics enter only through XP.
class TCapacitor : public TElement {
  public:
    TCapacitor(int A, int B, double Capacitance);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::Capacitor; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Current from A through the capacitor to B.
    double GetCurrent() const { return FCurrent; }

  private:
    int FNodeA;
    int FNodeB;
    double FCapacitance;
    double FCurrent = 0.0;
    double FVoltageDot = 0.0; // d(V(A) - V(B))/dt of the last evaluation
};

// Diode with anode A and cathode B: exponential law with a parallel resistance, continued by
// its tangent above v/Vt = 15 so the current stays finite.
class TDiodeModelica : public TElement {
  public:
    TDiodeModelica(int A, int B);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::DiodeModelica; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Current from the anode through the diode to the cathode.
    double GetCurrent() const { return FCurrent; }

  private:
    int FNodeA;
    int FNodeB;
    double FIds;    // saturation current, A
    double FVt;     // voltage equivalent of temperature, V
    double FMaxexp; // v/Vt above which the exponential is continued linearly
    double FR;      // parallel resistance, ohms
    double FCurrent = 0.0;
};

// Zener diode that conducts only in breakdown: current G * (v - Vz) from A to B when
// v = V(A) - V(B) exceeds Vz, and none otherwise (no forward branch).
class TDiodeZener : public TElement {
  public:
    TDiodeZener(int A, int B, double Vz);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::DiodeZener; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Current from A through the zener to B.
    double GetCurrent() const { return FCurrent; }

  private:
    int FNodeA;
    int FNodeB;
    double FVz; // breakdown voltage, V
    double FCurrent = 0.0;
    double FG; // conductance in breakdown, S
};

// The sine of the latest argument. The integrator evaluates a source many times at one time
// (once for every column of the iteration matrix), and the same argument always gives the same
// sine, so only a new argument (compared bit for bit) calls the library.
class TSineMemo {
  public:
    double Sin(double Argument) {
        const auto Bits = std::bit_cast<std::uint64_t>(Argument);
        if (Bits != FArgumentBits) {
            FArgumentBits = Bits;
            FSine = std::sin(Argument);
        }
        return FSine;
    }

  private:
    std::uint64_t FArgumentBits = 0; // the bits of +0.0
    double FSine = 0.0;              // sin(+0.0)
};

// Sine voltage source: V(A) - V(B) = Amplitude * sin(2 pi Frequency T).
class TVSinSource : public TElement {
  public:
    TVSinSource(int A, int B, double Amplitude, double Frequency);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::VSinSource; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Imposed voltage V(A) - V(B).
    double GetVoltage() const { return FVoltage; }

  private:
    int FNodeA;
    int FNodeB;
    double FAmplitude;
    double FFrequency;
    double FVoltage = 0.0;
    TSineMemo FSine;
};

// Full-wave rectified sine source: V(A) - V(B) = Amplitude * |sin(2 pi Frequency T)|.
class TVABSSinSource : public TElement {
  public:
    TVABSSinSource(int A, int B, double Amplitude, double Frequency);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::VABSSinSource; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Imposed voltage V(A) - V(B).
    double GetVoltage() const { return FVoltage; }

  private:
    int FNodeA;
    int FNodeB;
    double FAmplitude;
    double FFrequency;
    double FVoltage = 0.0;
    TSineMemo FSine;
};

// Constant voltage source: V(A) - V(B) = Value.
class TDCVSource : public TElement {
  public:
    TDCVSource(int A, int B, double Voltage);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::DCVSource; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Imposed voltage V(A) - V(B).
    double GetSourceValue() const { return FValue; }

  private:
    int FNodeA;
    int FNodeB;
    double FValue;
};

// Constant current source delivering Value into node A and drawing it from node B.
class TDCISource : public TElement {
  public:
    TDCISource(int A, int B, double Current);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::DCISource; }

    int GetNodeA() const { return FNodeA; }
    int GetNodeB() const { return FNodeB; }
    // Current delivered into A.
    double GetSourceValue() const { return FValue; }

  private:
    int FNodeA;
    int FNodeB;
    double FValue;
};

// Voltage-controlled current source: Gain * (V(C1) - V(C2)) from O1 through the source to O2.
class TVCT : public TElement {
  public:
    TVCT(int C1, int C2, int O1, int O2, double Gain);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::VCT; }

    int GetNodeC1() const { return FNodeC1; }
    int GetNodeC2() const { return FNodeC2; }
    int GetNodeO1() const { return FNodeO1; }
    int GetNodeO2() const { return FNodeO2; }
    // Current that leaves O1 into the source and enters O2.
    double GetCurrent() const { return FCurrent; }

  private:
    int FNodeC1; // positive controlling node
    int FNodeC2; // negative controlling node
    int FNodeO1;
    int FNodeO2;
    double FGain; // S
    double FCurrent = 0.0;
};

// Voltage-controlled voltage source: V(O1) - V(O2) = Gain * (V(C1) - V(C2)).
class TVVT : public TElement {
  public:
    TVVT(int C1, int C2, int O1, int O2, double Gain);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::VVT; }

    int GetNodeC1() const { return FNodeC1; }
    int GetNodeC2() const { return FNodeC2; }
    int GetNodeO1() const { return FNodeO1; }
    int GetNodeO2() const { return FNodeO2; }
    // Imposed voltage V(O1) - V(O2).
    double GetVoltage() const { return FVoltage; }

  private:
    int FNodeC1;
    int FNodeC2;
    int FNodeO1; // positive output
    int FNodeO2;
    double FGain; // V/V
    double FVoltage = 0.0;
};

// ---------------------------------------------------------------------------------------------
// Transistors. Constructors take (base, collector, emitter) node numbers. FIB flows into the
// device at the base and FIC at the collector in all four. FIE flows OUT of the device at the
// emitter in TBJTEMNPN and TBJTPWLNPN (FIE = FIB + FIC), but INTO the device in TBJTNPN and
// TBJTPNP, whose three currents sum to the collector-substrate capacitance current to ground.
// ---------------------------------------------------------------------------------------------

// Ebers-Moll NPN with a leakage conductance across each junction. The junction exponential is
// continued by its tangent above 38.78 * v = 40, which bounds the currents of Newton trial
// points far from any operating point and keeps them finite for every finite voltage.
class TBJTEMNPN : public TElement {
  public:
    TBJTEMNPN(int B, int C, int E);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::BJTEMNPN; }

    int GetNodeBase() const { return FNodeBase; }
    int GetNodeCollector() const { return FNodeCollector; }
    int GetNodeEmitter() const { return FNodeEmitter; }
    double GetIB() const { return FIB; }
    double GetIC() const { return FIC; }
    double GetIE() const { return FIE; }

    // Junction diode current Is * (exp(38.78 v) - 1), linear above the knee.
    double JunctionCurrent(double V) const;
    double CollectorCurrent(double VB, double VC, double VE) const;
    double EmitterCurrent(double VB, double VC, double VE) const;

  private:
    int FNodeEmitter;
    int FNodeBase;
    int FNodeCollector;
    double FIs;     // saturation current, A
    double FAlphaF; // forward common-base gain
    double FAlphaR; // reverse common-base gain
    double FGLeak;  // leakage conductance across each junction, S
    double FVB = 0.0;
    double FVC = 0.0;
    double FVE = 0.0;
    double FIB = 0.0;
    double FIC = 0.0;
    double FIE = 0.0;
};

// NPN transport model with Early effect, junction and diffusion capacitances and a
// collector-substrate capacitance to ground; the exponential is continued linearly outside the
// window FEMin < v/Vt < FEMax (window ends themselves take the exponential).
class TBJTNPN : public TElement {
  public:
    TBJTNPN(int B, int C, int E);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::BJTNPN; }

    int GetNodeBase() const { return FNodeBase; }
    int GetNodeCollector() const { return FNodeCollector; }
    int GetNodeEmitter() const { return FNodeEmitter; }
    double GetIB() const { return FIB; }
    double GetIC() const { return FIC; }
    double GetIE() const { return FIE; }

  private:
    double FVbc = 0.0;
    double FVbe = 0.0;
    double FQbk = 0.0;
    double FIbc = 0.0;
    double FIbe = 0.0;
    double FCbc = 0.0;
    double FCbe = 0.0;
    double FExMin = 0.0;
    double FExMax = 0.0;
    double FCapcje = 0.0;
    double FCapcjc = 0.0;
    double FVB = 0.0;
    double FVC = 0.0;
    double FVE = 0.0;
    double FdVB = 0.0;
    double FdVC = 0.0;
    double FdVE = 0.0;
    double FdVbc = 0.0;
    double FdVbe = 0.0;
    double FdVcs = 0.0;
    int FNodeEmitter;
    int FNodeBase;
    int FNodeCollector;
    double FBf;   // forward beta
    double FBr;   // reverse beta
    double FIs;   // transport saturation current, A
    double FVak;  // inverse Early voltage, 1/V
    double FTauf; // ideal forward transit time, s
    double FTaur; // ideal reverse transit time, s
    double FCcs;  // collector-substrate capacitance, F
    double FCje;  // base-emitter zero-bias depletion capacitance, F
    double FCjc;  // base-collector zero-bias depletion capacitance, F
    double FPhie; // base-emitter diffusion voltage, V
    double FMe;   // base-emitter gradation exponent
    double FPhic; // base-collector diffusion voltage, V
    double FMc;   // base-collector gradation exponent
    double FGbc;  // base-collector conductance, S
    double FGbe;  // base-emitter conductance, S
    double FVt;   // voltage equivalent of temperature, V
    double FEMin; // lower end of the exponential window, in units of FVt
    double FEMax; // upper end of the exponential window, in units of FVt
    double FIB = 0.0;
    double FIC = 0.0;
    double FIE = 0.0;
};

// PNP counterpart of TBJTNPN, with the junction voltages taken as V(C) - V(B) and V(E) - V(B).
class TBJTPNP : public TElement {
  public:
    TBJTPNP(int B, int C, int E);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::BJTPNP; }

    int GetNodeBase() const { return FNodeBase; }
    int GetNodeCollector() const { return FNodeCollector; }
    int GetNodeEmitter() const { return FNodeEmitter; }
    double GetIB() const { return FIB; }
    double GetIC() const { return FIC; }
    double GetIE() const { return FIE; }

  private:
    double FVcb = 0.0;
    double FVeb = 0.0;
    double FQbk = 0.0;
    double FIbc = 0.0;
    double FIbe = 0.0;
    double FCbc = 0.0;
    double FCbe = 0.0;
    double FExMin = 0.0;
    double FExMax = 0.0;
    double FCapcje = 0.0;
    double FCapcjc = 0.0;
    int FNodeEmitter;
    int FNodeBase;
    int FNodeCollector;
    double FBf;
    double FBr;
    double FIs;
    double FVak;
    double FTauf;
    double FTaur;
    double FCcs;
    double FCje;
    double FCjc;
    double FPhie;
    double FMe;
    double FPhic;
    double FMc;
    double FGbc;
    double FGbe;
    double FVt;
    double FEMin;
    double FEMax;
    double FIB = 0.0;
    double FIC = 0.0;
    double FIE = 0.0;
    double FVB = 0.0;
    double FVC = 0.0;
    double FVE = 0.0;
    double FdVB = 0.0;
    double FdVC = 0.0;
    double FdVE = 0.0;
    double FdVcb = 0.0;
    double FdVeb = 0.0;
    double FdVcs = 0.0;
};

// Piecewise-linear NPN: base conductance above a threshold that falls with the collector-emitter
// voltage, current gain Beta, and a stiff clamp once the collector falls below the emitter.
class TBJTPWLNPN : public TElement {
  public:
    TBJTPWLNPN(int B, int C, int E);
    void Evaluate(const TVec& X, const TVec& XP, double T) override;
    TElementKind Kind() const final { return TElementKind::BJTPWLNPN; }

    int GetNodeBase() const { return FNodeBase; }
    int GetNodeCollector() const { return FNodeCollector; }
    int GetNodeEmitter() const { return FNodeEmitter; }
    double GetIB() const { return FIB; }
    double GetIC() const { return FIC; }
    double GetIE() const { return FIE; }

    double BaseCurrent(double VB, double VC, double VE) const;
    // Takes the base current from FIB (stored by Evaluate just before); VB is not used.
    double CollectorCurrent(double VB, double VC, double VE) const;

  private:
    int FNodeEmitter;
    int FNodeBase;
    int FNodeCollector;
    double FGb; // base conductance, S
    double FGc; // collector clamp conductance, S
    double FVB = 0.0;
    double FVC = 0.0;
    double FVE = 0.0;
    double FK;    // slope of the base threshold against V(C) - V(E)
    double FVbe0; // base threshold at zero collector-emitter voltage, V
    double FV0;   // clamp offset, V
    double FBeta; // current gain
    double FIB = 0.0;
    double FIC = 0.0;
    double FIE = 0.0;
};

// ---------------------------------------------------------------------------------------------
// Laws of the two-terminal elements and sine sources, defined here so that the equation system
// can take them inline when an element is exactly of its class.
// ---------------------------------------------------------------------------------------------

namespace elementlaw {

// V(A) - V(B), leaving out a grounded terminal's term.
inline double Between(const TVec& V, int A, int B) {
    double Result = 0.0;
    if (A != GroundNode)
        Result = V.GetValue(A);
    if (B != GroundNode)
        Result -= V.GetValue(B);
    return Result;
}

// Argument of the sine sources, grouped as ((2 * pi) * f) * t so that every build rounds the
// same way.
inline double SineArgument(double Frequency, double T) {
    return ((2.0 * std::numbers::pi) * Frequency) * T;
}

// exp(x) with exactly the library's results. Arguments whose result underflows to 0 or
// overflows to infinity get that result directly: junctions in deep reverse bias hit the
// underflow at nearly every evaluation, and the library's error path for it is slow.
inline double Exp(double X) {
    if (X < -745.2)
        return 0.0;
    if (X > 709.8)
        return std::numeric_limits<double>::infinity();
    return std::exp(X);
}

} // namespace elementlaw

inline void TResistor::Evaluate(const TVec& X, const TVec&, double) {
    FVoltageDrop = elementlaw::Between(X, FNodeA, FNodeB);
    // A zero or NaN resistance would give an infinite or NaN current; a tiny resistance stands
    // in for a short.
    if (FResistance == 0.0 || std::isnan(FResistance))
        FCurrent = FVoltageDrop / 1e-7;
    else
        FCurrent = FVoltageDrop / FResistance;
}

inline void TCapacitor::Evaluate(const TVec&, const TVec& XP, double) {
    FVoltageDot = elementlaw::Between(XP, FNodeA, FNodeB);
    FCurrent = FCapacitance * FVoltageDot;
}

inline void TDiodeModelica::Evaluate(const TVec& X, const TVec&, double) {
    const double V = elementlaw::Between(X, FNodeA, FNodeB);
    const double Ratio = V / FVt;
    // Above the knee the exponential is continued by its tangent (equal value and slope).
    if (Ratio > FMaxexp)
        FCurrent = FIds * (elementlaw::Exp(FMaxexp) * (Ratio + 1.0 - FMaxexp) - 1.0) + V / FR;
    else
        FCurrent = FIds * (elementlaw::Exp(Ratio) - 1.0) + V / FR;
}

inline void TDiodeZener::Evaluate(const TVec& X, const TVec&, double) {
    const double V = elementlaw::Between(X, FNodeA, FNodeB);
    // G * max(v - Vz, 0) written without a branch.
    FCurrent = (std::fabs(V - FVz) + V - FVz) * (0.5 * FG);
}

inline void TVSinSource::Evaluate(const TVec&, const TVec&, double T) {
    FVoltage = FAmplitude * FSine.Sin(elementlaw::SineArgument(FFrequency, T));
}

inline void TVABSSinSource::Evaluate(const TVec&, const TVec&, double T) {
    // The absolute value is of the sine alone: a negative amplitude gives a negative wave.
    FVoltage = FAmplitude * std::fabs(FSine.Sin(elementlaw::SineArgument(FFrequency, T)));
}
