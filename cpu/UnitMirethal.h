// Mirethal's main window: the method and wave buttons, the six edits, the "Solver" button, a
// progress bar and the chart of the source voltage, load voltage and source current.
// Exports: TForm1.
#pragma once

#include "MirethalRun.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>

class QChart;
class QChartView;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QValueAxis;

// The controls are children of the window (Qt parent ownership); each carries its name as
// objectName so tests can find it.
class TForm1 : public QWidget, private IMirethalRunView {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // One whole simulation run; its error, if any, is shown in the error box.
    void Button1Click();

  private:
    void CreateControls();
    void CreateChart();
    void SetTabOrder();
    // Fits the axes to the plotted points (the axes do not follow the series by themselves).
    void FitAxes();

    // IMirethalRunView
    std::string EditText(TMirethalEdit edit) const override;
    bool RadioChecked(TMirethalRadio button) const override;
    void SetSolverEnabled(bool enabled) override;
    void SeriesCleared() override;
    void PointAppended(TMirethalSeries series, double t, double value) override;
    void ProgressChanged(long long position) override;
    void PassesEnded() override;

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
    // A run's points, kept here and given to the series in one replace() each when the passes
    // end: appending to a series inside a chart rebuilds its geometry every time.
    std::array<QList<QPointF>, 3> runPoints_;
};
