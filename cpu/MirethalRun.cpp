// One Mirethal simulation run as plain C++.
#include "MirethalRun.h"

#include "Capacitance.h"
#include "Dassl.h"
#include "Rounding.h"
#include "StepCheck.h"
#include "StrToFloat.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr std::size_t UnknownCount = 4;

// The passes from t = 0 to the final time, after the series were cleared. rlText is Edit4's
// text, read before the clearing; it is converted here, in the order of the circuit's edits.
void RunPasses(IMirethalRunView& view, TMirethalRunState& state, const std::string& rlText) {
    TRectifierParams& params = state.Params;
    // Every run starts from the zero state, which stands for the point one step before t = 0.
    TVec Y(UnknownCount);
    TVec YP(UnknownCount);
    TVec YPrev(UnknownCount);
    TVec Res(2 * UnknownCount);
    double t = 0.0;

    params.Freq = StrToFloat(view.EditText(TMirethalEdit::Edit3));
    params.RL = StrToFloat(rlText);
    params.CL = StrToFloat(view.EditText(TMirethalEdit::Edit5));
    params.Vm = StrToFloat(view.EditText(TMirethalEdit::Edit6));
    params.FullWave = view.RadioChecked(TMirethalRadio::RadioButton5);
    params.CL = MicrofaradsToFarads(params.CL);

    const TRectifierParams circuit = params;
    const TResidualProc residual = [&circuit](const TVec& y, const TVec& yp, TVec& r, double time) {
        RectifierResidual(circuit, y, yp, r, time);
    };

    const double step = state.FStep;
    const double tFinal = state.FTFinal;
    std::size_t viPoints = 0;
    std::optional<long long> progress;
    while (t < tFinal && !view.StopRequested()) {
        // The last point lands exactly on the final time; the step passed stays the typed one.
        if (!(static_cast<long double>(t) <=
              static_cast<long double>(tFinal) - static_cast<long double>(step)))
            t = tFinal;

        // The first two points are always backward Euler steps; the trapezoidal and Gear
        // formulas need a start point and its predecessor from the run itself.
        if (viPoints <= 1 || view.RadioChecked(TMirethalRadio::RadioButton1))
            EulerStep(Y, YP, residual, t, step, Res);
        else if (view.RadioChecked(TMirethalRadio::RadioButton2))
            TrapezoidStep(Y, YPrev, YP, t, residual, step, Res);
        else
            GearStep(Y, YPrev, YP, t, residual, step, Res);

        const long long position = Round(t / tFinal * 100.0);
        if (progress != position) {
            progress = position;
            view.ProgressChanged(position);
        }

        view.PointAppended(TMirethalSeries::Vi, t, Res[0]);
        ++viPoints;
        view.PointAppended(TMirethalSeries::Vo, t, Res[1]);
        view.PointAppended(TMirethalSeries::Id, t, Res[2]);

        t = t + step;
        YPrev = Y;
        Y.CopyRange(Res, 0, 0, UnknownCount);
        YP.CopyRange(Res, UnknownCount, 0, UnknownCount);
    }
}

// A point count as a whole number without exponent, e.g. "8388608".
std::string WholeNumber(double count) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::floor(count));
    return text;
}

// Refuses a load resistance whose reciprocal is not finite: the load's conductance enters every
// residual, so each step would end on a NaN norm and return its predictor, the zero state. A
// text that is no number is left to its conversion, in its turn after the clearing.
void CheckLoadResistance(const std::string& rlText) {
    double rl = 0.0;
    try {
        rl = StrToFloat(rlText);
    } catch (const EConvertError&) {
        return;
    }
    if (!std::isfinite(1.0 / rl))
        throw EZeroLoad("La resistencia de carga no debe ser cero (RL = " +
                        std::string(TrimBlanks(rlText)) + " ohms: 1/RL no es finito).");
}

} // namespace

void RunMirethal(IMirethalRunView& view, TMirethalRunState& state) {
    // The button comes back on every path, however the run ends.
    struct TSolverReenabler {
        IMirethalRunView& view;
        ~TSolverReenabler() { view.SetSolverEnabled(true); }
    };
    view.SetSolverEnabled(false);
    const TSolverReenabler reenabler{view};

    state.FTFinal = StrToFloat(view.EditText(TMirethalEdit::Edit2));
    state.FStep = StrToFloat(view.EditText(TMirethalEdit::Edit1));
    // A step that could never bring the time to the final time is refused before the chart
    // changes, in the window's language.
    try {
        CheckStep(state.FStep, state.FTFinal);
    } catch (const EInvalidStep&) {
        throw EInvalidStep("El paso debe ser mayor que cero y bastante grande para llevar el "
                           "tiempo hasta el tiempo final.");
    }
    // A fixed step makes one point per step, so a run that would outgrow what the window can
    // keep is refused before the chart changes too. A final time of zero or below makes no
    // point and is never refused.
    const double points = std::ceil(state.FTFinal / state.FStep);
    const double limit = view.PointLimit();
    if (points > limit)
        throw EPointLimit("La simulación necesita " + WholeNumber(points) +
                          " puntos y el límite es " + WholeNumber(limit) + " puntos.");
    // So is a load resistance without a finite reciprocal. Its text is read once, here, and
    // converted in its turn among the circuit's edits.
    const std::string rlText = view.EditText(TMirethalEdit::Edit4);
    CheckLoadResistance(rlText);
    view.SeriesCleared();
    try {
        RunPasses(view, state, rlText);
    } catch (...) {
        view.PassesEnded();
        throw;
    }
    view.PassesEnded();
}
