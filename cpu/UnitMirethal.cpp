// Mirethal's main window.
#include "UnitMirethal.h"

#include "AxisFitting.h"
#include "ChartFeed.h"
#include "ErrorBox.h"
#include "FormFont.h"
#include "ProgramIcon.h"
#include "ProgressDisplay.h"
#include "RunEventPump.h"
#include "RunInputLock.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>

#include <cmath>
#include <exception>
#include <vector>

namespace {

constexpr int ClientWidth = 713;
constexpr int ClientHeight = 376;
constexpr int DesignLeft = 246;
constexpr int DesignTop = 110;

template <typename TWidget>
TWidget* Create(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* widget = new TWidget(text, parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLineSeries* CreateSeries(QChart* chart, const char* name, const QColor& color) {
    auto* series = new QLineSeries(chart);
    series->setObjectName(QLatin1String(name));
    series->setName(QLatin1String(name));
    series->setColor(color);
    series->setPointsVisible(false);
    series->setPointLabelsVisible(false);
    chart->addSeries(series);
    return series;
}

// The chart is small: at most this many tick intervals per axis leave its labels room to be
// drawn whole (more are elided to "...").
constexpr int MaxTickIntervals = 6;

// Sets the axis to the smallest and largest finite value; a single value gets a span around
// it so that the axis stays usable, and no value at all gives the opening scale, 0 to 1.
void FitToValues(QValueAxis& axis, const TValueRange& range) {
    if (range.Empty()) {
        FitValueAxis(axis, 0.0, 1.0, MaxTickIntervals);
        return;
    }
    double low = range.Low;
    double high = range.High;
    if (low == high) {
        const double pad = low != 0.0 ? std::fabs(low) * 0.1 : 1.0;
        low -= pad;
        high += pad;
    }
    FitValueAxis(axis, low, high, MaxTickIntervals);
}

} // namespace

TForm1::TForm1(QWidget* parent, std::size_t pointBudgetBytes)
    : QWidget(parent), store_(3, pointBudgetBytes) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavorin"));
    setFont(FormFont(11));
    setWindowIcon(RectifiedSineIcon(QColor(0x20, 0x80, 0x20), TRectification::HalfWave));
    setFixedSize(ClientWidth, ClientHeight);
    move(DesignLeft, DesignTop);
    CreateChart();
    feed_ = std::make_unique<TChartFeed>(*chart_, std::vector<QLineSeries*>{Vi, Vo, Id},
                                         *bottomAxis_, store_);
    feed_->SetAxisFitter([this] { FitAxes(); });
    FitAxes();
    CreateControls();
    SetTabOrder();
    // The first control in the tab order has the focus when the window opens.
    Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::CreateChart() {
    chart_ = new QChart();
    chart_->setObjectName(QStringLiteral("Chart1Chart"));
    // The title line followed by an empty line (the title is rich text: a plain "\n" would
    // collapse).
    chart_->setTitle(QStringLiteral("Vi,Vo,Id<br>"));
    // Background gradient from silver to money green, top to bottom.
    QLinearGradient gradient(0.0, 0.0, 0.0, 1.0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, QColor(0xC0, 0xC0, 0xC0));
    gradient.setColorAt(1.0, QColor(0xC0, 0xDC, 0xC0));
    chart_->setBackgroundBrush(gradient);
    chart_->setBackgroundVisible(true);
    chart_->setBackgroundRoundness(0);
    // A white back wall whose brush is clear: only its frame is drawn.
    chart_->setPlotAreaBackgroundBrush(QBrush(Qt::white, Qt::NoBrush));
    chart_->setPlotAreaBackgroundPen(QPen(Qt::black));
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->legend()->setAlignment(Qt::AlignRight);

    Vi = CreateSeries(chart_, "Vi", QColor(0xFF, 0x00, 0x00));
    Vo = CreateSeries(chart_, "Vo", QColor(0x00, 0x80, 0x00));
    Id = CreateSeries(chart_, "Id", QColor(0xFF, 0xFF, 0x00));

    bottomAxis_ = new QValueAxis(chart_);
    bottomAxis_->setObjectName(QStringLiteral("BottomAxis"));
    leftAxis_ = new QValueAxis(chart_);
    leftAxis_->setObjectName(QStringLiteral("LeftAxis"));
    chart_->addAxis(bottomAxis_, Qt::AlignBottom);
    chart_->addAxis(leftAxis_, Qt::AlignLeft);
    for (QLineSeries* series : {Vi, Vo, Id}) {
        series->attachAxis(bottomAxis_);
        series->attachAxis(leftAxis_);
    }

    // The view takes ownership of the chart.
    Chart1 = new QChartView(chart_, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(0, 0, 474, 248);
    // The chart takes no part in the tab order.
    Chart1->setFocusPolicy(Qt::NoFocus);
    Chart1->viewport()->setFocusPolicy(Qt::NoFocus);
    Chart1->setRenderHint(QPainter::Antialiasing, false);
}

void TForm1::CreateControls() {
    const QFont timeLabelFont = FormFont(16, true);
    const QFont parameterLabelFont = FormFont(19, true);

    // Method group, top right. The buttons are siblings under the panel, so they exclude each
    // other; the group box is only the frame drawn behind them.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(480, 4, 228, 116);
    RadioGroup1 = Create<QGroupBox>(Panel1, "RadioGroup1", QStringLiteral("Metodo de Integracion"),
                                    QRect(0, 0, 228, 116));
    RadioButton1 = Create<QRadioButton>(Panel1, "RadioButton1", QStringLiteral("Euler"),
                                        QRect(16, 24, 150, 24));
    RadioButton2 = Create<QRadioButton>(Panel1, "RadioButton2", QStringLiteral("Trapecio"),
                                        QRect(16, 52, 150, 24));
    RadioButton3 = Create<QRadioButton>(Panel1, "RadioButton3", QStringLiteral("Gear"),
                                        QRect(16, 80, 150, 24));
    RadioButton3->setChecked(true);

    // Step and final time, under the method group, and the button under them.
    Label1 = Create<QLabel>(this, "Label1", QStringLiteral("step:="), QRect(480, 128, 74, 24));
    Label1->setFont(timeLabelFont);
    Edit1 = Create<QLineEdit>(this, "Edit1", QStringLiteral("1e-4"), QRect(556, 128, 150, 24));
    Label2 = Create<QLabel>(this, "Label2", QStringLiteral("tfinal:="), QRect(480, 160, 74, 24));
    Label2->setFont(timeLabelFont);
    Edit2 = Create<QLineEdit>(this, "Edit2", QStringLiteral("40e-3"), QRect(556, 160, 150, 24));
    Button1 =
        Create<QPushButton>(this, "Button1", QStringLiteral("Solver"), QRect(556, 194, 150, 40));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // Circuit parameters in one row under the chart.
    struct TParameterGroup {
        QLabel*& label;
        const char* labelName;
        const char* labelText;
        int labelX;
        int labelWidth;
        QLineEdit*& edit;
        const char* editName;
        const char* editText;
        int editWidth;
        QLabel*& unit;
        const char* unitName;
        const char* unitText;
        int unitWidth;
    };
    const TParameterGroup groups[] = {
        {Label3, "Label3", "Vi:=", 4, 40, Edit6, "Edit6", "12", 50, Label10, "Label10", "volts",
         54},
        {Label4, "Label4", "Frecuencia:=", 156, 128, Edit3, "Edit3", "60", 50, Label7, "Label7",
         "Hz", 30},
        {Label5, "Label5", "RL:=", 372, 46, Edit4, "Edit4", "4", 50, Label8, "Label8", "ohms", 58},
        {Label6, "Label6", "CL:=", 536, 46, Edit5, "Edit5", "1000", 60, Label9, "Label9", "uF", 30},
    };
    constexpr int rowY = 256;
    constexpr int rowHeight = 26;
    for (const TParameterGroup& g : groups) {
        int x = g.labelX;
        g.label = Create<QLabel>(this, g.labelName, QLatin1String(g.labelText),
                                 QRect(x, rowY, g.labelWidth, rowHeight));
        g.label->setFont(parameterLabelFont);
        x += g.labelWidth + 2;
        g.edit = Create<QLineEdit>(this, g.editName, QLatin1String(g.editText),
                                   QRect(x, rowY, g.editWidth, rowHeight));
        x += g.editWidth + 4;
        g.unit = Create<QLabel>(this, g.unitName, QLatin1String(g.unitText),
                                QRect(x, rowY, g.unitWidth, rowHeight));
        g.unit->setFont(parameterLabelFont);
    }

    // Wave group, bottom left; its two buttons side by side.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(4, 292, 300, 76);
    RadioGroup2 =
        Create<QGroupBox>(Panel2, "RadioGroup2", QStringLiteral("Circuito"), QRect(0, 0, 300, 76));
    RadioButton4 = Create<QRadioButton>(Panel2, "RadioButton4", QStringLiteral("Media Onda"),
                                        QRect(12, 32, 130, 24));
    RadioButton4->setChecked(true);
    RadioButton5 = Create<QRadioButton>(Panel2, "RadioButton5", QStringLiteral("Onda Completa"),
                                        QRect(150, 32, 140, 24));

    // Progress, bottom right, and the credit under it.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(400, 304, 305, 22);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Label11 = Create<QLabel>(this, "Label11", QStringLiteral("Diseño: Raduravud"),
                             QRect(400, 334, 305, 20));
}

void TForm1::SetTabOrder() {
    QWidget* const order[] = {Button1,      Edit1,        Edit2,        Edit3,
                              Edit4,        Edit5,        RadioButton1, RadioButton2,
                              RadioButton3, RadioButton4, RadioButton5, Edit6};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TForm1::Button1Click() {
    // The button is disabled during a run; this also refuses a call from inside the run's own
    // event processing.
    if (running_)
        return;
    // Disabling the focused button hands the focus on to Edit1 with its text selected, where
    // the next key would replace the step: the button takes it back after the run. The
    // window's focus widget is asked, not hasFocus(), which is false while the window is not
    // the active one (as under an X server without a window manager).
    const bool hadFocus = focusWidget() == Button1;
    running_ = true;
    closePending_ = false;
    pump_ = std::make_unique<TRunEventPump>(feed_.get());
    std::exception_ptr failure;
    {
        // What the run has read stays as it is; the method buttons stay live (the run reads
        // them in every pass).
        const TRunInputLock inputs({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6},
                                   {RadioButton4, RadioButton5});
        try {
            RunMirethal(*this, runState_);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    pump_.reset();
    running_ = false;
    if (closePending_) {
        // Closed during the run: no message follows; the window closes once this handler has
        // returned to the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Shown once the window is idle again, so that the box's own event loop meets no run.
    if (failure)
        RunGuarded(this, [&failure] { std::rethrow_exception(failure); });
    if (hadFocus)
        Button1->setFocus(Qt::OtherFocusReason);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run cannot be left from inside its event processing: it stops before its next
        // pass, and the window closes after it.
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

std::string TForm1::EditText(TMirethalEdit edit) const {
    const QLineEdit* source = nullptr;
    switch (edit) {
    case TMirethalEdit::Edit1:
        source = Edit1;
        break;
    case TMirethalEdit::Edit2:
        source = Edit2;
        break;
    case TMirethalEdit::Edit3:
        source = Edit3;
        break;
    case TMirethalEdit::Edit4:
        source = Edit4;
        break;
    case TMirethalEdit::Edit5:
        source = Edit5;
        break;
    case TMirethalEdit::Edit6:
        source = Edit6;
        break;
    }
    return source->text().toStdString();
}

bool TForm1::RadioChecked(TMirethalRadio button) const {
    switch (button) {
    case TMirethalRadio::RadioButton1:
        return RadioButton1->isChecked();
    case TMirethalRadio::RadioButton2:
        return RadioButton2->isChecked();
    case TMirethalRadio::RadioButton5:
        return RadioButton5->isChecked();
    }
    return false;
}

// Processes no events: the run re-enables the button however it ends, also from a destructor
// while an exception unwinds the stack.
void TForm1::SetSolverEnabled(bool enabled) {
    Button1->setEnabled(enabled);
}

void TForm1::SeriesCleared() {
    store_.Clear();
    finiteTimes_ = TValueRange();
    feed_->RunStarted();
}

void TForm1::PointAppended(TMirethalSeries series, double t, double value) {
    // A store that refused the pass stops the run before its next pass (StopRequested).
    if (!store_.Append(static_cast<int>(series), t, value))
        return;
    if (std::isfinite(value))
        finiteTimes_.Include(t);
    if (series == TMirethalSeries::Id && pump_)
        pump_->Pass();
}

void TForm1::ProgressChanged(long long position) {
    ShowProgress(*ProgressBar1, position);
}

// Called in the run's normal flow after its passes, however they ended, while the button is
// still disabled. The chart shows the run's points, unless the window is closing; then the
// events still pending from the run are handled, so that no click made during the run reaches
// the button afterwards, and a close request among them is seen before a message is shown.
void TForm1::PassesEnded() {
    if (!closePending_)
        feed_->Refresh();
    if (pump_)
        pump_->Flush();
}

bool TForm1::StopRequested() const {
    return closePending_ || store_.Full();
}

double TForm1::PointLimit() const {
    // The run's count of points can come out one short (see IMirethalRunView).
    return static_cast<double>(store_.MaxPasses()) - 1.0;
}

void TForm1::FitAxes() {
    TValueRange values;
    for (int s = 0; s < store_.SeriesCount(); ++s) {
        const TValueRange range = store_.ValueRange(s);
        values.Include(range.Low);
        values.Include(range.High);
    }
    FitToValues(*bottomAxis_, finiteTimes_);
    FitToValues(*leftAxis_, values);
}
