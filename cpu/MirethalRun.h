// One Mirethal simulation run as plain C++: reads the window's texts and buttons through an
// interface, integrates the rectifier from the zero state with a fixed step, and reports the
// clearing, every point and the progress back through the same interface.
// Exports: TMirethalEdit, TMirethalRadio, TMirethalSeries, IMirethalRunView, TMirethalRunState,
//          RunMirethal.
#pragma once

#include "RectifierResidual.h"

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
    virtual void SetSolverEnabled(bool enabled) = 0;
    // All three series lose their points (Id, Vi, Vo).
    virtual void SeriesCleared() = 0;
    virtual void PointAppended(TMirethalSeries series, double t, double value) = 0;
    // Called only when the position differs from the one the run set last.
    virtual void ProgressChanged(long long position) = 0;
    // The passes are over, normally or by an exception; called on every path that cleared the
    // series, before the button is enabled again.
    virtual void PassesEnded() = 0;
};

// What outlives a run: the last step and final time read, and the circuit parameters, as far
// as the last run read them before any failure.
struct TMirethalRunState {
    double FStep = 0.0;
    double FTFinal = 0.0;
    TRectifierParams Params;
};

// Carries out one run. A text that is no number (EConvertError), a refused step (EInvalidStep),
// EDassl and the numeric pack's singular-matrix error end it and are rethrown after the button
// is enabled again; the points appended before a failure stay with the view.
void RunMirethal(IMirethalRunView& view, TMirethalRunState& state);
