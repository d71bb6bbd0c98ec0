// Tests of the headless simulation run with both circuits: the points it plots, the last-step
// clamp, the stop flag, the progress values and the clean-up.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DefaultRunInputs.h"
#include "HostDevice.h"
#include "Rectifier.h"
#include "RectifierRegulator.h"
#include "SimulationRun.h"
#include "StepCheck.h"

namespace {

struct TPoint {
    double Time;
    double Value;
    bool operator==(const TPoint&) const = default;
};

// Records everything a run reports. AfterPoint, when set, runs after every appended point.
class TRecorder : public TRunObserver {
  public:
    void SeriesCleared() override {
        ++Clearings;
        Series.assign(7, {}); // room for every unknown of the regulator
    }
    void PointAppended(int series, double time, double value) override {
        Series.at(static_cast<std::size_t>(series)).push_back({time, value});
        if (AfterPoint)
            AfterPoint(series);
    }
    void ProgressChanged(long long percent) override { Progress.push_back(percent); }

    int Clearings = 0;
    std::vector<std::vector<TPoint>> Series;
    std::vector<long long> Progress;
    std::function<void(int series)> AfterPoint;
};

TRunInputs Defaults() {
    return DefaultRunInputs();
}

struct TCircuitChoice {
    const char* Name;
    TCircuitFactory Factory;
    int Plotted;
};

const TCircuitChoice Regulator{"Regulator", MakeRecReg, 6};
const TCircuitChoice Rectifier{"Rectifier", MakeRec, 3};

TRecorder RunWith(const TCircuitChoice& circuit, TIntegrationMethod method, const TRunInputs& in) {
    TRecorder recorder;
    bool stop = false;
    RunSimulation(
        in, circuit.Factory, circuit.Plotted, [method] { return method; }, stop, recorder);
    return recorder;
}

const TIntegrationMethod AllMethods[] = {TIntegrationMethod::BE, TIntegrationMethod::TR,
                                         TIntegrationMethod::BDF2, TIntegrationMethod::TRBDF2};

// ---- Main outputs pinned to reference values --------------------------------------------------

// Which point of a series a reference value belongs to.
enum class TPinnedPoint { Last, Highest };

struct TPinnedCase {
    const char* Name;
    TIntegrationMethod Method;
    bool FullWave;
    double Vi;
    int Series; // the unknown x[Series]
    TPinnedPoint Point;
    double Time;       // of that point
    std::size_t Count; // points in the series; 0: not pinned
    double Value;
};

// Prints the case by its name, e.g. "Tavorin BE, last x[1]".
void PrintTo(const TPinnedCase& c, std::ostream* os) {
    *os << c.Name;
}

// Runs the defaults with the case's method, wave and amplitude and checks the pinned point's
// value against a reference computed independently from the same models (relative 1e-6), its
// time, and the number of points.
void CheckPinnedOutput(const TCircuitChoice& circuit, const TPinnedCase& c) {
    TRunInputs in = Defaults();
    in.FullWave = c.FullWave;
    in.Vi = c.Vi;
    const TRecorder r = RunWith(circuit, c.Method, in);
    const std::vector<TPoint>& s = r.Series.at(static_cast<std::size_t>(c.Series));
    ASSERT_FALSE(s.empty());
    if (c.Count != 0)
        EXPECT_EQ(s.size(), c.Count);
    const TPoint point =
        c.Point == TPinnedPoint::Last
            ? s.back()
            : *std::max_element(s.begin(), s.end(),
                                [](const TPoint& a, const TPoint& b) { return a.Value < b.Value; });
    EXPECT_NEAR(point.Time, c.Time, 1e-9);
    EXPECT_NEAR(point.Value, c.Value, 1e-6 * std::abs(c.Value));
}

class TavorinOutput : public ::testing::TestWithParam<TPinnedCase> {};

TEST_P(TavorinOutput, MatchesTheReference) {
    CheckPinnedOutput(Rectifier, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, TavorinOutput,
    ::testing::Values(TPinnedCase{"Tavorin BE, last x[1]", TIntegrationMethod::BE, false, 60.0, 1,
                                  TPinnedPoint::Last, 0.0401, 402, 39.23765440148953},
                      TPinnedCase{"Tavorin BE, highest x[1]", TIntegrationMethod::BE, false, 60.0,
                                  1, TPinnedPoint::Highest, 0.0375, 0, 59.43035509913775},
                      TPinnedCase{"Tavorin TRBDF2, last x[1]", TIntegrationMethod::TRBDF2, false,
                                  60.0, 1, TPinnedPoint::Last, 0.04, 202, 39.23765441956851}));

// Late points of the default half-wave run are left out: from about 25 ms on its time grid
// follows the last bit of the library's exp and sin.
class QuenlorOutput : public ::testing::TestWithParam<TPinnedCase> {};

TEST_P(QuenlorOutput, MatchesTheReference) {
    CheckPinnedOutput(Regulator, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, QuenlorOutput,
    ::testing::Values(TPinnedCase{"Quenlor full wave BE, last x[3]", TIntegrationMethod::BE, true,
                                  60.0, 3, TPinnedPoint::Last, 0.0401, 402, 19.14540901251394},
                      TPinnedCase{"Quenlor Vi 12 BE, last x[3]", TIntegrationMethod::BE, false,
                                  12.0, 3, TPinnedPoint::Last, 0.0401, 0, 8.234210564870947}));

// A point of a default Quenlor run picked by its position in the series (0 and 1 are the start
// point), with its own tolerances.
struct TTransientPin {
    const char* Name;
    TIntegrationMethod Method;
    bool FullWave;
    std::size_t Index;
    int Series; // the unknown x[Series]
    double Time;
    double TimeTolerance; // absolute
    double Value;
    double ValueTolerance; // relative
};

// Prints the pin by its name, e.g. "Quenlor BE, x[3] after the first step".
void PrintTo(const TTransientPin& c, std::ostream* os) {
    *os << c.Name;
}

class QuenlorTransient : public ::testing::TestWithParam<TTransientPin> {};

// Values from tests/engine/reference/regulator_reference.py, which recomputes the runs on its
// own and reproduces every point of all eight default runs bit for bit (in this build and
// under the sanitizers alike).
//
// First steps: there the residual norm rises, the damped retry from the step's start state
// fires (in all 20 iterations of the first step, 4 times in TR's second; 20 to 44 times a run)
// and the iteration ends at its limit. Leaving the retry out, retrying from the updated
// iterate, or damping by 0.5 instead of e^-1 moves these values by 1e-2 to 40 relative; a
// last-bit change of exp or sin moves them by up to about 1e-7 (tried with the reference), hence
// the tolerance 1e-6. The values after the second step also rest on the transistors' linear
// continuation of the junction exponential, which the trial points of that step reach.
//
// TR's last point: TR steps are redone by BE until the one from 25.1 ms, which stands and sets
// the step size from the TR error estimate; a TR right-hand side without the start-point
// residual moves the last point's time by 3.7e-10. A last-bit change of exp or sin would move
// it by about 1e-9: this pin holds only while exp and sin give the C library's results.
TEST_P(QuenlorTransient, MatchesTheReference) {
    const TTransientPin& c = GetParam();
    TRunInputs in = Defaults();
    in.FullWave = c.FullWave;
    const TRecorder r = RunWith(Regulator, c.Method, in);
    const std::vector<TPoint>& s = r.Series.at(static_cast<std::size_t>(c.Series));
    ASSERT_GT(s.size(), c.Index);
    EXPECT_NEAR(s[c.Index].Time, c.Time, c.TimeTolerance);
    EXPECT_NEAR(s[c.Index].Value, c.Value, c.ValueTolerance * std::abs(c.Value));
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, QuenlorTransient,
    ::testing::Values(
        TTransientPin{"Quenlor BE, x[3] after the first step", TIntegrationMethod::BE, false, 2, 3,
                      1e-4, 1e-12, 0.0015399445140072624, 1e-6},
        TTransientPin{"Quenlor BDF2 full wave, x[1] after the first step", TIntegrationMethod::BDF2,
                      true, 2, 1, 1e-4, 1e-12, 0.6448042556477342, 1e-6},
        TTransientPin{"Quenlor TR, x[3] after the second step", TIntegrationMethod::TR, false, 3, 3,
                      2e-4, 1e-12, 0.25095857094838675, 1e-6},
        TTransientPin{"Quenlor TRBDF2 full wave, x[2] after the first call",
                      TIntegrationMethod::TRBDF2, true, 2, 2, 2e-4, 1e-12, 1.037726420813492, 1e-6},
        TTransientPin{"Quenlor TR, last point", TIntegrationMethod::TR, false, 324, 3,
                      0.04006739894227325, 1e-11, 19.143693231134, 1e-6}));

// ---- Whole runs at the defaults -------------------------------------------------------------

struct TWholeRunCase {
    const TCircuitChoice* Circuit;
    TIntegrationMethod Method;
    bool FullWave;
};

// Prints the case as the circuit, the method and the wave, e.g. "Regulator, BDF2, full wave".
void PrintTo(const TWholeRunCase& c, std::ostream* os) {
    *os << c.Circuit->Name << ", " << MethodLabel(c.Method) << ", "
        << (c.FullWave ? "full wave" : "half wave");
}

class WholeRun : public ::testing::TestWithParam<TWholeRunCase> {
  protected:
    void SetUp() override {
        TRunInputs in = Defaults();
        in.FullWave = GetParam().FullWave;
        Recorded = RunWith(*GetParam().Circuit, GetParam().Method, in);
    }
    TRecorder Recorded;
};

TEST_P(WholeRun, PlotsTheStartPointTwiceThenTimesThatNeverDecrease) {
    const int plotted = GetParam().Circuit->Plotted;
    ASSERT_EQ(Recorded.Clearings, 1);
    const std::size_t n = Recorded.Series[0].size();
    ASSERT_GE(n, 3u);
    for (int k = 0; k < 6; ++k) {
        const auto& s = Recorded.Series[static_cast<std::size_t>(k)];
        if (k >= plotted) {
            EXPECT_TRUE(s.empty()) << "series " << k;
            continue;
        }
        ASSERT_EQ(s.size(), n) << "series " << k;
        EXPECT_EQ(s[0].Time, 0.0);
        EXPECT_EQ(s[1], s[0]) << "series " << k;
        for (std::size_t i = 1; i < n; ++i) {
            EXPECT_GE(s[i].Time, s[i - 1].Time);
            EXPECT_EQ(s[i].Time, Recorded.Series[0][i].Time);
        }
        EXPECT_GE(s.back().Time, 40e-3);
        // Only the last point may lie beyond the final time.
        EXPECT_LT(s[n - 2].Time, 40e-3);
    }
    // One progress value per pass, set before the pass's points.
    ASSERT_EQ(Recorded.Progress.size(), n - 1);
    EXPECT_EQ(Recorded.Progress.front(), 0);
    EXPECT_GE(Recorded.Progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(Recorded.Progress.begin(), Recorded.Progress.end()));
}

TEST_P(WholeRun, StaysFinite) {
    for (const auto& s : Recorded.Series)
        for (const TPoint& p : s) {
            ASSERT_TRUE(std::isfinite(p.Time));
            ASSERT_TRUE(std::isfinite(p.Value)) << "at t = " << p.Time;
        }
}

std::vector<TWholeRunCase> AllWholeRuns() {
    std::vector<TWholeRunCase> cases;
    for (const TCircuitChoice* c : {&Regulator, &Rectifier})
        for (TIntegrationMethod m : AllMethods)
            for (bool fullWave : {false, true})
                cases.push_back({c, m, fullWave});
    return cases;
}

std::string WholeRunName(const ::testing::TestParamInfo<TWholeRunCase>& info) {
    return std::string(info.param.Circuit->Name) + MethodLabel(info.param.Method) +
           (info.param.FullWave ? "FullWave" : "HalfWave");
}

INSTANTIATE_TEST_SUITE_P(Defaults, WholeRun, ::testing::ValuesIn(AllWholeRuns()), WholeRunName);

// ---- Regulator -------------------------------------------------------------------------------

class RegulatorRun : public ::testing::TestWithParam<TWholeRunCase> {};

// Its first steps do not converge within the Newton limit, so its time grid depends on rounding:
// the output is checked against a band, not digit by digit.
TEST_P(RegulatorRun, HoldsItsOutputNearNineteenVolts) {
    TRunInputs in = Defaults();
    in.FullWave = GetParam().FullWave;
    const TRecorder r = RunWith(Regulator, GetParam().Method, in);
    const auto& output = r.Series[3]; // node 4
    int checked = 0;
    for (const TPoint& p : output) {
        if (p.Time < 5e-3)
            continue;
        ++checked;
        EXPECT_GE(p.Value, 18.9) << "at t = " << p.Time;
        EXPECT_LE(p.Value, 19.2) << "at t = " << p.Time;
    }
    EXPECT_GT(checked, 50);
}

std::vector<TWholeRunCase> RegulatorRuns() {
    std::vector<TWholeRunCase> cases;
    for (TIntegrationMethod m : AllMethods)
        for (bool fullWave : {false, true})
            cases.push_back({&Regulator, m, fullWave});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Defaults, RegulatorRun, ::testing::ValuesIn(RegulatorRuns()),
                         WholeRunName);

// ---- Rectifier -------------------------------------------------------------------------------

TEST(RectifierRun, ChargesTheLoadTowardsTheSupplyPeakLessADiodeDrop) {
    const TRecorder r = RunWith(Rectifier, TIntegrationMethod::BE, Defaults());
    const auto& supply = r.Series[0];
    const auto& load = r.Series[1];
    EXPECT_EQ(load[0].Value, 0.0);
    const auto peak = std::max_element(load.begin(), load.end(),
                                       [](auto& a, auto& b) { return a.Value < b.Value; });
    EXPECT_GT(peak->Value, 59.0);
    EXPECT_LT(peak->Value, 59.7);
    const double drop = supply[static_cast<std::size_t>(peak - load.begin())].Value - peak->Value;
    EXPECT_GT(drop, 0.3);
    EXPECT_LT(drop, 1.0);
    // The first positive half wave already charges it: the diode conducts while the supply
    // rises, and the load follows the supply one diode drop below it.
    double firstHalfWavePeak = 0.0;
    for (const TPoint& p : load)
        if (p.Time < 1.0 / 120.0)
            firstHalfWavePeak = std::max(firstHalfWavePeak, p.Value);
    EXPECT_GT(firstHalfWavePeak, 59.0);
    for (const TPoint& p : load)
        EXPECT_LT(p.Value, 60.0) << "at t = " << p.Time;
}

// At the tight relative tolerance every TR and BDF2 step of the rectifier is redone by BE: the
// runs coincide point for point, and the step never changes from the typed one.
TEST(RectifierRun, TRAndBDF2RunsEqualTheBERun) {
    const TRecorder be = RunWith(Rectifier, TIntegrationMethod::BE, Defaults());
    EXPECT_EQ(be.Series[0].size(), 402u);
    for (TIntegrationMethod m : {TIntegrationMethod::TR, TIntegrationMethod::BDF2}) {
        const TRecorder other = RunWith(Rectifier, m, Defaults());
        EXPECT_EQ(other.Series, be.Series) << MethodLabel(m);
    }
    EXPECT_EQ(RunWith(Rectifier, TIntegrationMethod::TRBDF2, Defaults()).Series[0].size(), 202u);
}

// ---- Last-step clamp and final times ----------------------------------------------------------

struct TClampCase {
    const char* Name;
    double TFinal;
    std::size_t Points;
    std::vector<long long> Progress;
};

// Prints the case as its name, the final time and the points per series, e.g.
// "BelowTheStep: final time 5e-05, 2 points".
void PrintTo(const TClampCase& c, std::ostream* os) {
    *os << c.Name << ": final time " << c.TFinal << ", " << c.Points
        << (c.Points == 1 ? " point" : " points");
}

class FinalTime : public ::testing::TestWithParam<TClampCase> {};

TEST_P(FinalTime, DecidesThePointsAndProgress) {
    const TClampCase c = GetParam();
    for (const TCircuitChoice* circuit : {&Rectifier, &Regulator}) {
        TRunInputs in = Defaults();
        in.TFinal = c.TFinal;
        const TRecorder r = RunWith(*circuit, TIntegrationMethod::BE, in);
        EXPECT_EQ(r.Clearings, 1);
        EXPECT_EQ(r.Progress, c.Progress);
        for (int k = 0; k < circuit->Plotted; ++k) {
            const auto& s = r.Series[static_cast<std::size_t>(k)];
            ASSERT_EQ(s.size(), c.Points) << circuit->Name << " series " << k;
            if (c.Points >= 2) {
                EXPECT_EQ(s[1].Time, c.Points == 2 ? c.TFinal : 0.0);
                EXPECT_EQ(s[1].Value, s[0].Value); // the clamp moves the time, not the state
                EXPECT_EQ(s.back().Time, c.Points == 1 ? 0.0 : c.TFinal);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalTime,
                         ::testing::Values(TClampCase{"BelowTheStep", 5e-5, 2, {100}},
                                           TClampCase{"EqualToTheStep", 1e-4, 3, {0, 100}},
                                           TClampCase{"Zero", 0.0, 1, {}},
                                           TClampCase{"Negative", -1.0, 1, {}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Stop flag, method choice, refused step, clean-up -------------------------------------

TEST(RunControl, StopSetDuringARunEndsItBeforeTheNextPass) {
    TRecorder r;
    bool stop = false;
    r.AfterPoint = [&](int series) {
        if (series == 0 && r.Series[0].size() == 5)
            stop = true;
    };
    RunSimulation(
        Defaults(), MakeRec, 3, [] { return TIntegrationMethod::BE; }, stop, r);
    EXPECT_TRUE(stop);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(r.Series[static_cast<std::size_t>(k)].size(), 5u); // the pass completes
    EXPECT_EQ(r.Progress.size(), 4u);
}

TEST(RunControl, StopSetBeforeARunIsCleared) {
    TRecorder r;
    bool stop = true;
    RunSimulation(
        Defaults(), MakeRec, 3, [] { return TIntegrationMethod::BE; }, stop, r);
    EXPECT_FALSE(stop);
    EXPECT_EQ(r.Series[0].size(), 402u);
}

// The method is read before every step: the rectifier keeps its typed step, so BE advances by
// one step and TRBDF2 by two.
TEST(RunControl, MethodIsReadAfreshForEveryStep) {
    TRecorder r;
    bool stop = false;
    int calls = 0;
    auto method = [&] {
        ++calls;
        return calls <= 10 ? TIntegrationMethod::BE : TIntegrationMethod::TRBDF2;
    };
    RunSimulation(Defaults(), MakeRec, 3, method, stop, r);
    const auto& s = r.Series[0];
    EXPECT_EQ(static_cast<std::size_t>(calls), s.size() - 2); // every pass but the first
    for (std::size_t i = 2; i < 12; ++i)
        EXPECT_NEAR(s[i].Time - s[i - 1].Time, 1e-4, 1e-12);
    for (std::size_t i = 12; i + 1 < s.size(); ++i)
        EXPECT_NEAR(s[i].Time - s[i - 1].Time, 2e-4, 1e-12);
}

class RefusedStep : public ::testing::TestWithParam<double> {};

TEST_P(RefusedStep, IsRefusedBeforeAnyObjectOfTheRunExists) {
    TRunInputs in = Defaults();
    in.Step = GetParam();
    TRecorder r;
    bool stop = true;
    int built = 0;
    auto factory = [&](bool fw, double rl, double cl, double vi, double freq) {
        ++built;
        return MakeRec(fw, rl, cl, vi, freq);
    };
    EXPECT_THROW(RunSimulation(
                     in, factory, 3, [] { return TIntegrationMethod::BE; }, stop, r),
                 EInvalidStep);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(r.Clearings, 0);
    EXPECT_FALSE(stop);
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedStep,
                         ::testing::Values(0.0, -1e-4, std::numeric_limits<double>::quiet_NaN()));

struct TSeriesCountCase {
    const TCircuitChoice* Circuit;
    int Plotted;
    bool CircuitBuilt; // refused only once the circuit tells its unknowns
};

// Prints the case as the circuit and the number of series, e.g. "Rectifier, 4 series".
void PrintTo(const TSeriesCountCase& c, std::ostream* os) {
    *os << c.Circuit->Name << ", " << c.Plotted << " series";
}

class RefusedSeriesCount : public ::testing::TestWithParam<TSeriesCountCase> {};

// Fewer than two series would never let the first step happen; more than the circuit's unknowns
// would read past the state vector. Either is refused before the series are cleared and leaves
// no device memory in use.
TEST_P(RefusedSeriesCount, IsRefusedBeforeTheSeriesAreCleared) {
    const TSeriesCountCase& c = GetParam();
    TRecorder r;
    bool stop = true;
    int built = 0;
    auto factory = [&](bool fw, double rl, double cl, double vi, double freq) {
        ++built;
        return c.Circuit->Factory(fw, rl, cl, vi, freq);
    };
    EXPECT_THROW(
        RunSimulation(
            Defaults(), factory, c.Plotted, [] { return TIntegrationMethod::BE; }, stop, r),
        std::invalid_argument);
    EXPECT_EQ(built, c.CircuitBuilt ? 1 : 0);
    EXPECT_EQ(r.Clearings, 0);
    EXPECT_TRUE(r.Progress.empty());
    EXPECT_FALSE(stop);
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, RefusedSeriesCount,
                         ::testing::Values(TSeriesCountCase{&Rectifier, 1, false},
                                           TSeriesCountCase{&Rectifier, 0, false},
                                           TSeriesCountCase{&Regulator, -1, false},
                                           TSeriesCountCase{&Rectifier, 4, true},
                                           TSeriesCountCase{&Regulator, 8, true}));

// Every unknown of the circuit may be plotted: the rectifier's three, the regulator's seven.
TEST(RunControl, PlotsEveryUnknownWhenAskedTo) {
    for (const auto& [circuit, unknowns] : {std::pair{&Rectifier, 3}, std::pair{&Regulator, 7}}) {
        TRecorder r;
        bool stop = false;
        TRunInputs in = Defaults();
        in.TFinal = 1e-3;
        RunSimulation(
            in, circuit->Factory, unknowns, [] { return TIntegrationMethod::BE; }, stop, r);
        EXPECT_FALSE(r.Series[static_cast<std::size_t>(unknowns) - 1].empty()) << circuit->Name;
    }
}

// A rectifier that reports its destruction.
class TTrackedRec : public TRec {
  public:
    TTrackedRec(bool& destroyed) : TRec(false, 40.0, 1e-4, 60.0, 60.0), FDestroyed(destroyed) {}
    ~TTrackedRec() override { FDestroyed = true; }

  private:
    bool& FDestroyed;
};

TEST(RunControl, FailureDuringThePassesFreesTheCircuitAndPassesTheErrorOn) {
    bool destroyed = false;
    auto factory = [&](bool, double, double, double, double) -> std::unique_ptr<TDaeProblem> {
        return std::make_unique<TTrackedRec>(destroyed);
    };
    TRecorder r;
    r.AfterPoint = [&](int) {
        if (r.Series[0].size() == 10)
            throw std::runtime_error("observer failed");
    };
    bool stop = false;
    EXPECT_THROW(RunSimulation(
                     Defaults(), factory, 3, [] { return TIntegrationMethod::BE; }, stop, r),
                 std::runtime_error);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0);
}

TEST(RunControl, LeavesNoDeviceMemoryInUse) {
    for (const TCircuitChoice* circuit : {&Rectifier, &Regulator})
        for (TIntegrationMethod m : AllMethods) {
            const long long before = devlib::hostmem::AllocationCount();
            RunWith(*circuit, m, Defaults());
            EXPECT_GT(devlib::hostmem::AllocationCount(), before); // the run did use the device
            EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0) << circuit->Name << " " << MethodLabel(m);
            EXPECT_EQ(devlib::hostmem::BytesInUse(), 0u);
        }
}

} // namespace
