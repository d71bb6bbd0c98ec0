// Mirethal's rectifier model: the two-form diode law and the four residual equations.
#include "NumericPack.h"
#include "Problems.h"
#include "RectifierResidual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(DiodeResidual, ExponentialFormUpToTheSwitchVoltage) {
    // Zero current at zero voltage balances the law exactly.
    EXPECT_EQ(DiodeResidual(0.0L, 0.0L), 0.0L);
    // With Is = 1e-8 and 40 per volt, 0.5 V gives an exponent of 20: -(1e-8 * (e^20 - 1)) is about
    // -4.852, as the next check confirms.
    EXPECT_NEAR(static_cast<double>(DiodeResidual(0.0L, 0.5L)), -1e-8 * (std::exp(20.0) - 1.0),
                1e-14);
    EXPECT_NEAR(static_cast<double>(DiodeResidual(0.0L, 0.5L)), -4.852, 1e-3);
    // Reverse bias: the saturation current, 1e-8 * (1 - e^-40), 1e-8 to within 5e-26.
    EXPECT_NEAR(static_cast<double>(DiodeResidual(0.0L, -1.0L)), 1e-8, 5e-26);
    EXPECT_GT(DiodeResidual(0.0L, -1.0L), 0.0L);
}

TEST(DiodeResidual, SwitchVoltageItselfTakesTheExponentialForm) {
    // At 0.8 V the exponent is 40 * 0.8 = 32. The switch voltage belongs to the exponential form.
    const long double atSwitch = DiodeResidual(0.0L, 0.8L);
    EXPECT_NEAR(static_cast<double>(atSwitch), -1e-8 * (std::exp(32.0) - 1.0), 1e-6);
    EXPECT_NEAR(static_cast<double>(atSwitch), -7.896e5, 1e2);
    // Both forms vanish on the law's curve: the exponential form gives 0 there.
    const long double onCurve = 1e-8L * (std::exp(32.0L) - 1.0L);
    EXPECT_NEAR(static_cast<double>(DiodeResidual(onCurve, 0.8L)), 0.0, 1e-9);
    // Just above the switch, the logarithmic form is 0 on the curve as well.
    EXPECT_NEAR(static_cast<double>(DiodeResidual(onCurve, 0.8L + 1e-12L)), 0.0, 1e-9);
}

TEST(DiodeResidual, LogarithmicFormAboveTheSwitchVoltage) {
    // The logarithmic form is 40 v - ln(i / Is + 1): at 1 A and 1 V it gives 40 - ln(1e8 + 1),
    // about 21.579.
    EXPECT_NEAR(static_cast<double>(DiodeResidual(1.0L, 1.0L)), 40.0 - std::log(1e8 + 1.0), 1e-12);
    EXPECT_NEAR(static_cast<double>(DiodeResidual(1.0L, 1.0L)), 21.579, 1e-3);
    // Above the curve (1e-8 * e^40, about 2.4e9 A at 1 V; about 4.9 A at 0.5 V) the
    // logarithmic form is negative, the exponential one positive.
    EXPECT_LT(DiodeResidual(1e12L, 1.0L), 0.0L);
    EXPECT_GT(DiodeResidual(10.0L, 0.5L), 0.0L);
}

TEST(DiodeResidual, CurrentBelowTheLogarithmsDomainGivesNaN) {
    // A current below -Is makes the logarithm's argument negative, which gives NaN.
    EXPECT_TRUE(std::isnan(DiodeResidual(-2e-8L, 1.0L)));
    // A current of exactly -Is gives ln(0) = -inf, so the residual is +inf.
    EXPECT_TRUE(std::isinf(DiodeResidual(-1e-8L, 1.0L)));
    EXPECT_TRUE(std::isnan(DiodeResidual(0.0L, std::numeric_limits<long double>::quiet_NaN())));
}

// Vm = 12 V, 60 Hz, RL = 4 ohms, CL = 1000 uF.
TRectifierParams Defaults(bool fullWave) {
    TRectifierParams p;
    p.Vm = 12.0;
    p.Freq = 60.0;
    p.RL = 4.0;
    p.CL = 1000e-6;
    p.FullWave = fullWave;
    return p;
}

TEST(RectifierResidual, ZeroStateAtTimeZeroIsBalanced) {
    for (bool fullWave : {false, true}) {
        // The prefill of 9 shows that every one of the four entries is overwritten with 0.
        TVec R(4);
        R[0] = R[1] = R[2] = R[3] = 9.0;
        RectifierResidual(Defaults(fullWave), TVec(4), TVec(4), R, 0.0);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(R[i], 0.0) << "element " << i << " full wave " << fullWave;
    }
}

TEST(RectifierResidual, FullWaveRectifiesTheNegativeHalfOfTheSine) {
    TVec R(4);
    // At 60 Hz, t = 1/80 s gives sin(1.5 pi) = -1. With Y zero, R[2] is minus the source voltage:
    // 12 for the plain sine, -12 for the rectified one.
    RectifierResidual(Defaults(false), TVec(4), TVec(4), R, 1.0 / 80.0);
    EXPECT_NEAR(R[2], 12.0, 1e-12);
    RectifierResidual(Defaults(true), TVec(4), TVec(4), R, 1.0 / 80.0);
    EXPECT_NEAR(R[2], -12.0, 1e-12);
}

TEST(RectifierResidual, WritesTheFourEquations) {
    // Y[0] = 1.5 and Y[1] = 0.25 give the diode a voltage of 1.25 V, which the last equation
    // passes to DiodeResidual together with the current Y[3] = 0.5.
    const TVec Y{1.5, 0.25, 0.125, 0.5};
    const TVec YP{7.0, 3.0, 5.0, 11.0};
    TVec R(4);
    RectifierResidual(Defaults(false), Y, YP, R, 0.0);
    // The entries read as Y[3] - Y[2] for R[0], CL * YP[1] + Y[1] / RL - Y[3] for R[1], Y[0] minus
    // the source (0 at t = 0) for R[2], and the diode law for R[3].
    EXPECT_EQ(R[0], 0.5 - 0.125);
    EXPECT_DOUBLE_EQ(R[1], 1000e-6 * 3.0 + 0.25 / 4.0 - 0.5);
    EXPECT_EQ(R[2], 1.5);
    EXPECT_EQ(R[3], static_cast<double>(DiodeResidual(0.5L, 1.25L)));
}

TEST(RectifierResidual, OnlyTheLoadVoltageDerivativeEnters) {
    const TVec Y{1.5, 0.25, 0.125, 0.5};
    TVec base(4);
    RectifierResidual(Defaults(false), Y, TVec(4), base, 0.002);
    // Each YP entry is set to 2 in turn. Only YP[1] may change any result, and then only R[1], by
    // CL * 2.
    for (std::size_t i = 0; i < 4; ++i) {
        TVec YP(4);
        YP[i] = 2.0;
        TVec R(4);
        RectifierResidual(Defaults(false), Y, YP, R, 0.002);
        for (std::size_t k = 0; k < 4; ++k) {
            const double expected = (i == 1 && k == 1) ? base[1] + 1000e-6 * 2.0 : base[k];
            EXPECT_DOUBLE_EQ(R[k], expected) << "YP[" << i << "], R[" << k << "]";
        }
    }
}

TEST(RectifierResidual, ZeroLoadResistanceGivesNaNOnlyInTheBalance) {
    TRectifierParams p = Defaults(false);
    p.RL = 0.0;
    TVec R(4);
    // With every Y zero, Y[1] / RL is 0 / 0, which is NaN, and it enters only R[1].
    RectifierResidual(p, TVec(4), TVec(4), R, 0.0);
    EXPECT_TRUE(std::isnan(R[1]));
    EXPECT_EQ(R[0], 0.0);
    EXPECT_EQ(R[2], 0.0);
    EXPECT_EQ(R[3], 0.0);
}

TEST(RectifierResidual, ShortResidualVectorRaisesTheIndexError) {
    TVec R(3);
    // Only three residual slots for four equations.
    EXPECT_THROW(RectifierResidual(Defaults(false), TVec(4), TVec(4), R, 0.0), ENumericPack);
}

} // namespace
