// Whole runs through the shown main windows of Quenlor and Tavorin (offscreen), beside the same
// runs made by the engine alone with an observer that keeps nothing. The window's extra cost is
// collecting the points and handing them to the chart; Qt Charts' share of it (the replace()
// that computes the series' geometry) and the run followed by the chart's repaint are shown
// separately. Final times: the default 40 ms, and 1 s (about 10,000 points per series).
//
// Bar: at 1 s the window run stays within twice the engine-only run.
#include "CuBlasMtxVec.h"
#include "ErrorBox.h"
#include "MainWindow.h"
#include "Rectifier.h"
#include "RectifierRegulator.h"
#include "RunRecording.h"
#include "SimulationRun.h"
#include "UnitQuenlor.h"
#include "UnitTavorin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

struct TProgram {
    const char* Name;
    std::function<std::unique_ptr<TMainWindow>()> MakeWindow;
    TCircuitFactory MakeCircuit;
    int PlottedSeries;
};

const TProgram Quenlor{"Quenlor", [] { return std::make_unique<UnitQuenlor::TForm1>(); },
                       MakeRecReg, 6};
const TProgram Tavorin{"Tavorin", [] { return std::make_unique<UnitTavorin::TForm1>(); }, MakeRec,
                       3};

// Keeps nothing: the engine-only run.
class TNoOpObserver final : public TRunObserver {
  public:
    void SeriesCleared() override {}
    void PointAppended(int, double, double value) override { benchmark::DoNotOptimize(value); }
    void ProgressChanged(long long percent) override { benchmark::DoNotOptimize(percent); }
};

void WindowRun(benchmark::State& state, const TProgram& program, const char* finalTime,
               bool repaint) {
    QString error;
    SetErrorBoxSink([&error](const QString& text) { error = text; });
    const auto window = program.MakeWindow();
    window->show();
    QApplication::processEvents();
    window->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::fromLatin1(finalTime));
    auto* simulate = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* chartView = window->findChild<QChartView*>(QStringLiteral("Chart1"));
    auto* series2 = chartView->chart()->findChild<QLineSeries*>(QStringLiteral("Series2"));

    for (auto _ : state) {
        simulate->click();
        if (repaint) {
            chartView->repaint();
        } else {
            // The event loop would repaint the chart after the run; without it, the next run's
            // first progress-bar repaint would paint the whole chart too.
            state.PauseTiming();
            window->repaint();
            state.ResumeTiming();
        }
    }
    SetErrorBoxSink({});
    if (!error.isEmpty())
        state.SkipWithError(error.toStdString().c_str());
    state.counters["points_per_series"] = static_cast<double>(series2->count());
}

// Qt Charts' own share of a window run: emptying the six series of the shown chart and
// handing each the points of a run with one replace(), which computes their geometry.
void ChartHandOver(benchmark::State& state, const TProgram& program, const char* finalTime) {
    const auto window = program.MakeWindow();
    window->show();
    QApplication::processEvents();
    window->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::fromLatin1(finalTime));
    window->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); // axes fitted to the run
    auto* chart = window->findChild<QChartView*>(QStringLiteral("Chart1"))->chart();
    std::array<QLineSeries*, TMainWindow::SeriesCount> series{};
    for (int k = 0; k < TMainWindow::SeriesCount; ++k)
        series[static_cast<std::size_t>(k)] =
            chart->findChild<QLineSeries*>(QStringLiteral("Series%1").arg(k + 1));
    TRecordingObserver recorded;
    for (std::size_t k = 0; k < series.size(); ++k)
        recorded.Points[k] = series[k]->points();

    for (auto _ : state) {
        for (QLineSeries* s : series)
            s->clear();
        for (std::size_t k = 0; k < series.size(); ++k)
            series[k]->replace(recorded.Points[k]);
    }
    state.counters["points_per_series"] = static_cast<double>(recorded.Points[1].size());
}

void EngineRun(benchmark::State& state, const TProgram& program, double finalTime) {
    TRunInputs inputs;
    inputs.Step = 1e-4;
    inputs.Freq = 60;
    inputs.RL = 40;
    inputs.CL = 100e-6;
    inputs.Vi = 60;
    inputs.TFinal = finalTime;
    bool stop = false;
    TNoOpObserver observer;
    for (auto _ : state)
        RunSimulation(
            inputs, program.MakeCircuit, program.PlottedSeries,
            [] { return TIntegrationMethod::BE; }, stop, observer);
}

void RegisterAll() {
    const struct {
        const char* Text;
        double Value;
    } finalTimes[] = {{"40e-3", 40e-3}, {"1", 1.0}};
    const auto add = [](const std::string& name, std::function<void(benchmark::State&)> body) {
        benchmark::RegisterBenchmark(name.c_str(), std::move(body))->Unit(benchmark::kMillisecond);
    };
    for (const TProgram* program : {&Quenlor, &Tavorin})
        for (const auto& finalTime : finalTimes) {
            const std::string suffix = std::string(program->Name) + "/tfinal:" + finalTime.Text;
            const double seconds = finalTime.Value;
            const char* text = finalTime.Text;
            add("EngineRun/" + suffix,
                [=](benchmark::State& s) { EngineRun(s, *program, seconds); });
            add("WindowRun/" + suffix,
                [=](benchmark::State& s) { WindowRun(s, *program, text, false); });
            add("ChartHandOver/" + suffix,
                [=](benchmark::State& s) { ChartHandOver(s, *program, text); });
            add("WindowRunAndRepaint/" + suffix,
                [=](benchmark::State& s) { WindowRun(s, *program, text, true); });
        }
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Raduravud"));
    const TDeviceSession deviceSession;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
