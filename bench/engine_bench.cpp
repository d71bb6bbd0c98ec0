// Whole simulation runs of both engine circuits with each of the four methods: at the windows'
// defaults, at a final time of 1 s, and with a first step of 1e-6 over 40 ms. Each benchmark
// reports per run the accepted time points, the solver's work (steps, Newton iterations,
// iterations that ended at the limit of 20, residual evaluations, LU solves), the device
// allocations, and the time per accepted point.
//
// Speed bar, per accepted point: 1.7 us for the rectifier and 7.1 us for the regulator.
#include <string>

#include <benchmark/benchmark.h>

#include "Capacitance.h"
#include "CuBLASDassl.h"
#include "HostDevice.h"
#include "Rectifier.h"
#include "RectifierRegulator.h"
#include "SimulationRun.h"

namespace {

// Counts the points of the second series: one per accepted time point.
class TPointCounter : public TRunObserver {
  public:
    void SeriesCleared() override { Points = 0; }
    void PointAppended(int series, double, double value) override {
        if (series == 1)
            ++Points;
        benchmark::DoNotOptimize(value);
    }
    void ProgressChanged(long long percent) override { benchmark::DoNotOptimize(percent); }
    long long Points = 0;
};

struct TScenario {
    const char* Name;
    double Step;
    double TFinal;
};

struct TCircuit {
    const char* Name;
    TCircuitFactory Factory;
    int Plotted;
};

void WholeRun(benchmark::State& state, const TCircuit& circuit, TIntegrationMethod method,
              const TScenario& scenario) {
    TRunInputs in;
    in.Step = scenario.Step;
    in.Freq = 60.0;
    in.RL = 40.0;
    in.CL = MicrofaradsToFarads(100.0);
    in.Vi = 60.0;
    in.FullWave = false;
    in.TFinal = scenario.TFinal;

    TPointCounter counter;
    TSolverStats stats;
    const long long allocationsBefore = devlib::hostmem::AllocationCount();
    long long points = 0;
    for (auto _ : state) {
        bool stop = false;
        RunSimulation(
            in, circuit.Factory, circuit.Plotted, [method] { return method; }, stop, counter,
            &stats);
        points += counter.Points;
    }
    const double runs = static_cast<double>(state.iterations());
    const auto perRun = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["points"] = perRun(static_cast<double>(points));
    // The solver's counts are those of the last run; every run is the same.
    state.counters["steps"] = static_cast<double>(stats.Steps);
    state.counters["newton"] = static_cast<double>(stats.NewtonIterations);
    state.counters["atLimit"] = static_cast<double>(stats.NewtonLimitHits);
    state.counters["residuals"] = static_cast<double>(stats.ResidualEvaluations);
    state.counters["LU"] = static_cast<double>(stats.LUSolves);
    state.counters["BEredos"] = static_cast<double>(stats.BERedos);
    state.counters["devAllocs"] =
        perRun(static_cast<double>(devlib::hostmem::AllocationCount() - allocationsBefore));
    // Seconds per accepted point (shown as e.g. 1.5u).
    state.counters["timePerPoint"] = benchmark::Counter(
        static_cast<double>(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(runs);
}

void RegisterAll() {
    static const TCircuit circuits[] = {{"Rectifier", MakeRec, 3}, {"Regulator", MakeRecReg, 6}};
    static const TScenario scenarios[] = {
        {"Defaults", 1e-4, 40e-3}, {"OneSecond", 1e-4, 1.0}, {"FirstStep1us", 1e-6, 40e-3}};
    const TIntegrationMethod methods[] = {TIntegrationMethod::BE, TIntegrationMethod::TR,
                                          TIntegrationMethod::BDF2, TIntegrationMethod::TRBDF2};
    for (const TScenario& scenario : scenarios)
        for (const TCircuit& circuit : circuits)
            for (TIntegrationMethod method : methods) {
                const std::string name =
                    std::string(circuit.Name) + "/" + MethodLabel(method) + "/" + scenario.Name;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [&circuit, method, &scenario](benchmark::State& s) {
                                                 WholeRun(s, circuit, method, scenario);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
