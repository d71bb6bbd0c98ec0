// Mirethal's window and its run without a window, for the window benchmark.
#include "MirethalBenchRuns.h"

#include "MirethalRun.h"
#include "UnitMirethal.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

// Mirethal's default texts with Gear checked; keeps nothing.
class TNoOpMirethalView final : public IMirethalRunView {
  public:
    // Members are initialised before this body runs, so the map already holds the other five texts
    // and this adds Edit2. std::to_string formats with six decimals, so 40e-3 becomes "0.040000".
    explicit TNoOpMirethalView(double finalTime) {
        edits_[TMirethalEdit::Edit2] = std::to_string(finalTime);
    }
    // at() throws std::out_of_range for an edit that is not in the map. After construction the map
    // holds Edit1 to Edit6.
    std::string EditText(TMirethalEdit edit) const override { return edits_.at(edit); }
    // Answers false for every button, so the run sees none checked.
    bool RadioChecked(TMirethalRadio) const override { return false; }
    void SetSolverEnabled(bool) override {}
    void SeriesCleared() override {}
    // DoNotOptimize makes each value count as used without storing it.
    void PointAppended(TMirethalSeries, double, double value) override {
        benchmark::DoNotOptimize(value);
    }
    void ProgressChanged(long long position) override { benchmark::DoNotOptimize(position); }
    void PassesEnded() override {}

  private:
    std::map<TMirethalEdit, std::string> edits_{{TMirethalEdit::Edit1, "1e-4"},
                                                {TMirethalEdit::Edit3, "60"},
                                                {TMirethalEdit::Edit4, "4"},
                                                {TMirethalEdit::Edit5, "1000"},
                                                {TMirethalEdit::Edit6, "12"}};
};

} // namespace

std::unique_ptr<QWidget> MakeMirethalWindow() {
    return std::make_unique<TForm1>();
}

// Each call builds a fresh view and run state, so nothing carries over from one call to the next.
void RunMirethalAlone(double finalTime) {
    TNoOpMirethalView view(finalTime);
    TMirethalRunState state;
    RunMirethal(view, state);
}
