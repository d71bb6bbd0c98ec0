// Tests of the equation system: numbering of the unknowns and the residual stamps.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components.h"
#include "DaeProblem.h"
#include "VecTesting.h"

namespace {

// Evaluates the residual of p at (x, xp, t).
std::vector<double> ResidualAt(TDaeProblem& p, const std::vector<double>& x,
                               const std::vector<double>& xp, double t = 0.0) {
    TVec X = MakeVec(x);
    TVec XP = MakeVec(xp);
    TVec F;
    F.SetLength(p.EquationCount());
    p.Residual(X, XP, t, F);
    return ValuesOf(F);
}

// An element of a class outside the library: evaluated, but stamped nowhere.
class TCountingElement : public TElement {
  public:
    void Evaluate(const TVec&, const TVec&, double) override { ++Evaluations; }
    int Evaluations = 0;
};

TEST(EquationSystem, NewSystemHasNoUnknowns) {
    TDaeProblem p;
    EXPECT_EQ(p.EquationCount(), 0);
    EXPECT_EQ(p.ElementCount(), 0);
}

// Source, diode, load resistor and capacitor: F0 = I_D - I_S, F1 = -I_D + V2/RL + CL V2',
// F2 = V1 - Vs(t).
TEST(EquationSystem, RectifierNetworkGivesNodeRowsThenTheSourceRow) {
    const double amplitude = 60.0, freq = 60.0, RL = 40.0, CL = 1e-4, t = 1.0 / 240.0;
    TVSinSource source(1, 0, amplitude, freq);
    TDiodeModelica diode(1, 2);
    TResistor load(2, 0, RL);
    TCapacitor cap(2, 0, CL);
    TDaeProblem p;
    p.AddElement(&source);
    p.AddElement(&diode);
    p.AddElement(&load);
    p.AddElement(&cap);
    ASSERT_EQ(p.EquationCount(), 3);

    const std::vector<double> x = {59.0, 58.5, 2.5};
    const std::vector<double> xp = {10.0, -300.0, 0.0};
    const std::vector<double> F = ResidualAt(p, x, xp, t);

    TDiodeModelica refDiode(1, 2);
    TVec X = MakeVec(x), XP = MakeVec(xp);
    refDiode.Evaluate(X, XP, t);
    const double iD = refDiode.GetCurrent();
    const double vs = amplitude * std::sin(2.0 * M_PI * freq * t);

    EXPECT_DOUBLE_EQ(F[0], iD - x[2]);
    EXPECT_DOUBLE_EQ(F[1], -iD + x[1] / RL + CL * xp[1]);
    EXPECT_DOUBLE_EQ(F[2], x[0] - vs);
}

// A source added before the elements on higher nodes still gets its branch unknown after all
// the node voltages; sources are numbered in list order.
TEST(EquationSystem, BranchUnknownsFollowAllNodeVoltages) {
    TDCVSource first(1, 0, 5.0);
    TResistor r12(1, 2, 100.0);
    TDCVSource second(3, 0, 2.0);
    TResistor r23(2, 3, 50.0);
    TDaeProblem p;
    p.AddElement(&first);
    p.AddElement(&r12);
    p.AddElement(&second);
    p.AddElement(&r23);
    ASSERT_EQ(p.EquationCount(), 5);

    const std::vector<double> x = {5.0, 3.0, 2.0, 0.02, -0.02};
    const std::vector<double> F = ResidualAt(p, x, std::vector<double>(5, 0.0));
    EXPECT_DOUBLE_EQ(F[0], -x[3] + (x[0] - x[1]) / 100.0);
    EXPECT_DOUBLE_EQ(F[1], -(x[0] - x[1]) / 100.0 + (x[1] - x[2]) / 50.0);
    EXPECT_DOUBLE_EQ(F[2], -x[4] - (x[1] - x[2]) / 50.0);
    EXPECT_DOUBLE_EQ(F[3], x[0] - 5.0);
    EXPECT_DOUBLE_EQ(F[4], x[2] - 2.0);
}

// The branch current is positive when the source drives current into its first terminal.
TEST(EquationSystem, VoltageSourceWithLoadIsSolvedByTheBranchCurrent) {
    TDCVSource source(1, 0, 10.0);
    TResistor r(1, 0, 5.0);
    TDaeProblem p;
    p.AddElement(&source);
    p.AddElement(&r);
    ASSERT_EQ(p.EquationCount(), 2);
    const std::vector<double> F = ResidualAt(p, {10.0, 2.0}, {0.0, 0.0});
    EXPECT_EQ(F[0], 0.0);
    EXPECT_EQ(F[1], 0.0);
}

TEST(EquationSystem, SourceWithGroundedFirstTerminalDrivesItsNodeNegative) {
    TDCVSource source(0, 1, 3.0);
    TResistor r(1, 0, 1.0);
    TDaeProblem p;
    p.AddElement(&source);
    p.AddElement(&r);
    const std::vector<double> F = ResidualAt(p, {-3.0, 3.0}, {0.0, 0.0});
    // Row 0: resistor current 1*(-3) plus the branch current 3 entering from the source.
    EXPECT_EQ(F[0], 0.0);
    EXPECT_EQ(F[1], 0.0); // -x0 - V
}

TEST(EquationSystem, UnusedLowerNodeKeepsAnEmptyRow) {
    TResistor r(2, 0, 4.0);
    TDaeProblem p;
    p.AddElement(&r);
    ASSERT_EQ(p.EquationCount(), 2);
    const std::vector<double> F = ResidualAt(p, {7.0, 8.0}, {1.0, 1.0});
    EXPECT_EQ(F[0], 0.0);
    EXPECT_DOUBLE_EQ(F[1], 2.0);
}

TEST(EquationSystem, ElementOfAnUnknownKindIsEvaluatedButAddsNothing) {
    TResistor r(1, 0, 2.0);
    TCountingElement extra;
    TDaeProblem with, without;
    with.AddElement(&r);
    with.AddElement(&extra);
    without.AddElement(&r);
    ASSERT_EQ(with.EquationCount(), without.EquationCount());
    EXPECT_EQ(with.ElementCount(), 2);

    const std::vector<double> F = ResidualAt(with, {3.0}, {0.0});
    EXPECT_EQ(F, ResidualAt(without, {3.0}, {0.0}));
    EXPECT_EQ(extra.Evaluations, 1);
}

// A class derived from a library element may give it a law of its own: the system stamps the
// element by its kind, with the results of the derived class's Evaluate.
TEST(EquationSystem, ElementOfADerivedClassIsStampedWithItsOwnLaw) {
    // A resistor that sees every node at 0 V: it carries no current.
    class TOpenResistor : public TResistor {
      public:
        using TResistor::TResistor;
        void Evaluate(const TVec& X, const TVec& XP, double T) override {
            ++Evaluations;
            TVec grounded;
            grounded.SetLength(X.Length());
            TResistor::Evaluate(grounded, XP, T);
        }
        int Evaluations = 0;
    };
    TResistor plain(1, 0, 2.0);
    TOpenResistor open(1, 0, 2.0);
    TDaeProblem withPlain, withOpen;
    withPlain.AddElement(&plain);
    withOpen.AddElement(&open);

    EXPECT_EQ(ResidualAt(withPlain, {3.0}, {0.0}), std::vector<double>{1.5});
    EXPECT_EQ(ResidualAt(withOpen, {3.0}, {0.0}), std::vector<double>{0.0});
    EXPECT_EQ(open.Evaluations, 1);
}

// The current source delivers into its first node; the voltage-controlled current source draws
// from its first output node.
TEST(EquationSystem, CurrentSourcesAreOrientedOppositely) {
    TDCISource source(1, 0, 0.5);
    TResistor r(1, 0, 10.0);
    TDaeProblem p;
    p.AddElement(&source);
    p.AddElement(&r);
    ASSERT_EQ(p.EquationCount(), 1);
    EXPECT_EQ(ResidualAt(p, {5.0}, {0.0})[0], 0.0);

    TDCVSource control(2, 0, 2.0);
    TVCT vct(2, 0, 1, 0, 0.04);
    TDaeProblem q;
    q.AddElement(&vct);
    q.AddElement(&control);
    ASSERT_EQ(q.EquationCount(), 3);
    const std::vector<double> F = ResidualAt(q, {0.0, 2.0, 0.0}, {0.0, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(F[0], 0.08);
}

TEST(EquationSystem, ControlledVoltageSourceCancelsOverUngroundedOutputs) {
    TVVT vvt(1, 0, 3, 2, 2.0);
    TDaeProblem p;
    p.AddElement(&vvt);
    ASSERT_EQ(p.EquationCount(), 4); // nodes 1..3 and the branch
    const std::vector<double> F = ResidualAt(p, {1.5, 0.5, 3.5, 0.25}, {0, 0, 0, 0});
    EXPECT_EQ(F[0], 0.0);
    EXPECT_EQ(F[1], 0.25);  // O2 receives +x[j]
    EXPECT_EQ(F[2], -0.25); // O1 receives -x[j]
    EXPECT_DOUBLE_EQ(F[3], (3.5 - 0.5) - 2.0 * 1.5);
}

// The emitter current flows out of the Ebers-Moll and piecewise-linear models but into the
// charge-controlled models.
TEST(EquationSystem, TransistorEmitterRowFollowsTheModelsCurrentDirection) {
    const std::vector<double> x = {0.7, 5.0, 0.0};
    const std::vector<double> xp = {1.0, 0.0, 0.0};
    TVec X = MakeVec(x), XP = MakeVec(xp);

    auto check = [&](auto& q, auto& reference, double emitterSign) {
        TDaeProblem p;
        p.AddElement(&q);
        ASSERT_EQ(p.EquationCount(), 3);
        const std::vector<double> F = ResidualAt(p, x, xp);
        reference.Evaluate(X, XP, 0.0);
        EXPECT_EQ(F[0], reference.GetIB());
        EXPECT_EQ(F[1], reference.GetIC());
        EXPECT_EQ(F[2], emitterSign * reference.GetIE());
    };
    TBJTEMNPN em(1, 2, 3), emRef(1, 2, 3);
    check(em, emRef, -1.0);
    TBJTPWLNPN pwl(1, 2, 3), pwlRef(1, 2, 3);
    check(pwl, pwlRef, -1.0);
    TBJTNPN npn(1, 2, 3), npnRef(1, 2, 3);
    check(npn, npnRef, 1.0);
    TBJTPNP pnp(1, 2, 3), pnpRef(1, 2, 3);
    check(pnp, pnpRef, 1.0);
}

// An element whose law adds, on its first evaluation, a 1/16-ohm resistor between nodes 1 and 2
// to the system it belongs to: the new element adds no node and no unknown.
class TElementAdder : public TElement {
  public:
    explicit TElementAdder(TDaeProblem& system) : FSystem(system) {}
    void Evaluate(const TVec&, const TVec&, double) override {
        if (!FAdded) {
            FAdded = true;
            FSystem.AddElement(&FNew);
        }
    }

  private:
    TDaeProblem& FSystem;
    TResistor FNew{1, 2, 1.0 / 16.0};
    bool FAdded = false;
};

class ElementAddedDuringAnEvaluation : public ::testing::TestWithParam<bool> {};

// The list is walked afresh: the added element is evaluated and stamped in the evaluation that
// added it, wherever the adding element stands in the list. With a 1-ohm resistor between the
// nodes, 1 V on node 1 and 0 V on node 2: F0 = 1 + 16, F1 = -(1 + 16). The list grows from two
// elements to three, which moves its storage.
TEST_P(ElementAddedDuringAnEvaluation, IsStampedInTheSameEvaluation) {
    const bool adderFirst = GetParam();
    TDaeProblem p;
    TElementAdder adder(p);
    TResistor r(1, 2, 1.0);
    if (adderFirst)
        p.AddElement(&adder);
    p.AddElement(&r);
    if (!adderFirst)
        p.AddElement(&adder);
    ASSERT_EQ(p.EquationCount(), 2);

    const std::vector<double> expected = {17.0, -17.0};
    EXPECT_EQ(ResidualAt(p, {1.0, 0.0}, {0.0, 0.0}), expected);
    EXPECT_EQ(p.ElementCount(), 3);
    EXPECT_EQ(p.EquationCount(), 2);
    // Added once: the next evaluation stamps it once more, and only once.
    EXPECT_EQ(ResidualAt(p, {1.0, 0.0}, {0.0, 0.0}), expected);
    EXPECT_EQ(p.ElementCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(AdderPlace, ElementAddedDuringAnEvaluation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AdderFirst" : "AdderLast");
                         });

TEST(EquationSystem, RepeatedEvaluationGivesTheSameResidual) {
    TVSinSource source(1, 0, 60.0, 60.0);
    TDiodeModelica diode(1, 2);
    TCapacitor cap(2, 0, 1e-4);
    TDaeProblem p;
    p.AddElement(&source);
    p.AddElement(&diode);
    p.AddElement(&cap);
    const std::vector<double> x = {1.0, 0.3, 0.1}, xp = {0.0, 5.0, 0.0};
    EXPECT_EQ(ResidualAt(p, x, xp, 1e-3), ResidualAt(p, x, xp, 1e-3));
    EXPECT_EQ(p.EquationCount(), 3);
}

TEST(EquationSystem, OutlivesItsElements) {
    auto p = std::make_unique<TDaeProblem>();
    {
        auto r = std::make_unique<TResistor>(1, 0, 1.0);
        p->AddElement(r.get());
    }
    EXPECT_EQ(p->EquationCount(), 1);
    p.reset(); // must not touch the freed element
}

} // namespace
