// Mirethal's main window: the method and wave buttons, the six edits, the "Solver" button, a
// progress bar and the chart of the source voltage, load voltage and source current.
// Exports: TForm1.
#pragma once

#include "MirethalRun.h"
#include "PlotStore.h"

#include <QWidget>

#include <cstddef>
#include <memory>

class QChart;
class QChartView;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QValueAxis;
class TChartFeed;
class TRunEventPump;

// The controls are children of the window (Qt parent ownership); each carries its name as
// objectName so tests can find it.
//
// A run hands pending window events to Qt at a bounded rate, so the chart shows it as it goes
// and the window can be closed: a close request during a run stops it and closes the window
// once the run has returned. Meanwhile the edits are read-only, the wave buttons take no input
// and the button stays disabled; the method buttons stay live (the run reads them every pass).
class TForm1 : public QWidget, private IMirethalRunView {
    Q_OBJECT

  public:
    // pointBudgetBytes bounds the memory kept for a run's points; a run that needs more is
    // refused before it starts (tests pass a small budget).
    explicit TForm1(QWidget* parent = nullptr,
                    std::size_t pointBudgetBytes = TPlotStore::DefaultBudgetBytes);
    ~TForm1() override;

    // One whole simulation run; its error, if any, is shown in the error box. Does nothing
    // while a run is in progress.
    void Button1Click();

    // Every point of the last run: series 0 Vi, 1 Vo, 2 Id.
    const TPlotStore& PointStore() const { return store_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void CreateChart();
    void SetTabOrder();
    // Fits the axes to the stored points (the axes do not follow the series by themselves).
    void FitAxes();

    // IMirethalRunView
    std::string EditText(TMirethalEdit edit) const override;
    bool RadioChecked(TMirethalRadio button) const override;
    void SetSolverEnabled(bool enabled) override;
    void SeriesCleared() override;
    void PointAppended(TMirethalSeries series, double t, double value) override;
    void ProgressChanged(long long position) override;
    void PassesEnded() override;
    bool StopRequested() const override;
    double PointLimit() const override;

    QPushButton* Button1 = nullptr;
    QChartView* Chart1 = nullptr;
    QChart* chart_ = nullptr;
    QLineSeries* Vi = nullptr;
    QLineSeries* Vo = nullptr;
    QLineSeries* Id = nullptr;
    QValueAxis* bottomAxis_ = nullptr;
    QValueAxis* leftAxis_ = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QFrame* Panel2 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;

    // Step, final time and circuit parameters of the last run.
    TMirethalRunState runState_;
    // A run's points; the chart gets only what can be seen of them, through the feed.
    TPlotStore store_;
    // Times of the passes with at least one finite value: the time axis spans these.
    TValueRange finiteTimes_;
    std::unique_ptr<TChartFeed> feed_;
    // Exists while a run is in progress.
    std::unique_ptr<TRunEventPump> pump_;
    bool running_ = false;
    // Set by a close request during a run: the run stops and the window closes afterwards.
    bool closePending_ = false;
    // Read-only state of the edits before the run, restored after it.
};
