// The main window shared by Quenlor and Tavorin: layout, chart, and the handlers that read the
// typed values, run the simulation and hand its points to the chart.
#include "MainWindow.h"

#include "AxisFitting.h"
#include "Capacitance.h"
#include "ChartFeed.h"
#include "ChartShadows.h"
#include "ColorLineTool.h"
#include "ErrorBox.h"
#include "FormFont.h"
#include "ProgramIcon.h"
#include "ProgressDisplay.h"
#include "Rounding.h"
#include "RunEventPump.h"
#include "RunInputLock.h"
#include "StrToFloat.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMetaObject>
#include <QPalette>
#include <QPen>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QValueAxis>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

// Colours of the chart's decoration.
const QColor ChartBorderColour(0x29, 0x7A, 0xDF);
const QColor ChartGradientEnd(0xB1, 0xB1, 0xB1);
const QColor PlotAreaGradientEnd(0x92, 0xA7, 0xA9);
const QColor LegendShadowColour(0, 0, 0, 128); // black, half transparent
// Space between the view's edge and the chart panel's; the shadows' offsets to the bottom right.
constexpr int PanelMargin = 9;
const QPointF ChartShadowOffset(10, 10);
const QPointF LegendShadowOffset(3, 3);

// Height of an edit and of a radio button, as the classic controls have them.
constexpr int EditHeight = 21;
constexpr int RadioButtonHeight = 17;

// Receives the points of a run: every point goes to the store (a pass the store refuses ends
// the run as Stop would), and once per pass the event pump may hand pending events to the loop
// and redraw the chart with the points so far.
class TChartPlotter final : public TRunObserver {
  public:
    TChartPlotter(TPlotStore& store, TChartFeed& feed, TRunEventPump& pump, bool& stop,
                  bool& storeFull, QProgressBar& bar)
        : FStore(store), FFeed(feed), FPump(pump), FStop(stop), FStoreFull(storeFull), FBar(bar) {}

    void SeriesCleared() override {
        FStore.Clear();
        FFeed.RunStarted();
        FCleared = true;
    }

    void PointAppended(int series, double time, double value) override {
        if (!FStore.Append(series, time, value)) [[unlikely]] {
            FStoreFull = true;
            FStop = true;
        }
    }

    // Called once per pass: the pump's turn.
    void ProgressChanged(long long percent) override {
        ShowProgress(FBar, percent);
        FPump.Pass();
    }

    // True once the run has cleared the series: from then on the chart shows this run.
    bool Cleared() const { return FCleared; }

  private:
    TPlotStore& FStore;
    TChartFeed& FFeed;
    TRunEventPump& FPump;
    bool& FStop;
    bool& FStoreFull;
    QProgressBar& FBar;
    bool FCleared = false;
};

// Keeps the Simulate button disabled while the click handler runs and enables it again when
// the handler is left, by any path, before an error reaches the error box. Disabling the
// focused button moves the focus on to Edit1 (selecting its text, so the next key would replace
// the step): the focus goes back to the button if it had it.
class TSimulateButtonLock {
  public:
    explicit TSimulateButtonLock(QPushButton& button)
        : FButton(button), FHadFocus(button.window()->focusWidget() == &button) {
        FButton.setEnabled(false);
    }
    ~TSimulateButtonLock() {
        FButton.setEnabled(true);
        if (FHadFocus)
            FButton.setFocus(Qt::OtherFocusReason);
    }
    TSimulateButtonLock(const TSimulateButtonLock&) = delete;
    TSimulateButtonLock& operator=(const TSimulateButtonLock&) = delete;

  private:
    QPushButton& FButton;
    bool FHadFocus;
};

// The classic segmented progress bar. It draws plain rectangles, so the repaint that every
// change of its value causes at once, in the middle of a run, stays cheap (the default style's
// antialiased bar costs about ten times as much). One instance for the application, which
// outlives every window.
QStyle* ProgressBarStyle() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (!style.isNull())
            style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

double EditValue(const QLineEdit& edit) {
    return StrToFloat(edit.text().toStdString());
}

// The bottom axis refuses a maximum below its minimum with this error.
constexpr const char* AxisMaximumError = "Axis Maximum Value must be >= Minimum";

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                 const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, const QString& text, int x, int y,
                   int width) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, width, EditHeight);
    return edit;
}

QRadioButton* AddRadioButton(QWidget* parent, const char* name, const QString& text, int x, int y,
                             int width) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, width, RadioButtonHeight);
    return button;
}

// A raised panel whose background is the window's; its captioned group box only frames the
// radio buttons, which are the panel's own children so that each panel's buttons exclude one
// another independently of the other panel's.
QFrame* AddPanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    return panel;
}

QGroupBox* AddGroupFrame(QWidget* panel, const char* name, const QString& caption,
                         const QRect& geometry) {
    auto* group = new QGroupBox(caption, panel);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(geometry);
    return group;
}

} // namespace

QPoint CentredWindowPosition(QSize screen, QSize client) {
    const auto top = Round((screen.height() - client.height()) / 2.0);
    const auto left = Round((screen.width() - client.width()) / 2.0);
    return {static_cast<int>(left), static_cast<int>(top)};
}

TMainWindow::TMainWindow(TMainWindowConfig config, QWidget* parent)
    : QWidget(parent), FConfig(std::move(config)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(FConfig.Caption);
    setWindowIcon(RectifiedSineIcon(QColor(0x29, 0x7A, 0xDF), TRectification::FullWave));
    setFixedSize(ClientWidth, ClientHeight);

    setFont(FormFont(11));

    // The button-highlight colour as background of the form and of both panels.
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Light));
    setPalette(background);
    setAutoFillBackground(true);

    // The chart is created after the controls so that it ends the focus chain, which starts at
    // Simulate: the window opens with the focus there (Space runs the simulation).
    BuildControls();
    BuildChart();
    SetTabOrder();
    Button1->setFocus();
    ConnectHandlers();
    FormCreate();
}

// The feed goes before the store it reads, both before the chart (a child widget).
TMainWindow::~TMainWindow() {
    FFeed.reset();
    FStore.reset();
}

void TMainWindow::BuildChart() {
    FChart = new QChart();
    FChart->setTitle(QStringLiteral("TChart"));
    // Diagonal gradient over the chart panel, framed by a wide border, with a plain black
    // shadow to the bottom right. The panel leaves room for the shadow inside the view.
    QLinearGradient panelGradient(0, 0, 1, 1);
    panelGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    panelGradient.setColorAt(0, Qt::white);
    panelGradient.setColorAt(1, ChartGradientEnd);
    FChart->setBackgroundBrush(panelGradient);
    FChart->setBackgroundPen(QPen(ChartBorderColour, 7));
    FChart->setBackgroundRoundness(0);
    FChart->layout()->setContentsMargins(PanelMargin, PanelMargin,
                                         PanelMargin + ChartShadowOffset.x(),
                                         PanelMargin + ChartShadowOffset.y());
    AddBackgroundShadow(*FChart, ChartShadowOffset, Qt::black);
    // Back wall: gradient behind the plot.
    QLinearGradient wallGradient(0, 0, 0, 1);
    wallGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    wallGradient.setColorAt(0, Qt::white);
    wallGradient.setColorAt(1, PlotAreaGradientEnd);
    FChart->setPlotAreaBackgroundBrush(wallGradient);
    FChart->setPlotAreaBackgroundVisible(true);
    // Legend on the right, white to yellow from top to bottom.
    QLinearGradient legendGradient(0, 0, 0, 1);
    legendGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    legendGradient.setColorAt(0, Qt::white);
    legendGradient.setColorAt(1, Qt::yellow);
    FChart->legend()->setAlignment(Qt::AlignRight);
    FChart->legend()->setBackgroundVisible(true);
    FChart->legend()->setBrush(legendGradient);
    AddLegendShadow(*FChart, LegendShadowOffset, LegendShadowColour);

    FBottomAxis = new QValueAxis(FChart);
    FBottomAxis->setObjectName(QStringLiteral("BottomAxis"));
    FitValueAxis(*FBottomAxis, FBottomMin, FBottomMax);
    FLeftAxis = new QValueAxis(FChart);
    FLeftAxis->setObjectName(QStringLiteral("LeftAxis"));
    FitValueAxis(*FLeftAxis, 0.0, 1.0);
    FChart->addAxis(FBottomAxis, Qt::AlignBottom);
    FChart->addAxis(FLeftAxis, Qt::AlignLeft);

    for (int i = 0; i < SeriesCount; ++i) {
        auto* series = new QLineSeries(FChart);
        series->setObjectName(QStringLiteral("Series%1").arg(i + 1));
        series->setName(QStringLiteral("x[%1]").arg(i));
        series->setPointsVisible(false);
        FChart->addSeries(series); // the chart's theme gives it the next automatic colour
        series->attachAxis(FBottomAxis);
        series->attachAxis(FLeftAxis);
        FSeries[static_cast<std::size_t>(i)] = series;
    }
    // The theme's palette repeats after five colours: a series whose automatic colour an
    // earlier one already has gets one of these instead, so every unknown stays apart.
    const std::array<QColor, 3> spareColours{QColor(0xD1, 0x2F, 0x8C), QColor(0x2F, 0x2F, 0x2F),
                                             QColor(0x1B, 0x9E, 0x77)};
    std::size_t spare = 0;
    for (std::size_t i = 1; i < FSeries.size(); ++i) {
        const auto sameColour = [&](const QLineSeries* earlier) {
            return earlier->color() == FSeries[i]->color();
        };
        if (std::any_of(FSeries.begin(), FSeries.begin() + static_cast<std::ptrdiff_t>(i),
                        sameColour) &&
            spare < spareColours.size())
            FSeries[i]->setColor(spareColours[spare++]);
    }

    Chart1 = new QChartView(FChart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(0, 0, 1177, 449);

    // A line at value 0 of the left axis that the user may drag; the chart owns it and no run
    // touches it.
    auto* lineTool = new TColorLineTool(*FChart, *FLeftAxis);
    lineTool->setObjectName(QStringLiteral("ChartTool1"));

    // The store holds the plotted unknowns only; the series beyond them stay empty.
    const int stored = std::clamp(FConfig.PlottedSeries, 1, SeriesCount);
    FStore = std::make_unique<TPlotStore>(stored, FConfig.PlotBudgetBytes);
    FFeed = std::make_unique<TChartFeed>(
        *FChart,
        std::vector<QLineSeries*>(FSeries.begin(),
                                  FSeries.begin() + static_cast<std::ptrdiff_t>(stored)),
        *FBottomAxis, *FStore);
    FFeed->SetAxisFitter([this] { FitAxesToStore(); });
}

void TMainWindow::BuildControls() {
    const QFont rowFont = FormFont(19, true);
    const QFont timeFont = FormFont(16, true);

    // Parameter row under the chart.
    // "Vi:=" is as wide as the 40 pixels before its edit even in the narrow face: it starts
    // 4 pixels further left, so that it ends before the edit.
    AddLabel(this, "Label3", QStringLiteral("Vi:="), 20, 464, rowFont);
    Edit6 = AddEdit(this, "Edit6", QStringLiteral("60"), 64, 464, 49);
    AddLabel(this, "Label10", QStringLiteral("volts"), 121, 464, rowFont);
    AddLabel(this, "Label4", QStringLiteral("Frequence:="), 176, 464, rowFont);
    Edit3 = AddEdit(this, "Edit3", QStringLiteral("60"), 304, 464, 41);
    AddLabel(this, "Label7", QStringLiteral("Hz"), 353, 464, rowFont);
    AddLabel(this, "Label5", QStringLiteral("RL:="), 392, 464, rowFont);
    Edit4 = AddEdit(this, "Edit4", QStringLiteral("40"), 440, 464, 41);
    AddLabel(this, "Label8", QStringLiteral("ohms"), 489, 464, rowFont);
    AddLabel(this, "Label6", QStringLiteral("CL:="), 552, 464, rowFont);
    Edit5 = AddEdit(this, "Edit5", QStringLiteral("100"), 600, 464, 49);
    AddLabel(this, "Label9", QStringLiteral("uF"), 657, 464, rowFont);

    // Wave choice.
    QFrame* panel2 = AddPanel(this, "Panel2", QRect(24, 496, 297, 65));
    AddGroupFrame(panel2, "RadioGroup2", QStringLiteral("Circuito"), QRect(0, 0, 297, 65));
    RadioButton4 = AddRadioButton(panel2, "RadioButton4", QStringLiteral("Half Wave"), 24, 28, 113);
    RadioButton5 =
        AddRadioButton(panel2, "RadioButton5", QStringLiteral("Full Wave"), 160, 28, 113);
    RadioButton4->setChecked(true);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(352, 504, 321, 25);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    if (QStyle* barStyle = ProgressBarStyle())
        ProgressBar1->setStyle(barStyle);

    AddLabel(this, "Label11", QStringLiteral("Rectifier start-up transients - Raduravud"),
             FConfig.CreditPosition.x(), FConfig.CreditPosition.y(), font());

    // Method choice.
    const int methodPanelWidth = 169;
    QFrame* panel1 =
        AddPanel(this, "Panel1", QRect(712, 456, methodPanelWidth, FConfig.MethodPanelHeight));
    AddGroupFrame(panel1, "RadioGroup1", FConfig.MethodGroupCaption,
                  QRect(0, FConfig.MethodGroupTop, methodPanelWidth, FConfig.MethodGroupHeight));
    const auto& tops = FConfig.MethodButtonTops;
    RadioButton1 = AddRadioButton(panel1, "RadioButton1", QStringLiteral("BE"), 16, tops[0], 113);
    RadioButton2 = AddRadioButton(panel1, "RadioButton2", QStringLiteral("TR"), 16, tops[1], 113);
    RadioButton3 = AddRadioButton(panel1, "RadioButton3", QStringLiteral("BDF2"), 16, tops[2], 113);
    RadioButton6 =
        AddRadioButton(panel1, "RadioButton6", QStringLiteral("TRBDF2"), 16, tops[3], 113);
    RadioButton1->setChecked(true);

    // Step and final time.
    AddLabel(this, "Label1", QStringLiteral("step:="), 904, 472, timeFont);
    Edit1 = AddEdit(this, "Edit1", QStringLiteral("1e-4"), 976, 472, 65);
    AddLabel(this, "Label2", QStringLiteral("tfinal:="), 904, 528, timeFont);
    Edit2 = AddEdit(this, "Edit2", QStringLiteral("40e-3"), 976, 528, 65);

    Button1 = new QPushButton(QStringLiteral("Simulate"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(1064, 456, 81, 41);
    Button2 = new QPushButton(QStringLiteral("Stop"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(1064, 520, 83, 41);
}

// Tab order: Simulate, step, final time, the parameter edits, the methods, the wave choice,
// the amplitude, Stop, the chart.
void TMainWindow::SetTabOrder() {
    const std::array<QWidget*, 15> tabOrder{Button1,      Edit1,        Edit2,        Edit3,
                                            Edit4,        Edit5,        RadioButton1, RadioButton2,
                                            RadioButton3, RadioButton6, RadioButton4, RadioButton5,
                                            Edit6,        Button2,      Chart1};
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

void TMainWindow::ConnectHandlers() {
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Connected after the default text is in place, so only the user's changes report.
    // Edit2Change raises nothing: an error box while typing would take the keyboard.
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    // A read-only edit still reports Enter: during a run it says nothing.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (!FRunning)
            RunGuarded(this, [this] { Edit2Enter(); });
    });
}

void TMainWindow::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    move(CentredWindowPosition(screen->size(), QSize(ClientWidth, ClientHeight)));
}

bool TMainWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivateOnce();
    return QWidget::event(e);
}

void TMainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormActivateOnce();
}

// The final time is read when the window first becomes active. Qt activates a window again
// after every error box and every return from another program, and a display without a
// window manager may never activate it: so the read happens once, at the first activation or
// the first show, whichever comes first.
void TMainWindow::FormActivateOnce() {
    if (FActivated)
        return;
    FActivated = true;
    RunGuarded(this, [this] { FormActivate(); });
}

void TMainWindow::FormActivate() {
    FTFinal = EditValue(*Edit2);
}

// While the text is typed, each change that converts takes effect at once; a text that does
// not (yet) convert, such as "20e" on the way to "20e-3", changes nothing and says nothing.
// The axis would silently move its minimum down to a maximum below it: such a maximum is left
// out, and the axis keeps its old one; the final time keeps its new value.
void TMainWindow::Edit2Change() {
    if (FRunning)
        return; // the edit is read-only during a run
    try {
        FTFinal = EditValue(*Edit2);
    } catch (const EConvertError&) {
        return;
    }
    if (BottomAxisRefusesFinalTime())
        return;
    // The axis takes the maximum at once; the feed sees the range change and re-aggregates
    // the points shortly after, once for a burst of keystrokes.
    FBottomMax = FTFinal;
    FBottomMaxFixed = true;
    FitValueAxis(*FBottomAxis, FBottomMin, FBottomMax);
}

// Enter in Edit2: the change has already taken effect; what it could not take is reported.
void TMainWindow::Edit2Enter() {
    FTFinal = EditValue(*Edit2);
    if (BottomAxisRefusesFinalTime())
        throw std::runtime_error(AxisMaximumError);
}

bool TMainWindow::BottomAxisRefusesFinalTime() const {
    return FTFinal < FBottomMin;
}

void TMainWindow::Button2Click() {
    FStop = true;
}

void TMainWindow::closeEvent(QCloseEvent* e) {
    if (!FRunning) {
        QWidget::closeEvent(e);
        return;
    }
    // The run is inside the click handler further up the stack: it ends before its next pass,
    // and the window closes once that handler has returned.
    e->ignore();
    FStop = true;
    FClosePending = true;
}

TIntegrationMethod TMainWindow::CheckedMethod() const {
    if (RadioButton1->isChecked())
        return TIntegrationMethod::BE;
    if (RadioButton2->isChecked())
        return TIntegrationMethod::TR;
    if (RadioButton3->isChecked())
        return TIntegrationMethod::BDF2;
    return TIntegrationMethod::TRBDF2;
}

void TMainWindow::Button1Click() {
    if (FRunning)
        return; // a click delivered while a run is in progress
    FClosePending = false;
    FStoreFull = false;
    // A failure is shown once the run's last round of events has been handled: a close request
    // may still come in there, and a window that is closing says nothing about its run.
    std::exception_ptr failure;
    {
        const TSimulateButtonLock lock(*Button1);
        try {
            FStop = false;
            // The run uses the final time that Edit2 shows: a text there that is no number is
            // reported like the other edits' and nothing runs.
            const double finalTime = EditValue(*Edit2);
            TRunInputs inputs;
            inputs.Step = EditValue(*Edit1);
            inputs.Freq = EditValue(*Edit3);
            inputs.RL = EditValue(*Edit4);
            inputs.CL = MicrofaradsToFarads(EditValue(*Edit5));
            inputs.Vi = EditValue(*Edit6);
            inputs.FullWave = RadioButton5->isChecked();
            FTFinal = finalTime;
            inputs.TFinal = FTFinal;
            // A final time the axis refuses is still a valid one: said, then run.
            if (BottomAxisRefusesFinalTime())
                ShowErrorBox(this, QString::fromLatin1(AxisMaximumError));

            RunAndPlot(inputs);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A close request made during the run: no message about the run, the window goes once
    // this handler has returned.
    if (FClosePending) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    if (failure)
        RunGuarded(this, [&failure] { std::rethrow_exception(failure); });
    if (FStoreFull)
        ReportStoreFull();
}

// Marks a run in progress for its duration: the edits read-only, the wave buttons deaf (the
// method buttons stay live: the run reads them in every pass), a busy cursor; everything is
// restored when it ends.
class TMainWindow::TRunSession {
  public:
    explicit TRunSession(TMainWindow& window)
        : FWindow(window), FInputs({window.Edit1, window.Edit2, window.Edit3, window.Edit4,
                                    window.Edit5, window.Edit6},
                                   {window.RadioButton4, window.RadioButton5}) {
        FWindow.FRunning = true;
    }
    ~TRunSession() { FWindow.FRunning = false; }
    TRunSession(const TRunSession&) = delete;
    TRunSession& operator=(const TRunSession&) = delete;

  private:
    TMainWindow& FWindow;
    TRunInputLock FInputs;
};

void TMainWindow::RunAndPlot(const TRunInputs& inputs) {
    TRunEventPump pump(FFeed.get());
    TChartPlotter plotter(*FStore, *FFeed, pump, FStop, FStoreFull, *ProgressBar1);
    std::exception_ptr failure;
    {
        const TRunSession session(*this);
        try {
            RunSimulation(
                inputs, FConfig.MakeCircuit, FConfig.PlottedSeries,
                [this] { return CheckedMethod(); }, FStop, plotter);
        } catch (...) {
            failure = std::current_exception();
        }
        // Once the run has cleared the series, the chart shows what it got, also when the run
        // failed part-way; before that the chart keeps the previous run. A window about to
        // close shows nothing more.
        if (plotter.Cleared() && !FClosePending)
            FFeed->Refresh();
        // The events still pending from the run are handled once more while the run is still
        // marked and Simulate still disabled, so no click made during the run reaches it
        // afterwards. This happens here, after the run however it ended, and not in a
        // destructor: one may run while an exception unwinds the stack, where an exception from
        // an event handler would end the program.
        pump.Flush();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TMainWindow::ReportStoreFull() {
    const double lastTime = FStore->PassCount() > 0 ? FStore->Time(FStore->PassCount() - 1) : 0.0;
    const double mebibytes = static_cast<double>(FStore->BudgetBytes()) / (1024.0 * 1024.0);
    ShowErrorBox(this, QStringLiteral("The run was stopped at t = %1 s: the chart keeps at most "
                                      "%2 points per series (%3 MiB).")
                           .arg(QString::number(lastTime, 'g', 6))
                           .arg(FStore->MaxPasses())
                           .arg(QString::number(mebibytes, 'g', 4)));
}

// Qt Charts axes do not follow the data: both are set to the range of the stored points,
// except the bottom maximum once Edit2Change has set it. FitValueAxis draws a range without
// width, or too narrow to draw, a little wider.
void TMainWindow::FitAxesToStore() {
    const TValueRange time = FStore->TimeRange();
    if (!time.Empty()) {
        FBottomMin = time.Low;
        const double high = FBottomMaxFixed ? FBottomMax : time.High;
        FitValueAxis(*FBottomAxis, std::min(FBottomMin, high), high);
    }
    TValueRange values;
    for (int s = 0; s < FStore->SeriesCount(); ++s) {
        const TValueRange range = FStore->ValueRange(s);
        values.Include(range.Low);
        values.Include(range.High);
    }
    if (!values.Empty())
        FitValueAxis(*FLeftAxis, values.Low, values.High);
}
