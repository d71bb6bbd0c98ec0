// Mirethal: whole simulation runs (no window) at the default texts with each method, and at a
// final time of one second.
#include "MirethalRun.h"

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// Gear is the method with neither radio button checked.
enum class TMethod { Euler, Trapecio, Gear };

// Holds the texts and buttons and keeps the points in vectors, as the window does.
class TBenchView : public IMirethalRunView {
  public:
    // The given text replaces Edit2's default of "40e-3". The other five texts stay at their
    // defaults.
    TBenchView(TMethod method, std::string finalTime) : method_(method) {
        edits_[TMirethalEdit::Edit2] = std::move(finalTime);
    }

    std::string EditText(TMirethalEdit edit) const override { return edits_.at(edit); }
    // Only RadioButton1 for Euler and RadioButton2 for Trapecio answer true. Gear answers false
    // for every button.
    bool RadioChecked(TMirethalRadio button) const override {
        return (button == TMirethalRadio::RadioButton1 && method_ == TMethod::Euler) ||
               (button == TMirethalRadio::RadioButton2 && method_ == TMethod::Trapecio);
    }
    void SetSolverEnabled(bool) override {}
    // clear() keeps each vector's capacity, so later runs of the same length refill the storage
    // already held.
    void SeriesCleared() override {
        for (auto& s : points_)
            s.clear();
    }
    void PointAppended(TMirethalSeries series, double t, double value) override {
        // The series value indexes the three-element array, so it must be below 3.
        points_[static_cast<std::size_t>(series)].push_back({t, value});
    }
    void ProgressChanged(long long) override {}
    void PassesEnded() override {}

    std::size_t PointCount() const { return points_[0].size(); }

  private:
    TMethod method_;
    std::map<TMirethalEdit, std::string> edits_{
        {TMirethalEdit::Edit1, "1e-4"}, {TMirethalEdit::Edit2, "40e-3"},
        {TMirethalEdit::Edit3, "60"},   {TMirethalEdit::Edit4, "4"},
        {TMirethalEdit::Edit5, "1000"}, {TMirethalEdit::Edit6, "12"}};
    std::array<std::vector<std::pair<double, double>>, 3> points_;
};

void BM_Run(benchmark::State& state, TMethod method, const char* finalTime) {
    // The view and run state live across iterations, so every RunMirethal call reuses them.
    TBenchView view(method, finalTime);
    TMirethalRunState runState;
    for (auto _ : state) {
        RunMirethal(view, runState);
        benchmark::DoNotOptimize(view.PointCount());
    }
    // The counts are those of the last run. For points/s, kIsRate divides points x iterations by
    // the elapsed time, so 400 points x 1000 runs in 2 s gives 200000/s.
    state.counters["points"] = static_cast<double>(view.PointCount());
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(view.PointCount()) *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// Each capture registers as BM_Run/<name>, for example BM_Run/Defaults_Euler.
BENCHMARK_CAPTURE(BM_Run, Defaults_Euler, TMethod::Euler, "40e-3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, Defaults_Trapecio, TMethod::Trapecio, "40e-3")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, Defaults_Gear, TMethod::Gear, "40e-3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, OneSecond_Euler, TMethod::Euler, "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, OneSecond_Trapecio, TMethod::Trapecio, "1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, OneSecond_Gear, TMethod::Gear, "1")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
