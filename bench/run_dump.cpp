// run_dump: prints every point (time and every plotted value, as hex floats) of every engine run
// the benchmarks make, so that two builds can be compared bit for bit with diff.
#include "Capacitance.h"
#include "PointDump.h"
#include "Rectifier.h"
#include "RectifierRegulator.h"
#include "SimulationRun.h"

#include <string>

namespace {

// Collects an engine run's points; a new row starts with each point of the first series.
class TRowRecorder : public TRunObserver {
  public:
    void SeriesCleared() override { Rows.clear(); }
    void PointAppended(int series, double time, double value) override {
        if (series == 0)
            Rows.push_back({time});
        Rows.back().push_back(value);
    }
    void ProgressChanged(long long) override {}
    std::vector<TRow> Rows;
};

void DumpEngineRun(const std::string& name, const TCircuitFactory& factory, int plotted,
                   TIntegrationMethod method, double step, double tFinal, double cl) {
    TRunInputs in;
    in.Step = step;
    in.Freq = 60.0;
    in.RL = 40.0;
    in.CL = cl;
    in.Vi = 60.0;
    in.FullWave = false;
    in.TFinal = tFinal;
    TRowRecorder recorder;
    bool stop = false;
    RunSimulation(
        in, factory, plotted, [method] { return method; }, stop, recorder);
    PrintRun(name, recorder.Rows);
}

} // namespace

int main() {
    // The benchmarks' load capacitance of 100 uF, in farads.
    const double engineCL = MicrofaradsToFarads(100.0);
    const double windowBenchCL = MicrofaradsToFarads(100.0);

    // The windows' runs (and the window benchmark's) are the BE runs of the defaults and of one
    // second with the capacitance the window forms from "100"; the window benchmark's engine-only
    // run passes its own value, dumped separately below.
    const struct {
        const char* Name;
        TCircuitFactory Factory;
        int Plotted;
    } circuits[] = {{"Rectifier", MakeRec, 3}, {"Regulator", MakeRecReg, 6}};
    const struct {
        const char* Name;
        double Step;
        double TFinal;
    } scenarios[] = {
        {"Defaults", 1e-4, 40e-3}, {"OneSecond", 1e-4, 1.0}, {"FirstStep1us", 1e-6, 40e-3}};
    const TIntegrationMethod methods[] = {TIntegrationMethod::BE, TIntegrationMethod::TR,
                                          TIntegrationMethod::BDF2, TIntegrationMethod::TRBDF2};
    for (const auto& scenario : scenarios)
        for (const auto& circuit : circuits)
            for (TIntegrationMethod method : methods)
                DumpEngineRun(std::string("engine/") + circuit.Name + "/" + MethodLabel(method) +
                                  "/" + scenario.Name,
                              circuit.Factory, circuit.Plotted, method, scenario.Step,
                              scenario.TFinal, engineCL);

    for (const auto& circuit : circuits)
        for (const auto& scenario : {scenarios[0], scenarios[1]})
            DumpEngineRun(std::string("windowbench-engine/") + circuit.Name + "/" + scenario.Name,
                          circuit.Factory, circuit.Plotted, TIntegrationMethod::BE, scenario.Step,
                          scenario.TFinal, windowBenchCL);

    return 0;
}
