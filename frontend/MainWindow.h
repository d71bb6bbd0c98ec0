// The main window that Quenlor and Tavorin share: the parameter edits, the method and wave
// choices, Simulate and Stop, the progress bar and the chart, with their handlers.
// Exports: TMainWindowConfig (what differs between the two programs), TMainWindow,
// CentredWindowPosition.
#pragma once

#include "PlotStore.h"
#include "SimulationRun.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>

class QChart;
class QCloseEvent;
class QChartView;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QValueAxis;
class TChartFeed;

// Everything in which one program's window differs from the other's.
struct TMainWindowConfig {
    QString Caption;
    QString MethodGroupCaption;  // RadioGroup1
    int MethodPanelHeight = 121; // Panel1
    int MethodGroupTop = 0;      // RadioGroup1 inside Panel1
    int MethodGroupHeight = 113;
    std::array<int, 4> MethodButtonTops{16, 40, 64, 88}; // BE, TR, BDF2, TRBDF2 in Panel1
    QPoint CreditPosition{448, 544};                     // Label11
    TCircuitFactory MakeCircuit;
    int PlottedSeries = 6; // the first unknowns plotted, one series each
    // Memory for a run's points; a run that fills it ends as Stop ends it, and says so.
    std::size_t PlotBudgetBytes = TPlotStore::DefaultBudgetBytes;
};

// Where a window of the given client size is placed on a screen of the given size: Top is
// half of the height difference, then Left half of the width difference, each rounded to the
// nearest integer with halves to even. Returned as (Left, Top).
QPoint CentredWindowPosition(QSize screen, QSize client);

// The main window. Every control carries its name as objectName ("Button1", "Edit2",
// "Series3", ...), so tests and tools find them by name.
class TMainWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int ClientWidth = 1178;
    static constexpr int ClientHeight = 578;
    static constexpr int SeriesCount = 6;

    explicit TMainWindow(TMainWindowConfig config, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // Places the window in the middle of the primary screen (run once by the constructor).
    void FormCreate();
    // Reads the final time from Edit2; done once, at the first activation or show.
    void FormActivate();
    // Edit2's text changed: a text that converts becomes the final time and, unless it lies
    // below the bottom axis minimum, the axis maximum. Raises nothing, so typing is never
    // interrupted.
    void Edit2Change();
    // Enter in Edit2: raises the errors that Edit2Change keeps quiet about: a text that is no
    // number, a final time below the bottom axis minimum.
    void Edit2Enter();
    // Simulate: reads the typed values, the final time included, and runs the simulation,
    // plotting it on the chart.
    void Button1Click();
    // Stop: sets the stop request that the run tests before every pass.
    void Button2Click();

    // The final time the next run will use.
    double FinalTime() const { return FTFinal; }
    bool StopRequested() const { return FStop; }
    // True while a run is in progress (its passes hand pending events to the event loop).
    bool Running() const { return FRunning; }
    // Every point of the last run (the chart's series hold only what can be seen of them).
    const TPlotStore& PlotStore() const { return *FStore; }

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A close request during a run stops it; the window closes once the run has ended.
    void closeEvent(QCloseEvent* e) override;

  private:
    class TRunSession;

    void BuildControls();
    void BuildChart();
    void SetTabOrder();
    void ConnectHandlers();
    void FormActivateOnce();
    bool BottomAxisRefusesFinalTime() const;
    TIntegrationMethod CheckedMethod() const;
    void RunAndPlot(const TRunInputs& inputs);
    void FitAxesToStore();
    void ReportStoreFull();

    TMainWindowConfig FConfig;

    bool FStop = false;
    double FTFinal = 0.0;
    bool FActivated = false;
    // Once Edit2Change has set the bottom axis maximum, runs no longer fit it to the data:
    // FBottomMax is the maximum as typed, FBottomMin the minimum the window set (the axis
    // itself may draw a wider range when these are too close together).
    bool FBottomMaxFixed = false;
    double FBottomMin = 0.0;
    double FBottomMax = 1.0;
    // Run state: a run in progress; a close request waiting for it to end; the store refused a
    // pass.
    bool FRunning = false;
    bool FClosePending = false;
    bool FStoreFull = false;

    QChartView* Chart1 = nullptr;
    QChart* FChart = nullptr; // owned by Chart1
    QValueAxis* FBottomAxis = nullptr;
    QValueAxis* FLeftAxis = nullptr;
    std::array<QLineSeries*, SeriesCount> FSeries{};
    // Every point of the last run, and what hands the visible part of them to the series
    // (declared after the store, so it goes first).
    std::unique_ptr<TPlotStore> FStore;
    std::unique_ptr<TChartFeed> FFeed;

    QLineEdit* Edit1 = nullptr;           // step
    QLineEdit* Edit2 = nullptr;           // final time
    QLineEdit* Edit3 = nullptr;           // frequency
    QLineEdit* Edit4 = nullptr;           // load resistance
    QLineEdit* Edit5 = nullptr;           // load capacitance in microfarads
    QLineEdit* Edit6 = nullptr;           // amplitude
    QRadioButton* RadioButton1 = nullptr; // BE
    QRadioButton* RadioButton2 = nullptr; // TR
    QRadioButton* RadioButton3 = nullptr; // BDF2
    QRadioButton* RadioButton4 = nullptr; // Half Wave
    QRadioButton* RadioButton5 = nullptr; // Full Wave
    QRadioButton* RadioButton6 = nullptr; // TRBDF2
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
