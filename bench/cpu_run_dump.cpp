// cpu_run_dump: prints every point (time, Vi, Vo and Id, as hex floats) of every Mirethal run
// the benchmarks make, so that two builds can be compared bit for bit with diff.
#include "MirethalRun.h"
#include "PointDump.h"

#include <map>
#include <string>
#include <utility>

namespace {

// Mirethal's run at its default texts, with the chosen method and final time.
class TDumpView : public IMirethalRunView {
  public:
    // method: RadioButton1 (Euler), RadioButton2 (Trapecio), or none checked (Gear).
    TDumpView(const TMirethalRadio* method, std::string finalTime) : method_(method) {
        edits_[TMirethalEdit::Edit2] = std::move(finalTime);
    }
    std::string EditText(TMirethalEdit edit) const override { return edits_.at(edit); }
    bool RadioChecked(TMirethalRadio button) const override {
        return method_ != nullptr && button == *method_;
    }
    void SetSolverEnabled(bool) override {}
    void SeriesCleared() override { Rows.clear(); }
    void PointAppended(TMirethalSeries series, double t, double value) override {
        if (series == TMirethalSeries::Vi)
            Rows.push_back({t});
        Rows.back().push_back(value);
    }
    void ProgressChanged(long long) override {}
    void PassesEnded() override {}
    std::vector<TRow> Rows;

  private:
    const TMirethalRadio* method_;
    std::map<TMirethalEdit, std::string> edits_{
        {TMirethalEdit::Edit1, "1e-4"}, {TMirethalEdit::Edit2, "40e-3"},
        {TMirethalEdit::Edit3, "60"},   {TMirethalEdit::Edit4, "4"},
        {TMirethalEdit::Edit5, "1000"}, {TMirethalEdit::Edit6, "12"}};
};

} // namespace

int main() {
    const TMirethalRadio euler = TMirethalRadio::RadioButton1;
    const TMirethalRadio trapecio = TMirethalRadio::RadioButton2;
    const struct {
        const char* Name;
        const TMirethalRadio* Radio;
    } mirethalMethods[] = {{"Euler", &euler}, {"Trapecio", &trapecio}, {"Gear", nullptr}};
    for (const char* finalTime : {"40e-3", "1"})
        for (const auto& method : mirethalMethods) {
            TDumpView view(method.Radio, finalTime);
            TMirethalRunState state;
            RunMirethal(view, state);
            PrintRun(std::string("cpu/") + method.Name + "/tfinal:" + finalTime, view.Rows);
        }
    return 0;
}
