// Mirethal's simulation run driven without a screen: the order in which it reads and reports,
// the points it produces and how failures end it.
#include "Dassl.h"
#include "ErrorText.h"
#include "MirethalRun.h"
#include "Rounding.h"
#include "StepCheck.h"
#include "StrToFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TPoint {
    double t;
    double value;
    bool operator==(const TPoint&) const = default;
};

// Records everything the run reports, and the order of reads and reports as an event log.
class TRecordingView : public IMirethalRunView {
  public:
    std::map<TMirethalEdit, std::string> edits{
        {TMirethalEdit::Edit1, "1e-4"}, {TMirethalEdit::Edit2, "40e-3"},
        {TMirethalEdit::Edit3, "60"},   {TMirethalEdit::Edit4, "4"},
        {TMirethalEdit::Edit5, "1000"}, {TMirethalEdit::Edit6, "12"}};
    bool euler = false;
    bool trapezoid = false;
    bool fullWave = false;
    // The stop query answers true from the query after this many on; -1: never.
    int stopAfter = -1;
    double pointLimit = std::numeric_limits<double>::infinity();

    std::array<std::vector<TPoint>, 3> series;
    std::vector<long long> progress;
    // Reads are logged too, so the trace is written from const members.
    mutable std::vector<std::string> events;
    mutable int stopQueries = 0;
    bool enabled = true;
    int clears = 0;
    int passesEnded = 0;
    // The window handles pending events when the passes end: never while the stack unwinds.
    bool passesEndedWhileUnwinding = false;

    std::string EditText(TMirethalEdit edit) const override {
        Log("read Edit" + std::to_string(static_cast<int>(edit) + 1));
        return edits.at(edit);
    }
    bool RadioChecked(TMirethalRadio button) const override {
        switch (button) {
        case TMirethalRadio::RadioButton1:
            return euler;
        case TMirethalRadio::RadioButton2:
            return trapezoid;
        case TMirethalRadio::RadioButton5:
            Log("read RadioButton5");
            return fullWave;
        }
        return false;
    }
    void SetSolverEnabled(bool on) override {
        enabled = on;
        Log(on ? "enable" : "disable");
    }
    void SeriesCleared() override {
        for (auto& s : series)
            s.clear();
        ++clears;
        Log("clear");
    }
    void PointAppended(TMirethalSeries which, double t, double value) override {
        auto& s = series[static_cast<std::size_t>(which)];
        // Every pass appends to Vi, then Vo, then Id.
        if (which != TMirethalSeries::Vi) {
            EXPECT_EQ(s.size() + 1, series[0].size());
        }
        s.push_back({t, value});
    }
    void ProgressChanged(long long position) override {
        if (!progress.empty()) {
            EXPECT_NE(progress.back(), position) << "progress set without a change";
        }
        progress.push_back(position);
    }
    void PassesEnded() override {
        ++passesEnded;
        passesEndedWhileUnwinding = passesEndedWhileUnwinding || std::uncaught_exceptions() > 0;
        Log("passes ended");
    }
    bool StopRequested() const override {
        ++stopQueries;
        return stopAfter >= 0 && stopQueries > stopAfter;
    }
    double PointLimit() const override { return pointLimit; }

    const std::vector<TPoint>& Vi() const { return series[0]; }
    const std::vector<TPoint>& Vo() const { return series[1]; }
    const std::vector<TPoint>& Id() const { return series[2]; }

  private:
    void Log(const std::string& e) const { events.push_back(e); }
};

std::string RunAndCatch(TRecordingView& view, TMirethalRunState& state) {
    try {
        RunMirethal(view, state);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class MirethalRun : public testing::Test {
  protected:
    TRecordingView view;
    TMirethalRunState state;
};

TEST_F(MirethalRun, DefaultsGiveFourHundredPointsFromZeroToExactlyTheFinalTime) {
    ASSERT_EQ(RunAndCatch(view, state), "");
    for (const auto& s : view.series) {
        ASSERT_EQ(s.size(), 400u);
        EXPECT_EQ(s.front().t, 0.0);
        EXPECT_EQ(s.back().t, 0.04);
        // No point at the final time minus the step: the clamp replaced it.
        EXPECT_LT(s[398].t, 0.04 - 1e-4);
        EXPECT_GT(s[398].t, 0.04 - 2e-4);
    }
    EXPECT_EQ(view.Vi().front().value, 0.0);
    EXPECT_EQ(view.Vo().front().value, 0.0);
    EXPECT_EQ(view.Id().front().value, 0.0);
    EXPECT_EQ(view.progress.front(), 0);
    EXPECT_EQ(view.progress.back(), 100);
    EXPECT_EQ(view.progress.size(), 101u);
    EXPECT_TRUE(view.enabled);
    EXPECT_EQ(view.passesEnded, 1);
    // The parameters stay for the next run, the capacitance in farads.
    EXPECT_EQ(state.FStep, 1e-4);
    EXPECT_EQ(state.FTFinal, 40e-3);
    EXPECT_EQ(state.Params.CL, 1e-3);
    EXPECT_EQ(state.Params.Vm, 12.0);
    EXPECT_FALSE(state.Params.FullWave);
}

TEST_F(MirethalRun, DefaultsFollowTheHalfWaveSource) {
    ASSERT_EQ(RunAndCatch(view, state), "");
    // The source node follows the sine (to the Newton tolerance); the diode keeps the load
    // voltage between 0 and the amplitude.
    for (const TPoint& p : view.Vi())
        EXPECT_NEAR(p.value, 12.0 * std::sin(2.0 * M_PI * 60.0 * p.t), 1e-6) << p.t;
    for (const TPoint& p : view.Vo()) {
        EXPECT_GE(p.value, -1e-6);
        EXPECT_LT(p.value, 12.0);
    }
    // By the first crest (t = 1/240, point 42) the load has charged to the amplitude less a
    // diode drop; with the source negative the diode is off and the load discharges through RL
    // (time constant 4 ms), so at 10 ms (point 100) it holds less than half of that.
    const std::vector<TPoint>& vo = view.Vo();
    ASSERT_EQ(vo.size(), 400u);
    EXPECT_NEAR(vo[42].t, 1.0 / 240.0, 1e-4);
    EXPECT_GT(vo[42].value, 11.0);
    EXPECT_NEAR(vo[100].t, 0.01, 1e-9);
    EXPECT_LT(vo[100].value, 0.5 * vo[42].value);
    EXPECT_GT(vo[100].value, 0.0);
}

struct TMirethalPinnedCase {
    const char* Name;
    bool Euler;
    bool Trapecio; // neither: Gear
    bool Highest;  // the highest Vo, else the last
    double Time;   // of that point
    double Value;
};

// Prints the case by its name, e.g. "Gear, last Vo".
void PrintTo(const TMirethalPinnedCase& c, std::ostream* os) {
    *os << c.Name;
}

class MirethalOutput : public testing::TestWithParam<TMirethalPinnedCase> {};

// The defaults' load voltage against reference values computed independently from the same
// model (relative 1e-6).
TEST_P(MirethalOutput, MatchesTheReference) {
    const TMirethalPinnedCase& c = GetParam();
    TRecordingView view;
    TMirethalRunState state;
    view.euler = c.Euler;
    view.trapezoid = c.Trapecio;
    ASSERT_EQ(RunAndCatch(view, state), "");
    const std::vector<TPoint>& vo = view.Vo();
    ASSERT_EQ(vo.size(), 400u);
    const TPoint point =
        c.Highest
            ? *std::max_element(vo.begin(), vo.end(),
                                [](const TPoint& a, const TPoint& b) { return a.value < b.value; })
            : vo.back();
    EXPECT_NEAR(point.t, c.Time, 1e-9);
    EXPECT_NEAR(point.value, c.Value, 1e-6 * c.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, MirethalOutput,
    testing::Values(
        TMirethalPinnedCase{"Gear, last Vo", false, false, false, 0.04, 7.775121194636598},
        TMirethalPinnedCase{"Gear, highest Vo", false, false, true, 0.0375, 11.512926819093906},
        TMirethalPinnedCase{"Trapecio, last Vo", false, true, false, 0.04, 7.772097968150474},
        TMirethalPinnedCase{"Euler, last Vo", true, false, false, 0.04, 7.784321370583049}));

// What a whole run reads and reports, in order (its points are not recorded as events).
const std::vector<std::string> WholeRunEvents{
    "disable",    "read Edit2", "read Edit1",        "read Edit4",   "clear", "read Edit3",
    "read Edit5", "read Edit6", "read RadioButton5", "passes ended", "enable"};

TEST_F(MirethalRun, ReadsAndReportsInTheWindowsOrder) {
    ASSERT_EQ(RunAndCatch(view, state), "");
    EXPECT_EQ(view.events, WholeRunEvents);
}

struct TimeCase {
    const char* step;
    const char* tFinal;
    std::vector<double> times;
};

// Prints the case as the typed step and final time and the expected point times, e.g.
// "step 7e-3, final time 10e-3 -> {0, 0.01}".
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << "step " << c.step << ", final time " << c.tFinal << " -> {";
    for (std::size_t i = 0; i < c.times.size(); ++i)
        *os << (i == 0 ? "" : ", ") << c.times[i];
    *os << "}";
}

// Typed text as it may appear in a test name: a leading '-' becomes "Minus", any other character
// that is not a letter or digit an underscore, e.g. "3e-3" becomes "3e_3".
std::string TextInName(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (i == 0 && ch == '-')
            name += "Minus";
        else
            name += std::isalnum(ch) ? static_cast<char>(ch) : '_';
    }
    return name;
}

class MirethalRunTimes : public MirethalRun, public testing::WithParamInterface<TimeCase> {};

TEST_P(MirethalRunTimes, PointsLieAtTheStepsAndTheClampedFinalTime) {
    view.edits[TMirethalEdit::Edit1] = GetParam().step;
    view.edits[TMirethalEdit::Edit2] = GetParam().tFinal;
    ASSERT_EQ(RunAndCatch(view, state), "");
    for (const auto& s : view.series) {
        std::vector<double> times;
        for (const TPoint& p : s)
            times.push_back(p.t);
        EXPECT_EQ(times, GetParam().times);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, MirethalRunTimes,
                         testing::Values(TimeCase{"3e-3", "10e-3", {0.0, 0.003, 0.006, 0.01}},
                                         TimeCase{"10e-3", "10e-3", {0.0}},
                                         TimeCase{"7e-3", "10e-3", {0.0, 0.01}},
                                         TimeCase{"15e-3", "10e-3", {0.01}},
                                         TimeCase{"1e-3", "0", {}}, TimeCase{"1e-3", "-1", {}}),
                         // Named after the typed texts, e.g. "Step7e_3_Final10e_3".
                         [](const testing::TestParamInfo<TimeCase>& info) {
                             return "Step" + TextInName(info.param.step) + "_Final" +
                                    TextInName(info.param.tFinal);
                         });

TEST_F(MirethalRun, StepAboveTheFinalTimeIsOneEulerStepFromZero) {
    view.edits[TMirethalEdit::Edit1] = "15e-3";
    view.edits[TMirethalEdit::Edit2] = "10e-3";
    ASSERT_EQ(RunAndCatch(view, state), "");
    TRectifierParams p;
    p.Vm = 12.0;
    p.Freq = 60.0;
    p.RL = 4.0;
    p.CL = 1000e-6;
    TVec Res;
    EulerStep(
        TVec(4), TVec(4),
        [&p](const TVec& y, const TVec& yp, TVec& r, double t) {
            RectifierResidual(p, y, yp, r, t);
        },
        0.01, 15e-3, Res);
    EXPECT_EQ(view.Vi()[0].value, Res[0]);
    EXPECT_EQ(view.Vo()[0].value, Res[1]);
    EXPECT_EQ(view.Id()[0].value, Res[2]);
    EXPECT_EQ(view.progress, std::vector<long long>{100});
}

TEST_F(MirethalRun, TwoRunsInARowGiveTheSamePoints) {
    view.trapezoid = true;
    ASSERT_EQ(RunAndCatch(view, state), "");
    const auto first = view.series;
    ASSERT_EQ(RunAndCatch(view, state), "");
    EXPECT_EQ(view.series, first);
    EXPECT_EQ(view.clears, 2);
}

TEST_F(MirethalRun, MethodButtonsChangeOnlyTheThirdAndLaterPoints) {
    ASSERT_EQ(RunAndCatch(view, state), ""); // Gear
    const auto gear = view.series;
    view.euler = true;
    ASSERT_EQ(RunAndCatch(view, state), "");
    const auto euler = view.series;
    view.euler = false;
    view.trapezoid = true;
    ASSERT_EQ(RunAndCatch(view, state), "");
    const auto trapezoid = view.series;
    for (std::size_t s = 0; s < 3; ++s) {
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(gear[s][i], euler[s][i]);
            EXPECT_EQ(gear[s][i], trapezoid[s][i]);
        }
    }
    // The load voltage is where the methods differ.
    EXPECT_NE(gear[1][10].value, euler[1][10].value);
    EXPECT_NE(gear[1][10].value, trapezoid[1][10].value);
    EXPECT_NE(euler[1][10].value, trapezoid[1][10].value);
}

TEST_F(MirethalRun, FullWaveGearCompletes) {
    view.fullWave = true;
    ASSERT_EQ(RunAndCatch(view, state), "");
    EXPECT_EQ(view.Vi().size(), 400u);
    EXPECT_TRUE(state.Params.FullWave);
}

class MirethalRunFullWaveFailure : public MirethalRun, public testing::WithParamInterface<bool> {};

TEST_P(MirethalRunFullWaveFailure, EndsWithEDasslAfter94PointsWhichStay) {
    view.fullWave = true;
    view.euler = GetParam();
    view.trapezoid = !GetParam();
    EXPECT_EQ(RunAndCatch(view, state), "EL nuemro de iteraciones a sido excedido!");
    for (const auto& s : view.series)
        EXPECT_EQ(s.size(), 94u);
    EXPECT_EQ(view.progress.back(), 23);
    EXPECT_TRUE(view.enabled);
    EXPECT_EQ(view.passesEnded, 1);
    EXPECT_FALSE(view.passesEndedWhileUnwinding);
    ASSERT_GE(view.events.size(), 2u);
    EXPECT_EQ(view.events[view.events.size() - 2], "passes ended");
    EXPECT_EQ(view.events.back(), "enable");
}

INSTANTIATE_TEST_SUITE_P(EulerAndTrapezoid, MirethalRunFullWaveFailure, testing::Bool());

struct BadTextCase {
    TMirethalEdit edit;
    bool cleared;
};

// Prints the case as the edit holding the bad text and what happens to the earlier points, e.g.
// "Edit3, points cleared".
void PrintTo(const BadTextCase& c, std::ostream* os) {
    *os << "Edit" << static_cast<int>(c.edit) + 1 << ", points "
        << (c.cleared ? "cleared" : "kept");
}

class MirethalRunBadText : public MirethalRun, public testing::WithParamInterface<BadTextCase> {};

TEST_P(MirethalRunBadText, EndsWithTheConversionMessageAndTheButtonEnabled) {
    ASSERT_EQ(RunAndCatch(view, state), ""); // an earlier run's points
    view.edits[GetParam().edit] = "12,5x";
    EXPECT_EQ(RunAndCatch(view, state), "'12,5x' is not a valid floating point value");
    EXPECT_TRUE(view.enabled);
    if (GetParam().cleared) {
        for (const auto& s : view.series)
            EXPECT_TRUE(s.empty());
        EXPECT_EQ(view.passesEnded, 2);
    } else {
        for (const auto& s : view.series)
            EXPECT_EQ(s.size(), 400u) << "the earlier run's points stay";
        EXPECT_EQ(view.passesEnded, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, MirethalRunBadText,
                         testing::Values(BadTextCase{TMirethalEdit::Edit2, false},
                                         BadTextCase{TMirethalEdit::Edit1, false},
                                         BadTextCase{TMirethalEdit::Edit3, true},
                                         BadTextCase{TMirethalEdit::Edit4, true},
                                         BadTextCase{TMirethalEdit::Edit5, true},
                                         BadTextCase{TMirethalEdit::Edit6, true}),
                         // Named after the edit and the outcome, e.g. "Edit3Cleared".
                         [](const testing::TestParamInfo<BadTextCase>& info) {
                             return "Edit" + std::to_string(static_cast<int>(info.param.edit) + 1) +
                                    (info.param.cleared ? "Cleared" : "Kept");
                         });

TEST_F(MirethalRun, BadTextInTheFinalTimeStopsBeforeTheStepIsRead) {
    view.edits[TMirethalEdit::Edit2] = "abc";
    EXPECT_EQ(RunAndCatch(view, state), "'abc' is not a valid floating point value");
    const std::vector<std::string> expected{"disable", "read Edit2", "enable"};
    EXPECT_EQ(view.events, expected);
}

TEST_F(MirethalRun, StepThatCannotAdvanceTheTimeIsRefusedInSpanishBeforeTheChartChanges) {
    ASSERT_EQ(RunAndCatch(view, state), "");
    for (const char* step : {"0", "-1e-4", "1e-30"}) {
        view.edits[TMirethalEdit::Edit1] = step;
        EXPECT_THROW(RunMirethal(view, state), EInvalidStep) << step;
        EXPECT_EQ(RunAndCatch(view, state),
                  "El paso debe ser mayor que cero y bastante grande para llevar el tiempo hasta "
                  "el tiempo final.")
            << step;
        EXPECT_EQ(view.clears, 1) << step;
        EXPECT_EQ(view.Vi().size(), 400u) << step;
        EXPECT_TRUE(view.enabled) << step;
    }
}

TEST_F(MirethalRun, StopIsAskedBeforeEveryPassAndNotAfterTheLast) {
    ASSERT_EQ(RunAndCatch(view, state), "");
    EXPECT_EQ(view.stopQueries, 400);
}

TEST_F(MirethalRun, StopEndsTheRunBeforeTheNextPassKeepingItsPoints) {
    view.stopAfter = 150;
    ASSERT_EQ(RunAndCatch(view, state), "");
    for (const auto& s : view.series) {
        ASSERT_EQ(s.size(), 150u);
        EXPECT_EQ(s.back().t, view.Vi().back().t);
    }
    EXPECT_EQ(view.progress.back(), Round(view.Vi().back().t / 0.04 * 100.0));
    EXPECT_EQ(view.passesEnded, 1);
    EXPECT_TRUE(view.enabled);

    // The points before the stop are the full run's first points.
    TRecordingView full;
    TMirethalRunState fullState;
    ASSERT_EQ(RunAndCatch(full, fullState), "");
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_TRUE(
            std::equal(view.series[s].begin(), view.series[s].end(), full.series[s].begin()));
}

TEST_F(MirethalRun, StopBeforeTheFirstPassLeavesTheClearedChartEmpty) {
    ASSERT_EQ(RunAndCatch(view, state), "");
    view.events.clear();
    view.stopAfter = view.stopQueries; // answers true from the next query on
    ASSERT_EQ(RunAndCatch(view, state), "");
    for (const auto& s : view.series)
        EXPECT_TRUE(s.empty());
    EXPECT_EQ(view.events, WholeRunEvents);
}

struct PointLimitCase {
    const char* step;
    const char* tFinal;
    double limit;
    const char* refusal; // empty: the run goes ahead
};

// Prints the case as its texts, the limit and the outcome, e.g.
// "step 1e-4, final time 40e-3, limit 399 -> refused".
void PrintTo(const PointLimitCase& c, std::ostream* os) {
    *os << "step " << c.step << ", final time " << c.tFinal << ", limit " << c.limit << " -> "
        << (*c.refusal == '\0' ? "runs" : "refused");
}

class MirethalRunPointLimit : public MirethalRun,
                              public testing::WithParamInterface<PointLimitCase> {};

TEST_P(MirethalRunPointLimit, RunBeyondTheLimitIsRefusedBeforeTheChartChanges) {
    ASSERT_EQ(RunAndCatch(view, state), ""); // an earlier run's points
    view.events.clear();
    view.progress.clear();
    view.edits[TMirethalEdit::Edit1] = GetParam().step;
    view.edits[TMirethalEdit::Edit2] = GetParam().tFinal;
    view.pointLimit = GetParam().limit;
    const std::string refusal = GetParam().refusal;
    if (refusal.empty()) {
        ASSERT_EQ(RunAndCatch(view, state), "");
        EXPECT_EQ(view.clears, 2);
        EXPECT_LE(static_cast<double>(view.Vi().size()), GetParam().limit);
        return;
    }
    EXPECT_THROW(RunMirethal(view, state), EPointLimit);
    EXPECT_EQ(RunAndCatch(view, state), refusal);
    // The message ends in its own full stop, so the error box shows it as it is.
    EXPECT_EQ(ErrorBoxText(refusal), refusal);
    const std::vector<std::string> once{"disable", "read Edit2", "read Edit1", "enable"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(view.events, twice);
    EXPECT_EQ(view.clears, 1);
    for (const auto& s : view.series)
        EXPECT_EQ(s.size(), 400u) << "the earlier run's points stay";
    EXPECT_TRUE(view.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, MirethalRunPointLimit,
    testing::Values(PointLimitCase{"1e-4", "40e-3", 400, ""},
                    PointLimitCase{"1e-4", "40e-3", 399,
                                   "La simulación necesita 400 puntos y el límite es 399 puntos."},
                    PointLimitCase{"3e-3", "10e-3", 4, ""},
                    PointLimitCase{"3e-3", "10e-3", 3,
                                   "La simulación necesita 4 puntos y el límite es 3 puntos."},
                    PointLimitCase{"15e-3", "10e-3", 1, ""}, PointLimitCase{"1e-3", "0", 0, ""},
                    PointLimitCase{
                        "1e-4", "1e6", 8388608,
                        "La simulación necesita 10000000000 puntos y el límite es 8388608 "
                        "puntos."}),
    // Named after the step, the final time and the limit, e.g. "Step1e_4_Final40e_3_Limit399".
    [](const testing::TestParamInfo<PointLimitCase>& info) {
        return "Step" + TextInName(info.param.step) + "_Final" + TextInName(info.param.tFinal) +
               "_Limit" + std::to_string(static_cast<long long>(info.param.limit));
    });

struct LoadCase {
    const char* rl;
    const char* message; // the refusal, EDassl's message, or empty for a run that completes
    bool refused;
};

// Prints the case as the typed load resistance and the outcome, e.g. "RL 1e-320 -> refused".
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << "RL " << c.rl << " -> "
        << (c.refused ? "refused" : (*c.message == '\0' ? "runs" : "runs into EDassl"));
}

class MirethalRunLoad : public MirethalRun, public testing::WithParamInterface<LoadCase> {};

// A load resistance whose reciprocal is not finite would make every step end on a NaN norm at its
// predictor and plot flat zeros as if the run had worked: it is refused before the chart changes.
// Every other value runs as the model computes it, a negative one too.
TEST_P(MirethalRunLoad, WithoutAFiniteReciprocalIsRefusedBeforeTheChartChanges) {
    ASSERT_EQ(RunAndCatch(view, state), ""); // an earlier run's points
    const std::vector<TPoint> earlierVo = view.Vo();
    view.events.clear();
    view.edits[TMirethalEdit::Edit4] = GetParam().rl;
    if (!GetParam().refused) {
        EXPECT_EQ(RunAndCatch(view, state), GetParam().message);
        EXPECT_EQ(view.clears, 2);
        EXPECT_EQ(state.Params.RL, StrToFloat(GetParam().rl));
        ASSERT_GE(view.Vo().size(), 2u);
        EXPECT_NE(view.Vo()[1].value, 0.0) << "the load charges in the first steps";
        return;
    }
    EXPECT_THROW(RunMirethal(view, state), EZeroLoad);
    view.events.clear();
    EXPECT_EQ(RunAndCatch(view, state), GetParam().message);
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().message);
    const std::vector<std::string> refused{"disable", "read Edit2", "read Edit1", "read Edit4",
                                           "enable"};
    EXPECT_EQ(view.events, refused);
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.passesEnded, 1);
    EXPECT_EQ(view.Vo(), earlierVo) << "the earlier run's points stay";
    EXPECT_EQ(view.Vi().size(), 400u);
    EXPECT_EQ(view.Id().size(), 400u);
    EXPECT_TRUE(view.enabled);

    // The next run with a usable load works.
    view.edits[TMirethalEdit::Edit4] = "4";
    ASSERT_EQ(RunAndCatch(view, state), "");
    EXPECT_EQ(view.Vo(), earlierVo);
}

INSTANTIATE_TEST_SUITE_P(
    Resistances, MirethalRunLoad,
    testing::Values(
        LoadCase{"0", "La resistencia de carga no debe ser cero (RL = 0 ohms: 1/RL no es finito).",
                 true},
        LoadCase{"-0",
                 "La resistencia de carga no debe ser cero (RL = -0 ohms: 1/RL no es finito).",
                 true},
        LoadCase{" 1e-320 ",
                 "La resistencia de carga no debe ser cero (RL = 1e-320 ohms: 1/RL no es "
                 "finito).",
                 true},
        LoadCase{"4", "", false}, LoadCase{"-4", "", false},
        LoadCase{"1e-300", "EL nuemro de iteraciones a sido excedido!", false}),
    // Named after the typed resistance, e.g. "RL_1e_320_".
    [](const testing::TestParamInfo<LoadCase>& info) { return "RL" + TextInName(info.param.rl); });

} // namespace
