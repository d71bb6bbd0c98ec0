// Tests of the two circuits: their elements in registration order and their unknowns.
#include <vector>

#include <gtest/gtest.h>

#include "Rectifier.h"
#include "RectifierRegulator.h"

namespace {

std::vector<TElementKind> Kinds(const TDaeProblem& p) {
    std::vector<TElementKind> kinds;
    for (int i = 0; i < p.ElementCount(); ++i)
        kinds.push_back(p.Element(i)->Kind());
    return kinds;
}

class CircuitWave : public ::testing::TestWithParam<bool> {};

TEST_P(CircuitWave, RegulatorRegistersItsTwelveElementsInOrder) {
    const bool fullWave = GetParam();
    TRecReg circuit(fullWave, 40.0, 1e-4, 60.0, 60.0);
    using K = TElementKind;
    const K source = fullWave ? K::VABSSinSource : K::VSinSource;
    const std::vector<K> expected = {source,           K::Resistor,   K::Resistor,  K::Resistor,
                                     K::Resistor,      K::Resistor,   K::Capacitor, K::Capacitor,
                                     K::DiodeModelica, K::DiodeZener, K::BJTEMNPN,  K::BJTEMNPN};
    EXPECT_EQ(Kinds(circuit), expected);
    EXPECT_EQ(circuit.EquationCount(), 7);

    // The load resistor is the sixth element and sits between node 4 and ground.
    const auto& load = static_cast<const TResistor&>(*circuit.Element(5));
    EXPECT_EQ(load.GetNodeA(), 3);
    EXPECT_EQ(load.GetNodeB(), GroundNode);
    // Pass transistor: base 3, collector 2, emitter 4.
    const auto& pass = static_cast<const TBJTEMNPN&>(*circuit.Element(10));
    EXPECT_EQ(pass.GetNodeBase(), 2);
    EXPECT_EQ(pass.GetNodeCollector(), 1);
    EXPECT_EQ(pass.GetNodeEmitter(), 3);
}

TEST_P(CircuitWave, RectifierRegistersSourceDiodeResistorCapacitor) {
    const bool fullWave = GetParam();
    TRec circuit(fullWave, 40.0, 1e-4, 60.0, 60.0);
    using K = TElementKind;
    const std::vector<K> expected = {fullWave ? K::VABSSinSource : K::VSinSource, K::DiodeModelica,
                                     K::Resistor, K::Capacitor};
    EXPECT_EQ(Kinds(circuit), expected);
    EXPECT_EQ(circuit.EquationCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(HalfAndFullWave, CircuitWave, ::testing::Values(false, true));

// The supply is the only voltage source, so its branch current is the last unknown: with the
// supply at its peak, the branch row is zero only when node 1 carries the supply voltage.
TEST(Circuits, SupplyBranchRowIsTheLastRow) {
    TRec circuit(false, 40.0, 1e-4, 60.0, 60.0);
    TVec x, xp, f;
    for (TVec* v : {&x, &xp, &f})
        v->SetLength(3);
    x.SetValue(0, 60.0);
    circuit.Residual(x, xp, 1.0 / 240.0, f);
    EXPECT_NEAR(f.GetValue(2), 0.0, 1e-12);
    // The branch current enters node 1: row 0 holds diode current minus it.
    x.SetValue(2, 1.5);
    circuit.Residual(x, xp, 1.0 / 240.0, f);
    TDiodeModelica diode(1, 2);
    diode.Evaluate(x, xp, 0.0);
    EXPECT_DOUBLE_EQ(f.GetValue(0), diode.GetCurrent() - 1.5);
}

} // namespace
