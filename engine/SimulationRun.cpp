// The simulation run of Quenlor and Tavorin: builds the run's objects, plots the start point,
// steps until the final time or a stop request, and frees everything on every path.
#include "SimulationRun.h"

#include "CuBLASDassl.h"
#include "CuBlasMtxVec.h"
#include "DaeProblem.h"
#include "Rounding.h"
#include "StepCheck.h"

#include <stdexcept>
#include <string>

namespace {

void TakeStep(TDaeSolver& solver, TIntegrationMethod method, double& t, TVec& X, TVec& XP) {
    switch (method) {
    case TIntegrationMethod::BE:
        solver.StepBE(t, X, XP);
        break;
    case TIntegrationMethod::TR:
        solver.StepTR(t, X, XP);
        break;
    case TIntegrationMethod::BDF2:
        solver.StepBDF2(t, X, XP);
        break;
    case TIntegrationMethod::TRBDF2:
        solver.StepTRBDF2(t, X, XP);
        break;
    }
}

// Hands the solver's counts to the caller when the run's scope is left, on every path.
class TStatsHandOver {
  public:
    explicit TStatsHandOver(TSolverStats* target) : FTarget(target) {}
    TStatsHandOver(const TStatsHandOver&) = delete;
    TStatsHandOver& operator=(const TStatsHandOver&) = delete;
    ~TStatsHandOver() {
        if (FTarget != nullptr && FSolver != nullptr)
            *FTarget = FSolver->Stats();
    }
    void Watch(const TDaeSolver& solver) { FSolver = &solver; }

  private:
    TSolverStats* FTarget;
    const TDaeSolver* FSolver = nullptr;
};

} // namespace

void RunSimulation(const TRunInputs& inputs, const TCircuitFactory& makeCircuit, int plottedSeries,
                   const std::function<TIntegrationMethod()>& method, bool& stop,
                   TRunObserver& observer) {
    RunSimulation(inputs, makeCircuit, plottedSeries, method, stop, observer, nullptr);
}

void RunSimulation(const TRunInputs& inputs, const TCircuitFactory& makeCircuit, int plottedSeries,
                   const std::function<TIntegrationMethod()>& method, bool& stop,
                   TRunObserver& observer, TSolverStats* solverStats) {
    stop = false;
    CheckStep(inputs.Step, inputs.TFinal);
    // The first pass is told by the second series holding a single point: with fewer than two
    // series no step would ever be taken and the run would never end.
    if (plottedSeries < 2)
        throw std::invalid_argument("A run plots at least 2 series; " +
                                    std::to_string(plottedSeries) + " were asked for.");

    // Declared so that leaving the scope, normally or by an exception, frees the circuit first,
    // then the solver, then the two vectors.
    std::unique_ptr<TVec> XP;
    std::unique_ptr<TVec> X;
    std::unique_ptr<TDaeSolver> solver;
    TStatsHandOver statsHandOver(solverStats);
    std::unique_ptr<TDaeProblem> circuit;

    circuit = makeCircuit(inputs.FullWave, inputs.RL, inputs.CL, inputs.Vi, inputs.Freq);
    const int n = circuit->EquationCount();
    // Each plotted series shows one unknown of the state vector.
    if (plottedSeries > n)
        throw std::invalid_argument("A run of a circuit with " + std::to_string(n) +
                                    " unknowns plots at most that many series; " +
                                    std::to_string(plottedSeries) + " were asked for.");
    X = std::make_unique<TVec>();
    X->SetLength(n);
    X->Zero();
    XP = std::make_unique<TVec>();
    XP->SetLength(n);
    XP->Zero();
    solver = std::make_unique<TDaeSolver>(*circuit, inputs.Step);
    statsHandOver.Watch(*solver);

    // Points appended to the second series: the first pass, which finds only the start point
    // there, takes no step and so plots the start point a second time.
    long long secondSeriesPoints = 0;
    auto appendPoints = [&](double t) {
        for (int k = 0; k < plottedSeries; ++k) {
            observer.PointAppended(k, t, X->GetValue(k));
            if (k == 1)
                ++secondSeriesPoints;
        }
    };

    double t = 0.0;
    observer.SeriesCleared();
    solver->Init(*X, *XP, t);
    appendPoints(t);

    while (t < inputs.TFinal && !stop) {
        // The last step starts at the final time with the state of the earlier time, so its
        // point lies one solver step (two for TRBDF2) beyond the final time.
        if (t > inputs.TFinal - inputs.Step)
            t = inputs.TFinal;
        if (secondSeriesPoints > 1)
            TakeStep(*solver, method(), t, *X, *XP);
        observer.ProgressChanged(Round(t / inputs.TFinal * 100.0));
        appendPoints(t);
    }
}
