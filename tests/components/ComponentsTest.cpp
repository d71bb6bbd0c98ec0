// Tests of the element library: the laws of every circuit element and transistor at known
// operating points, node numbering, ground handling, repeatability, the kind test, and that
// Evaluate allocates nothing.
#include "Components.h"
#include "VecTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

// Counts every allocation made through the global operator new in this test binary, so a test
// can check that a stretch of code allocates nothing. The replacement pairs malloc with free,
// which GCC cannot see through once it inlines the operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Shared by both replaced forms of operator new below, and atomic so that allocations from any
// thread are counted; ElementEvaluation.AllocatesNothing compares its value before and after a
// stretch of calls.
std::atomic<long> AllocationCount{0};
}

// A request for 0 bytes is raised to 1 so that a successful call returns a non-null pointer; if
// malloc returns null, the failure surfaces as std::bad_alloc. The counter goes up before the
// attempt, so a failed allocation is still counted.
void* operator new(std::size_t Size) {
    ++AllocationCount;
    if (void* P = std::malloc(Size == 0 ? 1 : Size))
        return P;
    throw std::bad_alloc();
}
// The array form follows the same rules as the single-object form above, and its calls are counted
// in the same counter.
void* operator new[](std::size_t Size) {
    ++AllocationCount;
    if (void* P = std::malloc(Size == 0 ? 1 : Size))
        return P;
    throw std::bad_alloc();
}
// Every delete form hands the pointer to free, pairing with the malloc calls in the replaced
// operator new; the sized forms ignore the size.
void operator delete(void* P) noexcept {
    std::free(P);
}
void operator delete[](void* P) noexcept {
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
    std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    std::free(P);
}

namespace {

// A quiet NaN carries through any arithmetic that uses it, so a NaN in a result shows that the
// element read an argument it was given only as poison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Builds a vector of Length entries, all NaN, for arguments whose values must not reach an
// element's result.
TVec NaNVec(int Length) {
    TVec V;
    V.SetLength(Length);
    for (int I = 0; I < Length; ++I)
        V.SetValue(I, NaN);
    return V;
}

// Every result an element exposes, read through its kind: two-terminal current or voltage in
// [0], transistor currents IB, IC, IE in [0..2].
std::array<double, 3> Results(const TElement& E) {
    // The static_cast in each case is valid only because Kind names the class the element was
    // built as, or one of its bases (see ElementKind). TElementKind::Other breaks out to the NaN
    // triple, so a finiteness or non-NaN check fails on such an element.
    switch (E.Kind()) {
    case TElementKind::Resistor:
        return {static_cast<const TResistor&>(E).GetCurrent(), 0, 0};
    case TElementKind::Capacitor:
        return {static_cast<const TCapacitor&>(E).GetCurrent(), 0, 0};
    case TElementKind::DiodeModelica:
        return {static_cast<const TDiodeModelica&>(E).GetCurrent(), 0, 0};
    case TElementKind::DiodeZener:
        return {static_cast<const TDiodeZener&>(E).GetCurrent(), 0, 0};
    case TElementKind::VSinSource:
        return {static_cast<const TVSinSource&>(E).GetVoltage(), 0, 0};
    case TElementKind::VABSSinSource:
        return {static_cast<const TVABSSinSource&>(E).GetVoltage(), 0, 0};
    case TElementKind::DCVSource:
        return {static_cast<const TDCVSource&>(E).GetSourceValue(), 0, 0};
    case TElementKind::DCISource:
        return {static_cast<const TDCISource&>(E).GetSourceValue(), 0, 0};
    case TElementKind::VCT:
        return {static_cast<const TVCT&>(E).GetCurrent(), 0, 0};
    case TElementKind::VVT:
        return {static_cast<const TVVT&>(E).GetVoltage(), 0, 0};
    case TElementKind::BJTEMNPN: {
        const auto& Q = static_cast<const TBJTEMNPN&>(E);
        return {Q.GetIB(), Q.GetIC(), Q.GetIE()};
    }
    case TElementKind::BJTNPN: {
        const auto& Q = static_cast<const TBJTNPN&>(E);
        return {Q.GetIB(), Q.GetIC(), Q.GetIE()};
    }
    case TElementKind::BJTPNP: {
        const auto& Q = static_cast<const TBJTPNP&>(E);
        return {Q.GetIB(), Q.GetIC(), Q.GetIE()};
    }
    case TElementKind::BJTPWLNPN: {
        const auto& Q = static_cast<const TBJTPWLNPN&>(E);
        return {Q.GetIB(), Q.GetIC(), Q.GetIE()};
    }
    case TElementKind::Other:
        break;
    }
    return {NaN, NaN, NaN};
}

// ------------------------------------------------------------------------------------------
// Node numbering
// ------------------------------------------------------------------------------------------

TEST(NodeNumbering, StoresOneBasedNumbersAsZeroBasedIndicesWithGroundAsMinusOne) {
    // A node number given to a constructor is stored as that number minus one, and 0 becomes
    // GroundNode. For example, TResistor(0, 1, …) stores -1 for A and 0 for B.
    EXPECT_EQ(GroundNode, -1);
    TResistor R(0, 1, 1.0);
    EXPECT_EQ(R.GetNodeA(), GroundNode);
    EXPECT_EQ(R.GetNodeB(), 0);

    // The arguments are taken in the order C1, C2, O1, O2: 1, 2, 3, 0 become 0, 1, 2 and
    // GroundNode.
    TVCT G(1, 2, 3, 0, 1.0);
    EXPECT_EQ(G.GetNodeC1(), 0);
    EXPECT_EQ(G.GetNodeC2(), 1);
    EXPECT_EQ(G.GetNodeO1(), 2);
    EXPECT_EQ(G.GetNodeO2(), GroundNode);

    // The same order again, this time with ground in the second place: 4, 0, 2, 3 become C1 = 3,
    // C2 = ground, O1 = 1, O2 = 2.
    TVVT H(4, 0, 2, 3, 1.0);
    EXPECT_EQ(H.GetNodeC1(), 3);
    EXPECT_EQ(H.GetNodeC2(), GroundNode);
    EXPECT_EQ(H.GetNodeO1(), 1);
    EXPECT_EQ(H.GetNodeO2(), 2);
}

// The constructors take (base, collector, emitter) while the fields are declared emitter,
// base, collector: a mix-up would swap terminals.
template <class TTransistor>
void ExpectTerminals() {
    // All three numbers differ. Base 3 → 2, collector 2 → 1, emitter 4 → 3, so swapping any two
    // terminals breaks at least one expectation.
    TTransistor Q(3, 2, 4);
    EXPECT_EQ(Q.GetNodeBase(), 2);
    EXPECT_EQ(Q.GetNodeCollector(), 1);
    EXPECT_EQ(Q.GetNodeEmitter(), 3);
    TTransistor Grounded(5, 3, 0);
    EXPECT_EQ(Grounded.GetNodeEmitter(), GroundNode);
}

// The same template checks each of the four transistor classes.
TEST(NodeNumbering, TransistorConstructorTakesBaseCollectorEmitter) {
    ExpectTerminals<TBJTEMNPN>();
    ExpectTerminals<TBJTNPN>();
    ExpectTerminals<TBJTPNP>();
    ExpectTerminals<TBJTPWLNPN>();
}

// ------------------------------------------------------------------------------------------
// Circuit element laws
// ------------------------------------------------------------------------------------------

struct TResistorCase {
    double Resistance;
    double Voltage;
    double Current;
};

// The drop is (V + 3) - 3, which is exact for these voltages. A resistance of 0, -0 or NaN is
// replaced by 1e-7 ohm, so 1 V gives 1e7 A. A negative resistance is used as given: 1 V / -50 ohm
// = -0.02 A. The tolerance is relative, 1e-12 of the expected current.
TEST(Resistor, CurrentIsDropOverResistanceWithZeroOrNaNTakenAsTenthMicroohm) {
    const TResistorCase Cases[] = {
        {1000.0, 2.0, 0.002}, {0.0, 1.0, 1e7},     {-0.0, 1.0, 1e7},
        {NaN, 1.0, 1e7},      {-50.0, 1.0, -0.02},
    };
    for (const auto& C : Cases) {
        // Nodes 1 and 2 read X[0] and X[1]. XP is all NaN because the resistor law must not use
        // derivatives.
        TResistor R(1, 2, C.Resistance);
        R.Evaluate(MakeVec({C.Voltage + 3.0, 3.0}), NaNVec(2), 0.0);
        EXPECT_NEAR(R.GetCurrent(), C.Current, std::fabs(C.Current) * 1e-12)
            << "R = " << C.Resistance;
    }
}

TEST(Resistor, CurrentFlowsFromAToB) {
    TResistor R(2, 0, 100.0);
    // Node A is node 2, which reads X[1] = 5 V, and B is ground: (5 - 0) / 100 = 0.05 A. X[0] = 7
    // must not enter the result.
    R.Evaluate(MakeVec({7.0, 5.0}), TVec(), 0.0);
    EXPECT_DOUBLE_EQ(R.GetCurrent(), 0.05);
}

TEST(Capacitor, CurrentIsCapacitanceTimesVoltageDerivativeWhateverXHolds) {
    // XP[0] = 10 V/s gives 1e-3 * 10 = 0.01 A. X is all NaN, so a result that used it would be
    // NaN.
    TCapacitor C(1, 0, 1e-3);
    C.Evaluate(NaNVec(1), MakeVec({10.0}), 0.0);
    EXPECT_DOUBLE_EQ(C.GetCurrent(), 0.01);

    // dv/dt = XP[0] - XP[1] = 3 - 5 = -2 V/s, and 2e-6 * -2 = -4e-6 A.
    TCapacitor Between(1, 2, 2e-6);
    Between.Evaluate(NaNVec(2), MakeVec({3.0, 5.0}), 0.0);
    EXPECT_DOUBLE_EQ(Between.GetCurrent(), -4e-6);
}

struct TLawCase {
    double Input;
    double Expected;
    double Tolerance;
};

TEST(DiodeModelica, FollowsExponentialLawAndItsTangentAboveTheKnee) {
    // Reference values from the law evaluated independently.
    const TLawCase Cases[] = {
        {0.0, 0.0, 0.0},
        {0.4, 0.02202546979480672, 1e-14},     // x = 10
        {1.0, 35.959190107193216, 1e-10},      // x = 25, linear continuation
        {-1.0, -1.009999999986112e-06, 1e-18}, // saturation current plus leakage
    };
    // A fresh diode for each case, with node 2 at 0 V, so v equals Input and nothing carries over
    // from the previous case.
    for (const auto& C : Cases) {
        TDiodeModelica D(1, 2);
        D.Evaluate(MakeVec({C.Input, 0.0}), NaNVec(2), 0.0);
        EXPECT_NEAR(D.GetCurrent(), C.Expected, C.Tolerance) << "v = " << C.Input;
    }
}

TEST(DiodeModelica, KneeHasNoJumpInValueOrSlope) {
    // The knee sits at v = 15 * 0.04 = 0.6 V.
    auto Current = [](double V) {
        TDiodeModelica D(1, 0);
        D.Evaluate(MakeVec({V}), TVec(), 0.0);
        return D.GetCurrent();
    };
    const double Knee = 0.6;
    const double H = 1e-7;
    const double Below = Current(Knee - H);
    const double Above = Current(Knee + H);
    // The derivative of 1e-6 * e^(v/0.04) at v = 0.6 V, the knee, taking the constants from the
    // test's own comment.
    const double Slope = 1e-6 * std::exp(15.0) / 0.04;
    // A central difference across the knee must match the tangent to 1e-3 relative; any jump in
    // value would add to it.
    EXPECT_NEAR(Above - Below, 2 * H * Slope, 2 * H * Slope * 1e-3);
    // One-sided differences on each side of the knee; a kink would make them differ by more than
    // 1e-3 of the slope.
    const double SlopeBelow = (Current(Knee - H) - Current(Knee - 2 * H)) / H;
    const double SlopeAbove = (Current(Knee + 2 * H) - Current(Knee + H)) / H;
    EXPECT_NEAR(SlopeAbove, SlopeBelow, Slope * 1e-3);
}

TEST(DiodeZener, ConductsOnlyAboveBreakdown) {
    const TLawCase Cases[] = {
        {5.1, 0.5, 1e-9}, {5.0, 0.0, 0.0}, {4.9, 0.0, 0.0}, {-0.7, 0.0, 0.0}, {6.0, 5.0, 1e-12},
    };
    for (const auto& C : Cases) {
        TDiodeZener Z(1, 0, 5.0);
        Z.Evaluate(MakeVec({C.Input}), NaNVec(1), 0.0);
        EXPECT_NEAR(Z.GetCurrent(), C.Expected, C.Tolerance) << "v = " << C.Input;
    }
}

struct TSineCase {
    double Time;
    double HalfWave;
    double FullWave;
};

TEST(SineSources, GiveSineAndRectifiedSineOfTheTime) {
    const TSineCase Cases[] = {
        {0.0, 0.0, 0.0},
        {1.0 / 240.0, 60.0, 60.0},
        {3.0 / 240.0, -60.0, 60.0},
    };
    for (const auto& C : Cases) {
        // Amplitude and frequency are both 60, so the cases do not depend on the order of these
        // two arguments.
        TVSinSource Half(1, 0, 60.0, 60.0);
        TVABSSinSource Full(1, 0, 60.0, 60.0);
        // Neither reads X or XP.
        Half.Evaluate(TVec(), TVec(), C.Time);
        Full.Evaluate(TVec(), TVec(), C.Time);
        // At 60 Hz, t = 1/240 s is a quarter period (sin = 1, giving 60 V for both), and t = 3/240
        // s gives sin = -1: -60 V for the plain sine, +60 V once rectified.
        EXPECT_NEAR(Half.GetVoltage(), C.HalfWave, 1e-12) << "t = " << C.Time;
        EXPECT_NEAR(Full.GetVoltage(), C.FullWave, 1e-12) << "t = " << C.Time;
    }
}

TEST(SineSources, FullWaveWithNegativeAmplitudeStaysAtOrBelowZero) {
    // A negative amplitude multiplies the rectified sine, so the output stays at or below 0 V.
    TVABSSinSource Full(1, 0, -10.0, 50.0);
    // 101 samples from 0 to 0.1 s in 1 ms steps, five periods at 50 Hz.
    for (int I = 0; I <= 100; ++I) {
        Full.Evaluate(TVec(), TVec(), I * 1e-3);
        EXPECT_LE(Full.GetVoltage(), 0.0) << "t = " << I * 1e-3;
    }
    Full.Evaluate(TVec(), TVec(), 0.015); // sin(1.5 pi) = -1
    EXPECT_NEAR(Full.GetVoltage(), -10.0, 1e-12);
}

TEST(DCSources, KeepTheirConstructedValueWhateverTheArguments) {
    // Both values are fixed at construction. The poisoned vectors, an arbitrary time and a NaN
    // time all leave them unchanged.
    TDCVSource V(1, 2, 12.5);
    TDCISource I(2, 0, -0.25);
    const TVec Values = NaNVec(2);
    V.Evaluate(Values, Values, 3.0);
    I.Evaluate(TVec(), TVec(), NaN);
    EXPECT_EQ(V.GetSourceValue(), 12.5);
    EXPECT_EQ(I.GetSourceValue(), -0.25);
}

TEST(ControlledSources, OutputIsGainTimesControllingVoltage) {
    // X[2] and X[3] sit on the output nodes, so if the output voltages were read the results would
    // turn to NaN.
    const TVec X = MakeVec({3.0, 1.0, NaN, NaN});
    TVCT G(1, 2, 3, 4, 0.04);
    // The control is node 1 minus node 2: 3 - 1 = 2 V, times a gain of 0.04 = 0.08 A.
    G.Evaluate(X, NaNVec(4), 0.0);
    EXPECT_NEAR(G.GetCurrent(), 0.08, 1e-15);

    TVVT H(2, 1, 3, 4, 1.0);
    // The control is node 2 minus node 1: 1 - 3 = -2 V. The gain of 1 keeps the result exact.
    H.Evaluate(X, NaNVec(4), 0.0);
    EXPECT_EQ(H.GetVoltage(), -2.0);
}

// ------------------------------------------------------------------------------------------
// Transistor models
// ------------------------------------------------------------------------------------------

struct TTransistorCase {
    std::string Name;
    // Builds a fresh element for each run, so no state is shared between instantiated cases.
    std::function<std::unique_ptr<TElement>()> Make;
    double VB, VC, VE;
    double DVB, DVC, DVE;
    double IB, IC, IE; // expected
    double TolB, TolC, TolE;
};

// Operating points with their currents, to the digits known; the tolerance is half a unit of
// the last digit.
std::vector<TTransistorCase> TransistorCases() {
    // Nodes (1, 2, 3) put base, collector and emitter at X[0], X[1] and X[2], matching the order
    // in which VB, VC, VE are passed to MakeVec.
    auto EM = [] { return std::make_unique<TBJTEMNPN>(1, 2, 3); };
    auto NPN = [] { return std::make_unique<TBJTNPN>(1, 2, 3); };
    auto PNP = [] { return std::make_unique<TBJTPNP>(1, 2, 3); };
    auto PWL = [] { return std::make_unique<TBJTPWLNPN>(1, 2, 3); };
    return {
        {"EbersMollAtRest", EM, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"EbersMollForwardActive", EM, 0.65, 10, 0, 0, 0, 0, 1.27e-5, 1.26e-3, 1.27e-3, 0.005e-5,
         0.005e-3, 0.005e-3},
        {"NPNAtRest", NPN, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"NPNForwardActive", NPN, 0.7, 5, 0, 0, 0, 0, 5.76e-7, 6.25e-5, -6.31e-5, 0.005e-7,
         0.005e-5, 0.005e-5},
        {"NPNBaseRisingCapacitiveOnly", NPN, 0, 0, 0, 1, 0, 0, 9.0e-13, -5.0e-13, -4.0e-13,
         0.05e-13, 0.05e-13, 0.05e-13},
        // Collector rising at 1 V/s at zero bias: the base-collector capacitance (5e-13 F) and
        // the substrate capacitance (1e-12 F) carry the current, with the same signs in both
        // polarities.
        {"NPNCollectorRisingCapacitiveOnly", NPN, 0, 0, 0, 0, 1, 0, -5.0e-13, 1.5e-12, 0.0,
         0.05e-13, 0.05e-12, 1e-20},
        {"PNPAtRest", PNP, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"PNPCollectorRisingCapacitiveOnly", PNP, 0, 0, 0, 0, 1, 0, -5.0e-13, 1.5e-12, 0.0,
         0.05e-13, 0.05e-12, 1e-20},
        {"PNPForwardActive", PNP, 4.3, 0, 5, 0, 0, 0, -1.15e-6, -6.25e-5, 6.37e-5, 0.005e-6,
         0.005e-5, 0.005e-5},
        {"PiecewiseLinearAtRest", PWL, 0, 0, 0, 0, 0, 0, -7e-4, -7e-2, -7.07e-2, 1e-15, 1e-14,
         1e-14},
        {"PiecewiseLinearForwardActive", PWL, 1, 5, 0, 0, 0, 0, 3.5e-4, 0.035, 3.535e-2, 1e-15,
         1e-14, 1e-14},
        {"PiecewiseLinearClamped", PWL, 0.5, 0, 0.1, 0, 0, 0, -3.01e-4, -100.03, -100.0304, 1e-15,
         0.005, 0.005},
    };
}

// Makes a failure report show the case's name instead of the struct's bytes.
void PrintTo(const TTransistorCase& C, std::ostream* Os) {
    *Os << C.Name;
}

class TransistorOperatingPoint : public testing::TestWithParam<TTransistorCase> {};

TEST_P(TransistorOperatingPoint, GivesKnownTerminalCurrents) {
    const auto& C = GetParam();
    auto Q = C.Make();
    // Time 0; only the node voltages and their derivatives differ between cases.
    Q->Evaluate(MakeVec({C.VB, C.VC, C.VE}), MakeVec({C.DVB, C.DVC, C.DVE}), 0.0);
    // Reading through Results lets one body serve all four transistor classes.
    const auto [IB, IC, IE] = Results(*Q);
    EXPECT_NEAR(IB, C.IB, C.TolB);
    EXPECT_NEAR(IC, C.IC, C.TolC);
    EXPECT_NEAR(IE, C.IE, C.TolE);
}

// Each test instance is named after its case, so the Name values must stay unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Transistors, TransistorOperatingPoint,
                         testing::ValuesIn(TransistorCases()),
                         [](const auto& Info) { return Info.param.Name; });

TEST(TransistorCurrents, EmitterSignFollowsModel) {
    // Out of the device at the emitter: IE = IB + IC.
    TBJTEMNPN EM(1, 2, 3);
    EM.Evaluate(MakeVec({0.7, 3.0, 0.1}), TVec(), 0.0);
    EXPECT_DOUBLE_EQ(EM.GetIE(), EM.GetIB() + EM.GetIC());
    TBJTPWLNPN PWL(1, 2, 3);
    PWL.Evaluate(MakeVec({0.9, 3.0, 0.1}), TVec(), 0.0);
    EXPECT_DOUBLE_EQ(PWL.GetIE(), PWL.GetIB() + PWL.GetIC());

    // Into the device at every terminal: the three sum to the substrate current Ccs * dVC/dt.
    TBJTNPN NPN(1, 2, 3);
    NPN.Evaluate(MakeVec({0.7, 3.0, 0.1}), MakeVec({0.0, 2.0, 0.0}), 0.0);
    // Ccs = 1e-12 F times dVC/dt = 2 V/s gives 2e-12 A left over when the three terminal currents
    // are summed.
    EXPECT_NEAR(NPN.GetIB() + NPN.GetIC() + NPN.GetIE(), 2e-12, 1e-18);
}

TEST(EbersMollJunction, KeepsWorkedValuesAndIsLinearAboveTheKnee) {
    const TBJTEMNPN Q(1, 2, 3);
    // The worked values rule out any offset at zero and pin the scale on both sides of the knee.
    EXPECT_NEAR(Q.JunctionCurrent(0.0), 0.0, 0.0);
    EXPECT_NEAR(Q.JunctionCurrent(1.0), 997.9, 0.05);
    EXPECT_NEAR(Q.JunctionCurrent(2.0), 1.3034e5, 0.00005e5);
    // A large reverse voltage leaves only the saturation current.
    EXPECT_DOUBLE_EQ(Q.JunctionCurrent(-1e6), -1.436e-14);
}

TEST(EbersMollJunction, KneeHasNoJumpInValueOrSlope) {
    const TBJTEMNPN Q(1, 2, 3);
    // At this voltage the exponent reaches 40, with 38.78 per volt.
    const double Knee = 40.0 / 38.78; // about 1.0315 V
    const double Below = Q.JunctionCurrent(Knee * (1 - 1e-12));
    const double Above = Q.JunctionCurrent(Knee * (1 + 1e-12));
    EXPECT_NEAR(Below, 3380.1, 0.05);
    EXPECT_NEAR(Above, 3380.1, 0.05);
    EXPECT_NEAR(Above, Below, 1e-6);

    const double H = 1e-6;
    const double SlopeBelow = (Q.JunctionCurrent(Knee - H) - Q.JunctionCurrent(Knee - 2 * H)) / H;
    const double SlopeAbove = (Q.JunctionCurrent(Knee + 2 * H) - Q.JunctionCurrent(Knee + H)) / H;
    // The slope of Is * e^(38.78 v) is its value times 38.78, so the tangent at the knee is 3380.1
    // * 38.78.
    const double Tangent = 3380.1 * 38.78;
    EXPECT_NEAR(SlopeBelow, Tangent, Tangent * 1e-3);
    EXPECT_NEAR(SlopeAbove, Tangent, Tangent * 1e-3);
    // Above the knee the current grows linearly: equal steps give equal increments.
    const double Step1 = Q.JunctionCurrent(3.0) - Q.JunctionCurrent(2.0);
    const double Step2 = Q.JunctionCurrent(4.0) - Q.JunctionCurrent(3.0);
    EXPECT_NEAR(Step1, Step2, Step1 * 1e-12);
}

TEST(EbersMollJunction, StaysFiniteForLargeForwardVoltages) {
    const TBJTEMNPN Q(1, 2, 3);
    // A pure exponential e^(38.78 v) overflows double just above 18.3 V (709.78 / 38.78). 19.2 V
    // is past that point, and the larger values check that the linear continuation stays finite.
    for (double V : {19.2, 100.0, 1e6, 1e100, 1e280}) {
        EXPECT_TRUE(std::isfinite(Q.JunctionCurrent(V))) << "v = " << V;
    }
    // The transistor as a whole, driven far forward, keeps finite currents.
    TBJTEMNPN Driven(1, 2, 3);
    // Base at 25 V with the collector at 0 V and the emitter at -3 V drives both junctions far
    // forward.
    Driven.Evaluate(MakeVec({25.0, 0.0, -3.0}), TVec(), 0.0);
    const auto [IB, IC, IE] = Results(Driven);
    EXPECT_TRUE(std::isfinite(IB) && std::isfinite(IC) && std::isfinite(IE));
}

TEST(TransportModelWindow, NPNJunctionHasNoJumpInValueOrSlopeAtTheUpperEnd) {
    // With V(B) = V(C) only the base-emitter junction conducts: IC equals its diode current.
    auto CollectorCurrent = [](double V) {
        // Emitter on ground, so X holds only the base and the collector. Derivatives of 0 leave
        // the capacitances out.
        TBJTNPN Q(1, 2, 0);
        Q.Evaluate(MakeVec({V, V}), MakeVec({0.0, 0.0}), 0.0);
        return Q.GetIC();
    };
    // The knee is where v / 0.02585 reaches 40. The tangent there is Is * e^40 / Vt with Is =
    // 1e-16.
    const double Knee = 40.0 * 0.02585;
    const double H = 1e-7;
    const double Tangent = 1e-16 * std::exp(40.0) / 0.02585;
    EXPECT_NEAR(CollectorCurrent(Knee + H) - CollectorCurrent(Knee - H), 2 * H * Tangent,
                2 * H * Tangent * 1e-3);
    const double SlopeBelow = (CollectorCurrent(Knee - H) - CollectorCurrent(Knee - 2 * H)) / H;
    const double SlopeAbove = (CollectorCurrent(Knee + 2 * H) - CollectorCurrent(Knee + H)) / H;
    EXPECT_NEAR(SlopeAbove, SlopeBelow, Tangent * 1e-3);
    EXPECT_TRUE(std::isfinite(CollectorCurrent(1e6)));
}

// ------------------------------------------------------------------------------------------
// Behaviour shared by every element
// ------------------------------------------------------------------------------------------

struct TElementFactory {
    std::string Name;
    // The third node is ignored by two-terminal elements. VCT and VVT get ground as their fourth
    // node.
    std::function<std::unique_ptr<TElement>(int, int, int)> Make; // three node numbers
};

// The order here must match the Reads table and the Expected kinds used below; ElementArguments
// asserts the names match before relying on it.
std::vector<TElementFactory> AllElements() {
    return {
        {"Resistor", [](int A, int B, int) { return std::make_unique<TResistor>(A, B, 100.0); }},
        {"Capacitor", [](int A, int B, int) { return std::make_unique<TCapacitor>(A, B, 1e-6); }},
        {"Diode", [](int A, int B, int) { return std::make_unique<TDiodeModelica>(A, B); }},
        {"Zener", [](int A, int B, int) { return std::make_unique<TDiodeZener>(A, B, 5.0); }},
        {"Sine", [](int A, int B, int) { return std::make_unique<TVSinSource>(A, B, 10.0, 50.0); }},
        {"AbsSine",
         [](int A, int B, int) { return std::make_unique<TVABSSinSource>(A, B, 10.0, 50.0); }},
        {"DCV", [](int A, int B, int) { return std::make_unique<TDCVSource>(A, B, 5.0); }},
        {"DCI", [](int A, int B, int) { return std::make_unique<TDCISource>(A, B, 0.5); }},
        {"VCT", [](int A, int B, int C) { return std::make_unique<TVCT>(A, B, C, 0, 0.04); }},
        {"VVT", [](int A, int B, int C) { return std::make_unique<TVVT>(A, B, C, 0, 2.0); }},
        {"EbersMoll", [](int A, int B, int C) { return std::make_unique<TBJTEMNPN>(A, B, C); }},
        {"NPN", [](int A, int B, int C) { return std::make_unique<TBJTNPN>(A, B, C); }},
        {"PNP", [](int A, int B, int C) { return std::make_unique<TBJTPNP>(A, B, C); }},
        {"PiecewiseLinear",
         [](int A, int B, int C) { return std::make_unique<TBJTPWLNPN>(A, B, C); }},
    };
}

TEST(GroundedTerminals, AreNeverLookedUpInXOrXP) {
    // With every terminal grounded the vectors are empty: any lookup would read out of bounds
    // (caught as a crash or by the address sanitizer), and every result is that of 0 V.
    for (const auto& F : AllElements()) {
        // With every node number 0, every terminal is ground.
        auto E = F.Make(0, 0, 0);
        E->Evaluate(TVec(), TVec(), 0.0);
        const auto R = Results(*E);
        for (double V : R)
            EXPECT_TRUE(std::isfinite(V)) << F.Name;
    }
    // At zero bias with zero derivatives, the NPN currents are exactly 0, not just finite.
    TBJTNPN Q(0, 0, 0);
    Q.Evaluate(TVec(), TVec(), 0.0);
    EXPECT_EQ(Q.GetIB(), 0.0);
    EXPECT_EQ(Q.GetIC(), 0.0);
    EXPECT_EQ(Q.GetIE(), 0.0);
}

TEST(GroundedTerminals, ReadAsZeroVoltsBesideLiveTerminals) {
    // Node 1 only; the vectors hold exactly that one entry.
    TResistor R(0, 1, 10.0);
    R.Evaluate(MakeVec({2.0}), TVec(), 0.0);
    EXPECT_DOUBLE_EQ(R.GetCurrent(), -0.2);

    TBJTPWLNPN Q(1, 0, 0); // collector and emitter on ground
    Q.Evaluate(MakeVec({1.0}), TVec(), 0.0);
    EXPECT_NEAR(Q.GetIB(), 3e-4, 1e-15);

    // The emitter sits 0.7 V above the base, the same forward drop as PNPForwardActive's 5 - 4.3,
    // and gives the same IB to 0.01e-6.
    TBJTPNP P(0, 0, 1); // base and collector on ground, emitter on node 1
    P.Evaluate(MakeVec({0.7}), MakeVec({0.0}), 0.0);
    EXPECT_NEAR(P.GetIB(), -1.15e-6, 0.01e-6);
}

TEST(ElementArguments, EachElementReadsOnlyWhatItsLawNeeds) {
    // NaN in an argument the element must not read would poison its result.
    const TVec Live = MakeVec({0.3, 0.1, 0.2});
    const TVec Poison = NaNVec(3);
    struct TReads {
        const char* Name;
        bool X, XP, T;
    };
    const TReads Reads[] = {
        {"Resistor", true, false, false},  {"Capacitor", false, true, false},
        {"Diode", true, false, false},     {"Zener", true, false, false},
        {"Sine", false, false, true},      {"AbsSine", false, false, true},
        {"DCV", false, false, false},      {"DCI", false, false, false},
        {"VCT", true, false, false},       {"VVT", true, false, false},
        {"EbersMoll", true, false, false}, {"NPN", true, true, false},
        {"PNP", true, true, false},        {"PiecewiseLinear", true, false, false},
    };
    const auto Factories = AllElements();
    for (std::size_t I = 0; I < Factories.size(); ++I) {
        // ASSERT rather than EXPECT: a misaligned table would check the wrong element against the
        // wrong reads.
        ASSERT_EQ(Factories[I].Name, Reads[I].Name);
        auto E = Factories[I].Make(1, 2, 3);
        // Reads marked false get the NaN vector, or a NaN time.
        E->Evaluate(Reads[I].X ? Live : Poison, Reads[I].XP ? Live : Poison,
                    Reads[I].T ? 0.001 : NaN);
        for (double V : Results(*E))
            EXPECT_FALSE(std::isnan(V)) << Reads[I].Name;
    }
}

TEST(ElementState, EvaluateDependsOnlyOnItsArguments) {
    // The two argument sets differ in every entry and in time, so any result carried over from a
    // previous call would show.
    const TVec X1 = MakeVec({0.62, 0.05, 0.01});
    const TVec XP1 = MakeVec({3.0, -2.0, 1.0});
    const TVec X2 = MakeVec({-4.0, 9.0, 0.8});
    const TVec XP2 = MakeVec({-7.0, 5.0, 0.5});
    for (const auto& F : AllElements()) {
        auto E = F.Make(1, 2, 3);
        E->Evaluate(X1, XP1, 0.003);
        const auto First = Results(*E);
        // The same arguments again must give bit-for-bit equal results.
        E->Evaluate(X1, XP1, 0.003);
        EXPECT_EQ(Results(*E), First) << F.Name << " repeated";
        E->Evaluate(X2, XP2, 0.011);
        // After a call with other arguments, returning to the first set must restore the first
        // results.
        E->Evaluate(X1, XP1, 0.003);
        EXPECT_EQ(Results(*E), First) << F.Name << " after other arguments";
    }
}

TEST(ElementState, ResultsAreZeroBeforeTheFirstEvaluation) {
    for (const auto& F : AllElements()) {
        auto E = F.Make(1, 2, 3);
        // The DC sources are skipped because they report their constructed value, not 0, before
        // any evaluation.
        if (E->Kind() == TElementKind::DCVSource || E->Kind() == TElementKind::DCISource)
            continue; // hold their value from construction
        for (double V : Results(*E))
            EXPECT_EQ(V, 0.0) << F.Name;
    }
}

TEST(ElementKind, EachClassReportsItsKindAndDerivedClassesTheirBasesKind) {
    const TElementKind Expected[] = {
        TElementKind::Resistor,   TElementKind::Capacitor,  TElementKind::DiodeModelica,
        TElementKind::DiodeZener, TElementKind::VSinSource, TElementKind::VABSSinSource,
        TElementKind::DCVSource,  TElementKind::DCISource,  TElementKind::VCT,
        TElementKind::VVT,        TElementKind::BJTEMNPN,   TElementKind::BJTNPN,
        TElementKind::BJTPNP,     TElementKind::BJTPWLNPN,
    };
    const auto Factories = AllElements();
    // The Expected kinds are listed in the same order as AllElements.
    for (std::size_t I = 0; I < Factories.size(); ++I)
        EXPECT_EQ(Factories[I].Make(1, 2, 3)->Kind(), Expected[I]) << Factories[I].Name;

    // Local subclasses that only inherit their base's constructors report the base's kind. That is
    // what lets Results cast them to the base.
    class TTrimmedResistor : public TResistor {
      public:
        using TResistor::TResistor;
    };
    class TMatchedTransistor : public TBJTEMNPN {
      public:
        using TBJTEMNPN::TBJTEMNPN;
    };
    // A direct subclass of TElement that overrides only Evaluate gets TElementKind::Other from
    // TElement.
    class TProbe : public TElement {
      public:
        void Evaluate(const TVec&, const TVec&, double) override {}
    };
    EXPECT_EQ(TTrimmedResistor(1, 0, 5.0).Kind(), TElementKind::Resistor);
    EXPECT_EQ(TMatchedTransistor(1, 2, 0).Kind(), TElementKind::BJTEMNPN);
    EXPECT_EQ(TProbe().Kind(), TElementKind::Other);
}

TEST(ElementEvaluation, AllocatesNothing) {
    const TVec X = MakeVec({0.7, 5.0, 0.1});
    const TVec XP = MakeVec({1.0, -1.0, 0.5});
    std::vector<std::unique_ptr<TElement>> Elements;
    // Construction and vector growth allocate, so both happen before the counter is read.
    for (const auto& F : AllElements())
        Elements.push_back(F.Make(1, 2, 3));

    const long Before = AllocationCount.load();
    // Three passes, so an allocation on either the first call or a later call would be counted.
    for (int Pass = 0; Pass < 3; ++Pass)
        for (auto& E : Elements)
            E->Evaluate(X, XP, 0.004);
    EXPECT_EQ(AllocationCount.load(), Before);

    // The counter does see allocations made in this binary.
    const auto Probe = std::make_unique<double>(1.0);
    EXPECT_GT(AllocationCount.load(), Before);
}

TEST(ElementExponential, GivesTheLibraryResultAtEveryArgument) {
    const double Inf = std::numeric_limits<double>::infinity();
    // The arguments cluster around the underflow edge near -745 (where results become subnormal,
    // then 0) and the overflow edge near 709.78, and also include the infinities.
    for (double X : {-1e300, -800.0, -745.3, -745.2, -745.19, -745.15, -745.1332, -745.0,
                     -700.0, -1.0,   0.0,    15.0,   40.0,    700.0,   709.78,    709.7827,
                     709.79, 709.8,  709.81, 710.0,  1e300,   -Inf,    Inf}) {
        const double Expected = std::exp(X);
        // EXPECT_EQ treats +0 and -0 as equal, so the sign bit is compared separately.
        EXPECT_EQ(elementlaw::Exp(X), Expected) << X;
        EXPECT_EQ(std::signbit(elementlaw::Exp(X)), std::signbit(Expected)) << X;
    }
    // NaN is checked on its own because NaN never compares equal to NaN.
    EXPECT_TRUE(std::isnan(elementlaw::Exp(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
