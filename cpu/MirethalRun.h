// One Mirethal simulation run as plain C++: reads the window's texts and buttons through an
// interface, integrates the rectifier from the zero state with a fixed step, and reports the
// clearing, every point and the progress back through the same interface.
// Exports: TMirethalEdit, TMirethalRadio, TMirethalSeries, IMirethalRunView, TMirethalRunState,
//          EPointLimit, EZeroLoad, RunMirethal.
#pragma once

#include "RectifierResidual.h"

#include <limits>
#include <stdexcept>
#include <string>

enum class TMirethalEdit { Edit1, Edit2, Edit3, Edit4, Edit5, Edit6 };
enum class TMirethalRadio { RadioButton1, RadioButton2, RadioButton5 };
enum class TMirethalSeries { Vi, Vo, Id };

// What a run needs of the window. The window stores the points and shows them when the run
// ends; a test records them.
class IMirethalRunView {
  public:
    virtual ~IMirethalRunView() = default;

    virtual std::string EditText(TMirethalEdit edit) const = 0;
    virtual bool RadioChecked(TMirethalRadio button) const = 0;
    // False when the run starts, true when it ends however it ends, also from a destructor
    // while an exception unwinds the stack: it must not hand events to the event loop.
    virtual void SetSolverEnabled(bool enabled) = 0;
    // All three series lose their points (Id, Vi, Vo).
    virtual void SeriesCleared() = 0;
    virtual void PointAppended(TMirethalSeries series, double t, double value) = 0;
    // Called only when the position differs from the one the run set last.
    virtual void ProgressChanged(long long position) = 0;
    // The passes are over, normally or by an exception; called on every path that cleared the
    // series, before the button is enabled again, in the normal flow (not while an exception
    // unwinds the stack), so it may hand pending events to the event loop.
    virtual void PassesEnded() = 0;

    // Asked before every pass; true ends the run there, as a normal end: the points so far
    // stay and PassesEnded follows. The window sets it when it is closed during a run.
    virtual bool StopRequested() const { return false; }
    // The most points per series the window can keep; a run that needs more is refused
    // before the chart changes. A run counts its points as the final time / step, rounded up;
    // the repeated addition of the step can make one point more (1 s at 1e-4 makes 10001),
    // so a window whose store cannot take a single point more gives its capacity minus one.
    virtual double PointLimit() const { return std::numeric_limits<double>::infinity(); }
};

// What outlives a run: the last step and final time read, and the circuit parameters, as far
// as the last run read them before any failure.
struct TMirethalRunState {
    double FStep = 0.0;
    double FTFinal = 0.0;
    TRectifierParams Params;
};

// A run refused because it needs more points than the window can keep.
class EPointLimit : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A run refused because its load resistance has no finite reciprocal (0, -0, or so small that
// 1/RL overflows): the circuit's conductance would be infinite and every step would end at its
// predictor without a word.
class EZeroLoad : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Carries out one run. A text that is no number (EConvertError), a refused step (EInvalidStep,
// with its message in Spanish), a run beyond the point limit (EPointLimit), a load resistance
// without a finite reciprocal (EZeroLoad, in Spanish), EDassl and the
// numeric pack's singular-matrix error end it and are rethrown after the button is enabled
// again; the points appended before a failure stay with the view.
void RunMirethal(IMirethalRunView& view, TMirethalRunState& state);
