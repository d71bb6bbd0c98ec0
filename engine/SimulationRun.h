// The simulation run of Quenlor and Tavorin as plain C++: typed values, the circuit to build,
// the method (read before every pass) and the stop flag in; "series cleared", points and
// progress values out through an observer.
// Exports: TIntegrationMethod, MethodLabel, TRunInputs, TRunObserver, TCircuitFactory,
// RunSimulation.
#pragma once

#include <functional>
#include <memory>

class TDaeProblem;
struct TSolverStats; // CuBLASDassl.h

enum class TIntegrationMethod { BE, TR, BDF2, TRBDF2 };

// The label under which the windows offer the method: "BE", "TR", "BDF2" or "TRBDF2".
constexpr const char* MethodLabel(TIntegrationMethod method) {
    switch (method) {
    case TIntegrationMethod::BE:
        return "BE";
    case TIntegrationMethod::TR:
        return "TR";
    case TIntegrationMethod::BDF2:
        return "BDF2";
    case TIntegrationMethod::TRBDF2:
        return "TRBDF2";
    }
    return "";
}

// The converted values of one run. CL is in farads (the window converts its microfarads with
// MicrofaradsToFarads before it calls the run).
struct TRunInputs {
    double Step = 0;
    double Freq = 0;
    double RL = 0;
    double CL = 0;
    double Vi = 0;
    bool FullWave = false;
    double TFinal = 0;
};

// Receives what a run would show. Series are numbered from 0 (Series1 is 0).
class TRunObserver {
  public:
    virtual ~TRunObserver() = default;
    virtual void SeriesCleared() = 0;
    virtual void PointAppended(int series, double time, double value) = 0;
    virtual void ProgressChanged(long long percent) = 0;
};

// Builds the run's circuit from (FullWave, RL, CL, Vi, Freq).
using TCircuitFactory = std::function<std::unique_ptr<TDaeProblem>(
    bool fullWave, double rl, double cl, double vi, double freq)>;

// Carries out one run: clears stop, refuses a bad step (EInvalidStep) and fewer than two plotted
// series (std::invalid_argument) before any object of the run exists, then builds the circuit,
// refuses more plotted series than it has unknowns (std::invalid_argument, before the series
// are cleared), builds the state vectors and the solver, plots the start point, and passes
// until the time reaches TFinal or stop is set (tested before every pass; an observer may set
// it). Plots the first plottedSeries unknowns (at least two: the first pass is told by the
// count of points in the second series). method is called afresh in every pass that
// takes a step (every pass but the first).
void RunSimulation(const TRunInputs& inputs, const TCircuitFactory& makeCircuit, int plottedSeries,
                   const std::function<TIntegrationMethod()>& method, bool& stop,
                   TRunObserver& observer);

// The same run; when the run gets as far as its solver, solverStats (if not null) receives the
// solver's counts of work at the end of the run, on every path. For measurements.
void RunSimulation(const TRunInputs& inputs, const TCircuitFactory& makeCircuit, int plottedSeries,
                   const std::function<TIntegrationMethod()>& method, bool& stop,
                   TRunObserver& observer, TSolverStats* solverStats);
