// Whole runs through the shown main windows of Quenlor, Tavorin and Mirethal, beside the same
// runs made by the run API alone with an observer that keeps nothing; the repaint of the chart
// after a change of the final time; and each program's peak memory after a long run, measured
// in a fresh process.
//
// Meant to run on the xcb platform under Xvfb, as a user's display would draw:
//   Xvfb :99 -screen 0 1920x1080x24 &  DISPLAY=:99 QT_QPA_PLATFORM=xcb build/bin/window_bench
// (without a platform chosen it falls back to offscreen).
//
// Bars, for a run of 30 s simulated at the default step: the run through the shown window
// within 1.3 x the run alone + 0.3 s; peak memory after it at most 100 MB; after it, a change
// of the final time shows the repainted chart within 100 ms (Quenlor and Tavorin; Mirethal's
// chart does not follow the final time's edit).
#include "CuBlasMtxVec.h"
#include "DefaultRunInputs.h"
#include "ErrorBox.h"
#include "MainWindow.h"
#include "MirethalBenchRuns.h"
#include "Rectifier.h"
#include "RectifierRegulator.h"
#include "SimulationRun.h"
#include "UnitQuenlor.h"
#include "UnitTavorin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

struct TProgram {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> MakeWindow;
    // The same run through the run API alone, with the window's default inputs.
    std::function<void(double finalTime)> RunAlone;
};

// Keeps nothing: the engine-only run.
class TNoOpObserver final : public TRunObserver {
  public:
    void SeriesCleared() override {}
    void PointAppended(int, double, double value) override { benchmark::DoNotOptimize(value); }
    void ProgressChanged(long long percent) override { benchmark::DoNotOptimize(percent); }
};

void RunEngineAlone(const TCircuitFactory& makeCircuit, int plottedSeries, double finalTime) {
    const TRunInputs inputs = DefaultRunInputs(finalTime);
    bool stop = false;
    TNoOpObserver observer;
    RunSimulation(
        inputs, makeCircuit, plottedSeries, [] { return TIntegrationMethod::BE; }, stop, observer);
}

const TProgram Programs[] = {
    {"Quenlor", [] { return std::make_unique<UnitQuenlor::TForm1>(); },
     [](double t) { RunEngineAlone(MakeRecReg, 6, t); }},
    {"Tavorin", [] { return std::make_unique<UnitTavorin::TForm1>(); },
     [](double t) { RunEngineAlone(MakeRec, 3, t); }},
    {"Mirethal", MakeMirethalWindow, RunMirethalAlone},
};

// A shown window of one program, with the controls a run needs.
struct TShownWindow {
    explicit TShownWindow(const TProgram& program) : Window(program.MakeWindow()) {
        Window->show();
        QApplication::processEvents();
        Edit2 = Window->findChild<QLineEdit*>(QStringLiteral("Edit2"));
        Simulate = Window->findChild<QPushButton*>(QStringLiteral("Button1"));
        ChartView = Window->findChild<QChartView*>(QStringLiteral("Chart1"));
    }

    // One run from the button, then the event loop until the result is on the screen.
    void Run() {
        Simulate->click();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> Window;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Simulate = nullptr;
    QChartView* ChartView = nullptr;
};

// Collects the texts of error boxes instead of showing them, for the life of the object.
class TErrorCollector {
  public:
    TErrorCollector() {
        SetErrorBoxSink([this](const QString& text) { Error = text; });
    }
    ~TErrorCollector() { SetErrorBoxSink({}); }
    TErrorCollector(const TErrorCollector&) = delete;
    TErrorCollector& operator=(const TErrorCollector&) = delete;
    QString Error;
};

void RunAlone(benchmark::State& state, const TProgram& program, double finalTime) {
    for (auto _ : state)
        program.RunAlone(finalTime);
}

void WindowRun(benchmark::State& state, const TProgram& program, const char* finalTime) {
    TErrorCollector errors;
    TShownWindow shown(program);
    shown.Edit2->setText(QString::fromLatin1(finalTime));
    QApplication::processEvents();
    for (auto _ : state)
        shown.Run();
    if (!errors.Error.isEmpty())
        state.SkipWithError(errors.Error.toStdString().c_str());
}

// Counts the paints of the chart's viewport.
class TPaintCounter final : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
    int Paints = 0;
};

// After a long run, the final time typed anew: the time until the chart has been repainted with
// the points for the new time range (the series' points replaced, then a paint).
void Edit2Repaint(benchmark::State& state, const TProgram& program, const char* finalTime) {
    TErrorCollector errors;
    TShownWindow shown(program);
    shown.Edit2->setText(QString::fromLatin1(finalTime));
    shown.Run();
    TPaintCounter counter;
    shown.ChartView->viewport()->installEventFilter(&counter);
    // The chart's first series: every program plots it (Tavorin leaves its last three empty).
    auto* series = qobject_cast<QLineSeries*>(shown.ChartView->chart()->series().constFirst());
    // The paint count when the points were replaced: the repaint may follow within the same
    // round of event processing.
    int paintsAtReplace = -1;
    QObject::connect(series, &QXYSeries::pointsReplaced, [&] { paintsAtReplace = counter.Paints; });
    const QString texts[] = {QString::fromLatin1(finalTime) + QStringLiteral("0"),
                             QString::fromLatin1(finalTime)};
    int next = 0;
    for (auto _ : state) {
        paintsAtReplace = -1;
        // Typed as a user types: the text changes, then the event loop runs until the
        // repainted chart is on the screen.
        shown.Edit2->setText(texts[next]);
        next = 1 - next;
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 2000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (paintsAtReplace >= 0 && counter.Paints > paintsAtReplace)
                break;
        }
        if (limit.elapsed() >= 2000) {
            state.SkipWithError("the chart was not repainted within 2 s");
            break;
        }
    }
    shown.ChartView->viewport()->removeEventFilter(&counter);
    if (!errors.Error.isEmpty())
        state.SkipWithError(errors.Error.toStdString().c_str());
}

// The peak resident memory of this process in MB, as the kernel reports it.
double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

constexpr const char* PeakOption = "--peak-memory-run=";

// In a fresh process (this program started again with PeakOption): the program's window shown,
// one run, the result painted; prints the peak resident memory.
int PeakMemoryRun(const std::string& programName, const std::string& finalTime) {
    for (const TProgram& program : Programs)
        if (programName == program.Name) {
            TErrorCollector errors;
            TShownWindow shown(program);
            shown.Edit2->setText(QString::fromStdString(finalTime));
            shown.Run();
            if (!errors.Error.isEmpty()) {
                std::fprintf(stderr, "%s\n", errors.Error.toStdString().c_str());
                return 1;
            }
            std::printf("%.1f\n", PeakResidentMegabytes());
            return 0;
        }
    return 2;
}

void PeakMemory(benchmark::State& state, const TProgram& program, const char* finalTime) {
    double megabytes = -1.0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(PeakOption) + QString::fromLatin1(program.Name) +
                     QStringLiteral(":") + QString::fromLatin1(finalTime)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        megabytes = child.readAllStandardOutput().trimmed().toDouble();
    }
    state.counters["peak_MB"] = megabytes;
}

void RegisterAll() {
    const struct {
        const char* Text;
        double Value;
    } finalTimes[] = {{"40e-3", 40e-3}, {"1", 1.0}, {"30", 30.0}};
    const auto add = [](const std::string& name, std::function<void(benchmark::State&)> body) {
        return benchmark::RegisterBenchmark(name.c_str(), std::move(body))
            ->Unit(benchmark::kMillisecond);
    };
    for (const TProgram& program : Programs) {
        const TProgram* p = &program;
        for (const auto& finalTime : finalTimes) {
            const std::string suffix = std::string(p->Name) + "/tfinal:" + finalTime.Text;
            const double seconds = finalTime.Value;
            const char* text = finalTime.Text;
            add("RunAlone/" + suffix, [=](benchmark::State& s) { RunAlone(s, *p, seconds); });
            add("WindowRun/" + suffix, [=](benchmark::State& s) { WindowRun(s, *p, text); });
        }
        // Mirethal's chart does not follow Edit2 (only a run reads it): nothing to repaint.
        if (std::string(p->Name) != "Mirethal")
            add("Edit2Repaint/" + std::string(p->Name) + "/tfinal:30",
                [=](benchmark::State& s) { Edit2Repaint(s, *p, "30"); });
        add("PeakMemory/" + std::string(p->Name) + "/tfinal:30", [=](benchmark::State& s) {
            PeakMemory(s, *p, "30");
        })->Iterations(1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Raduravud"));
    const TDeviceSession deviceSession;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(PeakOption, 0) == 0) {
            const std::string request = arg.substr(std::string(PeakOption).size());
            const auto colon = request.find(':');
            return PeakMemoryRun(request.substr(0, colon), request.substr(colon + 1));
        }
    }
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
