// Conversion, capacitance units, rounding, step check and error-box text shared by the three
// programs.
#include "Capacitance.h"
#include "ErrorText.h"
#include "Rounding.h"
#include "StepCheck.h"
#include "StrToFloat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

namespace {

// One accepted input: the text given to StrToFloat and the exact double it must produce, written
// as the literal the text spells.
struct AcceptedText {
    const char* text;
    double value;
};

// Prints the case as the text and the value it converts to, e.g. "40e-3" -> 0.04.
void PrintTo(const AcceptedText& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " -> " << c.value;
}

class StrToFloatAccepts : public testing::TestWithParam<AcceptedText> {};

TEST_P(StrToFloatAccepts, ConvertsNumberText) {
    // Compared with EXPECT_EQ and no tolerance, so the conversion must land on the same double as
    // the C++ literal; "1e-999" underflows and must give 0 rather than an error, unlike "1e999" in
    // the refused set.
    EXPECT_EQ(StrToFloat(GetParam().text, '.'), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatAccepts,
                         testing::Values(AcceptedText{"40e-3", 40e-3}, AcceptedText{"1e-4", 1e-4},
                                         AcceptedText{" 12", 12.0}, AcceptedText{"12 ", 12.0},
                                         AcceptedText{"\t60\t", 60.0}, AcceptedText{"-2.5", -2.5},
                                         AcceptedText{"+3", 3.0}, AcceptedText{".5", 0.5},
                                         AcceptedText{"5.", 5.0}, AcceptedText{"1E+2", 100.0},
                                         AcceptedText{"0", 0.0}, AcceptedText{"1e-999", 0.0}),
                         [](const testing::TestParamInfo<AcceptedText>& info) {
                             // Parameters contain characters such as '-', blanks and tabs that a
                             // test name may not hold, so cases are named by index and PrintTo
                             // shows the text.
                             return "Case" + std::to_string(info.index);
                         });

class StrToFloatRefuses : public testing::TestWithParam<const char*> {};

// The message must quote the text exactly as passed, blanks and the empty string included, between
// single quotes.
TEST_P(StrToFloatRefuses, ReportsTheTextInTheMessage) {
    const std::string text = GetParam();
    try {
        StrToFloat(text, '.');
        // Reached only when StrToFloat returns normally; an exception of another type escapes the
        // catch and fails the test as well.
        FAIL() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
    }
}

// Refused: a lone sign or point, empty or blank text, words including nan and inf, a thousands
// separator, overflow (1e999), an exponent with no digits, a second point, hex, trailing letters
// and an inner blank.
INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatRefuses,
                         testing::Values("-", "", "   ", "abc", "1,000", "nan", "inf", "-inf",
                                         "1e999", "1e", "1e+", "1.2.3", ".", "0x10", "12abc", "1 2",
                                         "e5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// The second argument replaces '.': with ',' the comma form converts and the point form throws, so
// only one separator is accepted at a time.
TEST(StrToFloat, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(StrToFloat("2,5", ','), 2.5);
    EXPECT_THROW(StrToFloat("2.5", ','), EConvertError);
}

// Expected farads are written as the nearest double, checked by exact equality.
struct CapacitanceCase {
    double microfarads;
    double farads;
};

// Prints the case as the microfarads and the farads they give, in full precision.
void PrintTo(const CapacitanceCase& c, std::ostream* os) {
    *os << std::setprecision(17) << c.microfarads << " uF -> " << c.farads << " F";
}

class MicrofaradsToFaradsGives : public testing::TestWithParam<CapacitanceCase> {};

TEST_P(MicrofaradsToFaradsGives, TheNearestDouble) {
    EXPECT_EQ(MicrofaradsToFarads(GetParam().microfarads), GetParam().farads);
}

// 100 and 5 are where a product formed in double misses by one bit (9.999999999999999e-05 and
// 4.9999999999999996e-06); 3.3 is a case where both ways agree.
INSTANTIATE_TEST_SUITE_P(Values, MicrofaradsToFaradsGives,
                         testing::Values(CapacitanceCase{100.0, 1e-4},
                                         CapacitanceCase{1000.0, 1e-3}, CapacitanceCase{5.0, 5e-6},
                                         CapacitanceCase{3.3, 3.2999999999999997e-06},
                                         CapacitanceCase{0.0, 0.0}),
                         [](const testing::TestParamInfo<CapacitanceCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// A value and the long long it must round to.
struct RoundCase {
    double value;
    long long rounded;
};

// Prints the case as the value and the integer it rounds to, e.g. 2.5 -> 2.
void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << c.value << " -> " << c.rounded;
}

class RoundHalvesToEven : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalvesToEven, RoundsToNearest) {
    // Halves go to the even neighbour: 2.5 and 222.5 give 2 and 222, 3.5 gives 4, -2.5 gives -2.
    // In the out-of-range set, 9223372036854775808.0 is 2^63, one past LLONG_MAX, so it saturates,
    // while 9223372036854774784.0 is 2^63 - 1024, the largest double below it, and comes back
    // unchanged.
    EXPECT_EQ(Round(GetParam().value), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundHalvesToEven,
                         testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2},
                                         RoundCase{3.5, 4}, RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                         RoundCase{-2.5, -2}, RoundCase{222.5, 222},
                                         RoundCase{251.0, 251}, RoundCase{99.4999, 99},
                                         RoundCase{100.6, 101}),
                         [](const testing::TestParamInfo<RoundCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Beyond the range of long long the result saturates (a percentage of 1e296 must not come out
// as a negative number); NaN gives the lowest value. The largest doubles inside the range
// convert exactly.
INSTANTIATE_TEST_SUITE_P(OutOfRange, RoundHalvesToEven,
                         testing::Values(RoundCase{1e296, LLONG_MAX}, RoundCase{-1e296, LLONG_MIN},
                                         RoundCase{9223372036854775808.0, LLONG_MAX},
                                         RoundCase{9223372036854774784.0, 9223372036854774784LL},
                                         RoundCase{-9223372036854775808.0, LLONG_MIN},
                                         RoundCase{HUGE_VAL, LLONG_MAX},
                                         RoundCase{-HUGE_VAL, LLONG_MIN},
                                         RoundCase{std::nan(""), LLONG_MIN}),
                         [](const testing::TestParamInfo<RoundCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// A zero second argument still passes, so only the step itself has to be positive.
TEST(CheckStep, AcceptsAnOrdinaryStep) {
    EXPECT_NO_THROW(CheckStep(1e-4, 40e-3));
    EXPECT_NO_THROW(CheckStep(1.0, 0.5));
    EXPECT_NO_THROW(CheckStep(1e-4, 0.0));
}

// -0.0 is refused along with 0.0, and NaN must be refused even though it fails every ordered
// comparison.
TEST(CheckStep, RefusesZeroNegativeAndNaN) {
    for (double step : {0.0, -0.0, -1e-4, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(CheckStep(step, 40e-3), EInvalidStep) << step;
}

// A double near 1.0 is spaced about 2.2e-16 apart, so 1.0 + 1e-20 is still 1.0 and the time would
// stall; the same holds for 1e-4 against 1e300. 1e-15 is above that spacing and advances 1.0.
TEST(CheckStep, RefusesAStepThatCannotAdvanceTheTime) {
    EXPECT_THROW(CheckStep(1e-20, 1.0), EInvalidStep);
    EXPECT_THROW(CheckStep(1e-4, 1e300), EInvalidStep);
    EXPECT_NO_THROW(CheckStep(1e-15, 1.0));
}

// A period is added only when the last character sorts after '.': 'e', 'm' and '/' (the character
// just after '.') get one, while '!', ')' and '.' itself do not, and empty text stays empty.
TEST(ErrorBoxText, AppendsAPeriodAfterCharactersSortingAfterIt) {
    EXPECT_EQ(ErrorBoxText("'x' is not a valid floating point value"),
              "'x' is not a valid floating point value.");
    EXPECT_EQ(ErrorBoxText("EL nuemro de iteraciones a sido excedido!"),
              "EL nuemro de iteraciones a sido excedido!");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("U(1,1) = 0 (singular)"), "U(1,1) = 0 (singular)");
    EXPECT_EQ(ErrorBoxText("Axis Maximum Value must be >= Minimum"),
              "Axis Maximum Value must be >= Minimum.");
    EXPECT_EQ(ErrorBoxText(""), "");
    EXPECT_EQ(ErrorBoxText("a/"), "a/.");
}

} // namespace
