// Headless tests of Quenlor's and Tavorin's main windows: defaults and layout, runs plotted on
// the chart, conversion and axis errors, the stop request, the final time and the centring;
// Stop, close and the other controls during a run, and the end of a run that fills the store;
// the draggable value line and the chart's shadows.
#include "AxisScale.h"
#include "ChartPixels.h"
#include "ColorLineTool.h"
#include "DefaultRunInputs.h"
#include "ErrorBox.h"
#include "MainWindow.h"
#include "Rectifier.h"
#include "RectifierRegulator.h"
#include "RunRecording.h"
#include "SimulationRun.h"
#include "UnitQuenlor.h"
#include "UnitTavorin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What a test needs to know about one program's window.
struct TProgram {
    std::string Name;
    std::function<std::unique_ptr<TMainWindow>()> MakeWindow;
    TCircuitFactory MakeCircuit;
    int PlottedSeries;
    QString Caption;
    QString MethodGroupCaption;
    QRect MethodPanel;
    QRect MethodGroup; // inside the panel
    std::array<int, 4> MethodButtonTops;
    QPoint CreditPosition;
    std::function<TMainWindowConfig()> Config; // what MakeWindow's window is built from
};

const TProgram Quenlor{"Quenlor",
                       [] { return std::make_unique<UnitQuenlor::TForm1>(); },
                       MakeRecReg,
                       6,
                       "DC Rectifier with Linear Voltage Regulator and RC Filter Load",
                       "Integration Methods:",
                       QRect(712, 456, 169, 121),
                       QRect(0, 0, 169, 113),
                       {16, 40, 64, 88},
                       QPoint(448, 544),
                       UnitQuenlor::Form1Config};

const TProgram Tavorin{"Tavorin",
                       [] { return std::make_unique<UnitTavorin::TForm1>(); },
                       MakeRec,
                       3,
                       "DC Rectifier Circuit with RC Filter Load",
                       "Integration Method",
                       QRect(712, 456, 169, 105),
                       QRect(0, 8, 169, 89),
                       {24, 40, 56, 72},
                       QPoint(456, 552),
                       UnitTavorin::Form1Config};

std::string ProgramName(const testing::TestParamInfo<TProgram>& info) {
    return info.param.Name;
}

// Test listings and failure messages show a program by its name, not by its bytes.
void PrintTo(const TProgram& program, std::ostream* os) {
    *os << program.Name;
}

// Collects the error box's messages instead of showing a modal box.
class TErrorMessages {
  public:
    TErrorMessages() {
        SetErrorBoxSink([this](const QString& text) { Texts.push_back(text); });
    }
    ~TErrorMessages() { SetErrorBoxSink({}); }
    TErrorMessages(const TErrorMessages&) = delete;
    TErrorMessages& operator=(const TErrorMessages&) = delete;

    std::vector<QString> Texts;
};

template <typename T>
T& Find(const QWidget& window, const char* name) {
    auto* control = window.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        throw std::runtime_error(std::string("no control named ") + name);
    return *control;
}

template <typename T>
T& FindObject(const QObject& owner, const char* name) {
    auto* object = owner.findChild<T*>(QString::fromLatin1(name));
    if (object == nullptr)
        throw std::runtime_error(std::string("no object named ") + name);
    return *object;
}

// Every point the window keeps of series k (from 1), as the run reported them.
QList<QPointF> StoredPoints(const TMainWindow& window, int k) {
    const TPlotStore& store = window.PlotStore();
    QList<QPointF> points;
    if (k > store.SeriesCount())
        return points;
    for (std::size_t i = 0; i < store.PointCount(k - 1); ++i)
        points.append(QPointF(store.Time(i), store.Value(k - 1, i)));
    return points;
}

// QPointF compares fuzzily: this compares every coordinate bit for bit.
bool SameBits(const QList<QPointF>& a, const QList<QPointF>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i].x()) != std::bit_cast<std::uint64_t>(b[i].x()) ||
            std::bit_cast<std::uint64_t>(a[i].y()) != std::bit_cast<std::uint64_t>(b[i].y()))
            return false;
    return true;
}

// Calls action once, after the given delay, from the event loop, which a run hands its
// pending events to.
void During(int milliseconds, std::function<void()> action) {
    QTimer::singleShot(milliseconds, std::move(action));
}

// Drives one program's real window, shown on the offscreen platform.
class WindowTest : public testing::TestWithParam<TProgram> {
  protected:
    void SetUp() override {
        Window = GetParam().MakeWindow();
        Window->show();
        QApplication::processEvents();
    }

    QLineEdit& Edit(const char* name) { return Find<QLineEdit>(*Window, name); }
    QRadioButton& Radio(const char* name) { return Find<QRadioButton>(*Window, name); }
    QPushButton& Button(const char* name) { return Find<QPushButton>(*Window, name); }
    QProgressBar& Bar() { return Find<QProgressBar>(*Window, "ProgressBar1"); }
    QChart& Chart() { return *Find<QChartView>(*Window, "Chart1").chart(); }
    QValueAxis& Axis(const char* name) { return FindObject<QValueAxis>(Chart(), name); }
    QLineSeries& Series(int k) {
        return FindObject<QLineSeries>(Chart(), ("Series" + std::to_string(k)).c_str());
    }
    // What the window stores of series k, and what the chart's series holds.
    QList<QPointF> Points(int k) { return StoredPoints(*Window, k); }
    QList<QPointF> SeriesPoints(int k) { return Series(k).points(); }
    std::array<QList<QPointF>, TMainWindow::SeriesCount> AllPoints() {
        std::array<QList<QPointF>, TMainWindow::SeriesCount> all;
        for (int k = 1; k <= TMainWindow::SeriesCount; ++k)
            all[static_cast<std::size_t>(k - 1)] = Points(k);
        return all;
    }

    // Presses Simulate, then lets the window repaint as it would after the click.
    void Simulate() {
        Button("Button1").click();
        QApplication::processEvents();
    }

    TErrorMessages Errors;
    std::unique_ptr<TMainWindow> Window;
};

INSTANTIATE_TEST_SUITE_P(Programs, WindowTest, testing::Values(Quenlor, Tavorin), ProgramName);

TEST_P(WindowTest, EditsAndChoicesStartWithTheirDefaults) {
    const std::vector<std::pair<const char*, const char*>> defaults{
        {"Edit1", "1e-4"}, {"Edit2", "40e-3"}, {"Edit3", "60"},
        {"Edit4", "40"},   {"Edit5", "100"},   {"Edit6", "60"}};
    for (const auto& [name, text] : defaults)
        EXPECT_EQ(Edit(name).text(), QString::fromLatin1(text)) << name;

    const std::vector<std::pair<const char*, bool>> radios{
        {"RadioButton1", true},  {"RadioButton2", false}, {"RadioButton3", false},
        {"RadioButton6", false}, {"RadioButton4", true},  {"RadioButton5", false}};
    for (const auto& [name, checked] : radios)
        EXPECT_EQ(Radio(name).isChecked(), checked) << name;

    EXPECT_EQ(Button("Button1").text(), "Simulate");
    EXPECT_EQ(Button("Button2").text(), "Stop");
    EXPECT_EQ(Bar().value(), 0);
    EXPECT_FALSE(Bar().isTextVisible());
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_P(WindowTest, WindowHasItsProgramsCaptionMethodFrameAndFixedClientSize) {
    const TProgram& program = GetParam();
    EXPECT_EQ(Window->windowTitle(), program.Caption);
    EXPECT_EQ(Window->size(), QSize(1178, 578));
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize());

    EXPECT_EQ(Find<QWidget>(*Window, "Panel1").geometry(), program.MethodPanel);
    auto& group = Find<QGroupBox>(*Window, "RadioGroup1");
    EXPECT_EQ(group.title(), program.MethodGroupCaption);
    EXPECT_EQ(group.geometry(), program.MethodGroup);
    const std::array<const char*, 4> methods{"RadioButton1", "RadioButton2", "RadioButton3",
                                             "RadioButton6"};
    for (std::size_t i = 0; i < methods.size(); ++i)
        EXPECT_EQ(Radio(methods[i]).y(), program.MethodButtonTops[i]) << methods[i];
    EXPECT_EQ(Find<QLabel>(*Window, "Label11").pos(), program.CreditPosition);
    EXPECT_EQ(Find<QGroupBox>(*Window, "RadioGroup2").title(), "Circuito");

    // Parameter labels bold at 19 pixels, time labels bold at 16, the credit in the form's font.
    const std::vector<std::tuple<const char*, bool, int>> fonts{
        {"Label4", true, 19}, {"Label9", true, 19}, {"Label2", true, 16}, {"Label11", false, 11}};
    for (const auto& [name, bold, pixels] : fonts) {
        const QFont font = Find<QLabel>(*Window, name).font();
        EXPECT_EQ(font.bold(), bold) << name;
        EXPECT_EQ(font.pixelSize(), pixels) << name;
    }
    EXPECT_EQ(Find<QLabel>(*Window, "Label4").text(), "Frequence:=");
}

// Every label's text, measured with the font the label actually uses, ends before the next
// control on its row (the nearest control to its right that shares some of its height).
TEST_P(WindowTest, EveryLabelEndsBeforeTheNextControlOnItsRow) {
    const auto labels = Window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(labels.size(), 11);
    const auto controls = Window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() +
                     "\"");
        const int textEnd =
            label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(textEnd, label->geometry().right() + 1); // the label itself holds its text
        const QWidget* next = nullptr;
        for (const QWidget* control : controls) {
            const bool sharesRow = control->y() < label->geometry().bottom() + 1 &&
                                   label->y() < control->geometry().bottom() + 1;
            if (control != label && sharesRow && control->x() > label->x() &&
                (next == nullptr || control->x() < next->x()))
                next = control;
        }
        if (next != nullptr) {
            EXPECT_LT(textEnd, next->x()) << "runs into " << next->objectName().toStdString();
        }
    }
}

TEST_P(WindowTest, MethodAndWaveButtonsExcludeEachOtherOnlyWithinTheirPanel) {
    Radio("RadioButton3").click();
    Radio("RadioButton5").click();
    EXPECT_FALSE(Radio("RadioButton1").isChecked());
    EXPECT_TRUE(Radio("RadioButton3").isChecked());
    EXPECT_FALSE(Radio("RadioButton4").isChecked());
    EXPECT_TRUE(Radio("RadioButton5").isChecked());
}

// The focus chain, walked from the window itself, reaches the controls that take the focus by
// Tab in the form's order, Simulate first and the chart last.
TEST_P(WindowTest, TabOrderFollowsTheForm) {
    const std::vector<std::string> expected{
        "Button1",      "Edit1",        "Edit2",        "Edit3",        "Edit4",
        "Edit5",        "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton6",
        "RadioButton4", "RadioButton5", "Edit6",        "Button2",      "Chart1"};
    std::vector<std::string> order;
    QWidget* w = Window->nextInFocusChain();
    while (w != Window.get() && order.size() <= expected.size()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            order.push_back(w->objectName().toStdString());
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);
}

// The window opens with the focus on Simulate, so Space runs the simulation at once.
TEST_P(WindowTest, OpensWithTheFocusOnSimulateWhereSpaceRunsIt) {
    Edit("Edit2").setText("2e-3");
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    EXPECT_EQ(QApplication::focusWidget(), &Button("Button1"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_GE(Points(1).size(), 3);
    EXPECT_GE(Points(1).back().x(), 2e-3);
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_P(WindowTest, ChartIsTitledAndListsSixSeriesInTheLegend) {
    EXPECT_EQ(Chart().title(), "TChart");
    const auto markers = Chart().legend()->markers();
    ASSERT_EQ(markers.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(markers[i]->label(), QStringLiteral("x[%1]").arg(i));
        EXPECT_TRUE(markers[i]->isVisible());
        EXPECT_EQ(markers[i]->series(), &Series(i + 1));
        EXPECT_FALSE(Series(i + 1).pointsVisible());
    }
    for (int a = 1; a <= 6; ++a) // automatic colours, each series its own
        for (int b = a + 1; b <= 6; ++b)
            EXPECT_NE(Series(a).color(), Series(b).color()) << a << " " << b;
}

TEST_P(WindowTest, RunWithDefaultsPlotsEachUnknownFromTheStartPointTwice) {
    Simulate();
    EXPECT_TRUE(Errors.Texts.empty());
    const int plotted = GetParam().PlottedSeries;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const QList<QPointF> points = Points(k);
        if (k > plotted) {
            EXPECT_TRUE(points.isEmpty());
            continue;
        }
        ASSERT_GE(points.size(), 3);
        EXPECT_EQ(points[0].x(), 0.0);
        EXPECT_EQ(points[0], points[1]);
        for (qsizetype i = 1; i < points.size(); ++i)
            EXPECT_LE(points[i - 1].x(), points[i].x()) << i;
        EXPECT_GE(points.back().x(), 0.04);
        EXPECT_EQ(points.size(), Points(1).size());
        EXPECT_TRUE(SameBits(SeriesPoints(k), points)); // few points: the chart gets them all
    }
    EXPECT_EQ(Chart().legend()->markers().size(), 6);
    EXPECT_EQ(Bar().value(), 100);
    EXPECT_TRUE(Button("Button1").isEnabled());
}

TEST_P(WindowTest, RunFitsBothAxesToThePlottedPoints) {
    Simulate();
    double lowY = Points(1)[0].y();
    double highY = lowY;
    double highX = 0;
    for (int k = 1; k <= GetParam().PlottedSeries; ++k)
        for (const QPointF& p : Points(k)) {
            lowY = std::min(lowY, p.y());
            highY = std::max(highY, p.y());
            highX = std::max(highX, p.x());
        }
    EXPECT_EQ(Axis("BottomAxis").min(), 0.0);
    EXPECT_EQ(Axis("BottomAxis").max(), highX);
    EXPECT_EQ(Axis("LeftAxis").min(), lowY);
    EXPECT_EQ(Axis("LeftAxis").max(), highY);
}

// Each method button, and the wave choice, reach the run: the window plots exactly what the
// headless run reports for the same values.
struct TMethodCase {
    const char* MethodButton;
    TIntegrationMethod Method;
    const char* WaveButton;
    bool FullWave;
};

TEST_P(WindowTest, PlotsWhatTheRunReportsForTheCheckedMethodAndWave) {
    const std::vector<TMethodCase> cases{
        {"RadioButton1", TIntegrationMethod::BE, "RadioButton4", false},
        {"RadioButton2", TIntegrationMethod::TR, "RadioButton4", false},
        {"RadioButton3", TIntegrationMethod::BDF2, "RadioButton5", true},
        {"RadioButton6", TIntegrationMethod::TRBDF2, "RadioButton4", false},
        {"RadioButton1", TIntegrationMethod::BE, "RadioButton5", true}};
    Edit("Edit2").setText("20e-3");
    for (const TMethodCase& c : cases) {
        SCOPED_TRACE(std::string(c.MethodButton) + " " + c.WaveButton);
        Radio(c.MethodButton).click();
        Radio(c.WaveButton).click();
        Simulate();

        TRunInputs inputs = DefaultRunInputs(20e-3);
        inputs.FullWave = c.FullWave;
        TRecordingObserver expected;
        bool stop = false;
        RunSimulation(
            inputs, GetParam().MakeCircuit, GetParam().PlottedSeries, [&] { return c.Method; },
            stop, expected);
        for (std::size_t k = 0; k < expected.Points.size(); ++k)
            EXPECT_TRUE(SameBits(AllPoints()[k], expected.Points[k])) << k;

        // The supply voltage: a full-wave source never goes below zero, a half-wave one does.
        const auto supply = Points(1);
        const double lowest =
            std::min_element(supply.begin(), supply.end(), [](QPointF a, QPointF b) {
                return a.y() < b.y();
            })->y();
        if (c.FullWave)
            EXPECT_GE(lowest, -1e-9);
        else
            EXPECT_LT(lowest, -50.0);
    }
    EXPECT_TRUE(Errors.Texts.empty());
}

struct TFinalTimeCase {
    const char* Text;
    qsizetype Points;
    double LastTime;
};

TEST_P(WindowTest, FinalTimeAtOrBelowTheStepGivesAFewPoints) {
    const std::vector<TFinalTimeCase> cases{
        {"5e-5", 2, 5e-5}, // the first pass moves the time to the final time without a step
        {"1e-4", 3, 1e-4}, // the start point twice, then one step of the typed size
    };
    for (const TFinalTimeCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Edit("Edit2").setText(c.Text);
        Simulate();
        for (int k = 1; k <= GetParam().PlottedSeries; ++k) {
            const auto points = Points(k);
            ASSERT_EQ(points.size(), c.Points);
            EXPECT_EQ(points[0].x(), 0.0);
            EXPECT_EQ(points[1].y(), points[0].y()); // no step in the first pass
            EXPECT_EQ(points.back().x(), c.LastTime);
        }
        EXPECT_EQ(Bar().value(), 100);
    }
    EXPECT_TRUE(Errors.Texts.empty());
}

// The solver's first step is at least 1e-6 s, so a final time of 1e-300 is passed by a factor
// of 1e294: the bar shows that run as finished.
TEST_P(WindowTest, RunFarBeyondItsFinalTimeFillsTheBar) {
    Edit("Edit1").setText("1e-310");
    Edit("Edit2").setText("1e-300");
    Simulate();
    ASSERT_GE(Points(1).size(), 3);
    EXPECT_GE(Points(1).back().x() / 1e-300, 1e290);
    EXPECT_EQ(Bar().value(), 100);
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_P(WindowTest, FinalTimeOfZeroOrBelowPlotsOnlyTheStartPointAndKeepsTheBar) {
    for (const char* text : {"0", "-1"}) {
        SCOPED_TRACE(text);
        Edit("Edit2").setText("5e-3");
        Simulate();
        ASSERT_EQ(Bar().value(), 100);
        Edit("Edit2").setText(text); // "-1" is below the axis minimum and reported as such
        Simulate();
        for (int k = 1; k <= GetParam().PlottedSeries; ++k) {
            ASSERT_EQ(Points(k).size(), 1);
            EXPECT_EQ(Points(k)[0].x(), 0.0);
        }
        EXPECT_EQ(Bar().value(), 100);
        EXPECT_TRUE(Button("Button1").isEnabled());
    }
    EXPECT_EQ(Errors.Texts, std::vector<QString>{"Axis Maximum Value must be >= Minimum."});
}

TEST_P(WindowTest, BadNumberIsReportedAndLeavesTheChartAsItWas) {
    const std::vector<const char*> edits{"Edit1", "Edit3", "Edit4", "Edit5", "Edit6"};
    Edit("Edit2").setText("5e-3");
    Simulate();
    const auto before = AllPoints();
    ASSERT_FALSE(before[0].isEmpty());
    for (const char* name : edits) {
        SCOPED_TRACE(name);
        const QString good = Edit(name).text();
        Edit(name).setText("abc");
        Errors.Texts.clear();
        Simulate();
        EXPECT_EQ(Errors.Texts, std::vector<QString>{"'abc' is not a valid floating point value."});
        EXPECT_TRUE(Button("Button1").isEnabled());
        EXPECT_EQ(AllPoints(), before);
        Edit(name).setText(good);
    }
}

TEST_P(WindowTest, FirstBadEditInReadingOrderIsReported) {
    Edit("Edit6").setText("six");
    Edit("Edit4").setText("four");
    Edit("Edit5").setText("");
    Simulate();
    EXPECT_EQ(Errors.Texts, std::vector<QString>{"'four' is not a valid floating point value."});
}

TEST_P(WindowTest, StepThatCannotReachTheFinalTimeIsRefusedBeforeTheChartChanges) {
    Edit("Edit2").setText("5e-3");
    Simulate();
    const auto before = AllPoints();
    for (const char* step : {"0", "-1e-4"}) {
        SCOPED_TRACE(step);
        Errors.Texts.clear();
        Edit("Edit1").setText(step);
        Simulate();
        EXPECT_EQ(Errors.Texts.size(), 1u);
        EXPECT_TRUE(Button("Button1").isEnabled());
        EXPECT_EQ(AllPoints(), before);
    }
}

// Typing "20e-3" passes through "20e" and "20e-", which are no numbers: they change nothing
// and say nothing, and every text that converts is taken at once.
TEST_P(WindowTest, TypingAFinalTimeRaisesNothingAndTakesEachTextThatConverts) {
    QLineEdit& edit2 = Edit("Edit2");
    edit2.clear();
    const std::vector<std::pair<char, double>> keystrokes{
        {'2', 2.0}, {'0', 20.0}, {'e', 20.0}, {'-', 20.0}, {'3', 20e-3}};
    for (const auto& [key, finalTime] : keystrokes) {
        QTest::keyClick(&edit2, key);
        SCOPED_TRACE(edit2.text().toStdString());
        EXPECT_EQ(Window->FinalTime(), finalTime);
        EXPECT_EQ(Axis("BottomAxis").max(), finalTime);
    }
    EXPECT_EQ(edit2.text(), "20e-3");
    QTest::keyClick(&edit2, Qt::Key_Return); // a text that converts: Enter has nothing to say
    EXPECT_EQ(Window->FinalTime(), 20e-3);
    EXPECT_TRUE(Errors.Texts.empty());

    Simulate();
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_GE(Points(1).back().x(), 20e-3);
    EXPECT_LT(Points(1).back().x(), 21e-3);
}

// A final time that is no number is reported on Enter in Edit2 and on Simulate, once each
// press; Simulate then runs nothing, so no run uses a final time other than the one shown.
TEST_P(WindowTest, BadFinalTimeIsReportedOnEnterAndOnSimulateAndNothingRuns) {
    Edit("Edit2").setText("5e-3");
    Simulate();
    const auto before = AllPoints();
    ASSERT_FALSE(before[0].isEmpty());
    for (const char* text : {"20e", "", "-", "5e-5x"}) {
        SCOPED_TRACE(text);
        const std::vector<QString> error{
            QStringLiteral("'%1' is not a valid floating point value.").arg(text)};
        Errors.Texts.clear();
        Edit("Edit2").setText(text);
        EXPECT_TRUE(Errors.Texts.empty());

        QTest::keyClick(&Edit("Edit2"), Qt::Key_Return);
        EXPECT_EQ(Errors.Texts, error);

        Errors.Texts.clear();
        Simulate();
        EXPECT_EQ(Errors.Texts, error);
        EXPECT_EQ(AllPoints(), before);
        EXPECT_TRUE(Button("Button1").isEnabled());
        EXPECT_EQ(Window->FinalTime(), 5e-3);
        EXPECT_EQ(Axis("BottomAxis").max(), 5e-3);
    }
}

// Only Enter and Simulate report: the focus leaving the edit does not.
TEST_P(WindowTest, FocusLeavingABadFinalTimeReportsNothing) {
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Edit("Edit2").setFocus();
    ASSERT_TRUE(Edit("Edit2").hasFocus());
    Edit("Edit2").setText("20e");
    Edit("Edit1").setFocus();
    ASSERT_TRUE(Edit("Edit1").hasFocus());
    QApplication::processEvents();
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_P(WindowTest, FinalTimeChangeSetsTheBottomAxisMaximumThatRunsKeep) {
    Edit("Edit2").setText("0.02");
    EXPECT_EQ(Axis("BottomAxis").max(), 0.02);
    EXPECT_EQ(Window->FinalTime(), 0.02);
    Simulate();
    ASSERT_GT(Points(1).back().x(), 0.02);
    EXPECT_EQ(Axis("BottomAxis").max(), 0.02);
    EXPECT_EQ(Axis("BottomAxis").min(), 0.0);
}

TEST_P(WindowTest, FinalTimeBelowTheAxisMinimumIsRefusedByTheAxisOnly) {
    const double oldMin = Axis("BottomAxis").min();
    const double oldMax = Axis("BottomAxis").max();
    Edit("Edit2").setText("-0.5");
    EXPECT_TRUE(Errors.Texts.empty()); // not while typing
    EXPECT_EQ(Axis("BottomAxis").min(), oldMin);
    EXPECT_EQ(Axis("BottomAxis").max(), oldMax);
    EXPECT_EQ(Window->FinalTime(), -0.5);

    QTest::keyClick(&Edit("Edit2"), Qt::Key_Enter);
    EXPECT_EQ(Errors.Texts, std::vector<QString>{"Axis Maximum Value must be >= Minimum."});
    EXPECT_EQ(Axis("BottomAxis").max(), oldMax);
    EXPECT_EQ(Window->FinalTime(), -0.5);
}

// Disabling the focused Simulate button during a run moves the focus on to Edit1: after the
// run it goes back, so the next key does not replace the step. A run started while another
// control has the focus leaves it there.
TEST_P(WindowTest, FocusReturnsToSimulateAfterARunThatTookItFromThere) {
    Edit("Edit2").setText("2e-3");
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));

    Edit("Edit2").setFocus();
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton); // the click focuses the button
    QApplication::processEvents();
    ASSERT_FALSE(Points(1).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &Button("Button1"));
    EXPECT_FALSE(Edit("Edit1").hasSelectedText());

    Edit("Edit3").setFocus();
    Window->Button1Click();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &Edit("Edit3"));
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_P(WindowTest, StopBetweenRunsIsClearedByTheNextRun) {
    Edit("Edit2").setText("5e-3");
    Button("Button2").click();
    EXPECT_TRUE(Window->StopRequested());
    Simulate();
    EXPECT_FALSE(Window->StopRequested());
    EXPECT_GE(Points(1).back().x(), 5e-3);
    EXPECT_EQ(Bar().value(), 100);
}

// During a long run the window handles its events: Simulate, the edits and the wave buttons
// take nothing, the method buttons stay live, and Stop ends the run, which shows what it got.
TEST_P(WindowTest, StopDuringARunEndsItAndShowsWhatItPlotted) {
    // The program's window, counting the runs that get as far as building their circuit.
    int runsStarted = 0;
    TMainWindowConfig config = GetParam().Config();
    config.MakeCircuit = [&runsStarted, make = config.MakeCircuit](bool fw, double rl, double cl,
                                                                   double vi, double f) {
        ++runsStarted;
        return make(fw, rl, cl, vi, f);
    };
    Window = std::make_unique<TMainWindow>(config);
    Window->show();
    QApplication::processEvents();

    Edit("Edit2").setText("1e4");
    bool checked = false;
    During(200, [&] {
        checked = true;
        EXPECT_TRUE(Window->Running());
        EXPECT_FALSE(Button("Button1").isEnabled());
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) {
            EXPECT_TRUE(Edit(name).isReadOnly()) << name;
            EXPECT_TRUE(Edit(name).isEnabled()) << name;
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

        // On its indicator: the button takes clicks on its indicator and text only.
        QTest::mouseClick(&Radio("RadioButton2"), Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_TRUE(Radio("RadioButton2").isChecked());

        // Neither a click on Simulate nor a call of its handler starts another run; Enter in
        // the read-only Edit2 reports nothing.
        const std::size_t passes = Window->PlotStore().PassCount();
        QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
        Window->Button1Click();
        QTest::keyClick(&Edit("Edit2"), Qt::Key_Return);
        EXPECT_GE(Window->PlotStore().PassCount(), passes); // the store was not cleared
        EXPECT_EQ(runsStarted, 1);
        EXPECT_TRUE(Window->Running());

        QTest::mouseClick(&Radio("RadioButton5"), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::keyClick(&Radio("RadioButton4"), Qt::Key_Right);
        EXPECT_TRUE(Radio("RadioButton4").isChecked());

        QTest::mouseClick(&Button("Button2"), Qt::LeftButton);
    });
    Simulate();
    ASSERT_TRUE(checked);
    EXPECT_EQ(runsStarted, 1); // neither during the run nor from a click left over after it
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_FALSE(Window->Running());
    const auto stored = Points(1);
    ASSERT_GT(stored.size(), 2);
    EXPECT_LT(stored.back().x(), 1e4);
    EXPECT_LT(Bar().value(), 100);
    EXPECT_FALSE(SeriesPoints(1).isEmpty()); // the chart shows the run as far as it went
    EXPECT_EQ(Axis("BottomAxis").max(), 1e4);
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"})
        EXPECT_FALSE(Edit(name).isReadOnly()) << name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Button("Button1").isEnabled());

    // The wave buttons take input again.
    QTest::mouseClick(&Radio("RadioButton5"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(Radio("RadioButton5").isChecked());
}

// The chart shows a long run as it goes: emptied when the run starts, then redrawn with the
// points so far.
TEST_P(WindowTest, ChartShowsALongRunAsItGoes) {
    Edit("Edit2").setText("5e-3");
    Simulate();
    ASSERT_FALSE(SeriesPoints(1).isEmpty());
    Edit("Edit2").setText("1e4");
    qsizetype atStart = -1;
    qsizetype later = -1;
    During(0, [&] { atStart = SeriesPoints(1).size(); });
    During(700, [&] {
        later = SeriesPoints(1).size();
        Button("Button2").click();
    });
    Simulate();
    EXPECT_EQ(atStart, 0);
    EXPECT_GT(later, 2);
    EXPECT_TRUE(Errors.Texts.empty());
}

// The method buttons stay live during a run: a change applies from the next step on.
TEST_P(WindowTest, MethodChangedDuringARunAppliesFromTheNextStep) {
    Edit("Edit2").setText("1e4");
    std::size_t passesAtChange = 0;
    During(150, [&] {
        passesAtChange = Window->PlotStore().PassCount();
        Radio("RadioButton2").click();
        During(150, [&] { Button("Button2").click(); });
    });
    Simulate();
    const std::size_t passes = Window->PlotStore().PassCount();
    ASSERT_GT(passesAtChange, 1u);
    ASSERT_GT(passes, passesAtChange + 1);

    // The pass under way when the events were handled had taken its step already; the method
    // is asked once per pass from the second on.
    const TRunInputs inputs = DefaultRunInputs(1e4);
    std::size_t calls = 0;
    const auto method = [&] {
        return ++calls < passesAtChange ? TIntegrationMethod::BE : TIntegrationMethod::TR;
    };
    // Stops the reference run after as many passes as the window stored.
    class TStopAfter final : public TRunObserver {
      public:
        TStopAfter(std::size_t passes, bool& stop) : FPasses(passes), FStop(stop) {}
        void SeriesCleared() override { Recorded.SeriesCleared(); }
        void PointAppended(int series, double time, double value) override {
            Recorded.PointAppended(series, time, value);
        }
        void ProgressChanged(long long) override {
            if (static_cast<std::size_t>(Recorded.Points[0].size()) + 1 >= FPasses)
                FStop = true;
        }
        TRecordingObserver Recorded;

      private:
        std::size_t FPasses;
        bool& FStop;
    };
    bool stop = false;
    TStopAfter observer(passes, stop);
    RunSimulation(inputs, GetParam().MakeCircuit, GetParam().PlottedSeries, method, stop, observer);
    for (int k = 1; k <= GetParam().PlottedSeries; ++k)
        EXPECT_TRUE(SameBits(Points(k), observer.Recorded.Points[static_cast<std::size_t>(k - 1)]))
            << k;
}

// A close request during a run is put off: the run stops, nothing is reported, and the window
// closes once the click handler has returned.
TEST_P(WindowTest, CloseDuringARunClosesTheWindowOnceTheRunHasEnded) {
    Edit("Edit2").setText("1e4");
    bool closedAtOnce = true;
    During(200, [&] { closedAtOnce = Window->close(); });
    Window->Button1Click();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(Window->isVisible()); // not from inside the handler
    EXPECT_FALSE(Window->Running());
    EXPECT_LT(Points(1).back().x(), 1e4);
    EXPECT_TRUE(Errors.Texts.empty());
    QApplication::processEvents();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Errors.Texts.empty());
}

// The ticks sit at a round interval anchored on a multiple of it, the limits are the data's.
TEST_P(WindowTest, AxesGetRoundTicksBetweenTheDataLimits) {
    Simulate();
    for (const char* name : {"BottomAxis", "LeftAxis"}) {
        SCOPED_TRACE(name);
        QValueAxis& axis = Axis(name);
        EXPECT_EQ(axis.tickType(), QValueAxis::TicksDynamic);
        const TAxisScale scale = ComputeAxisScale(axis.min(), axis.max());
        EXPECT_EQ(axis.tickInterval(), scale.Interval);
        EXPECT_EQ(axis.tickAnchor(), scale.Anchor);
    }
    EXPECT_EQ(Axis("BottomAxis").min(), 0.0);
    EXPECT_EQ(Axis("BottomAxis").max(), Points(1).back().x());
}

// A run of final time 0 has one point: its axes are drawn around it, not left at the scale
// of the run before.
TEST_P(WindowTest, RunWithFinalTimeZeroDoesNotKeepThePreviousScale) {
    Edit("Edit2").setText("5e-3");
    Simulate();
    ASSERT_EQ(Axis("BottomAxis").max(), 5e-3);
    Edit("Edit2").setText("0");
    Simulate();
    EXPECT_EQ(Window->FinalTime(), 0.0);
    const TAxisScale bottom = ComputeAxisScale(0.0, 0.0);
    EXPECT_EQ(Axis("BottomAxis").min(), bottom.Min);
    EXPECT_EQ(Axis("BottomAxis").max(), bottom.Max);
    const double value = Points(1)[0].y();
    const TAxisScale left = ComputeAxisScale(value, value);
    EXPECT_EQ(Axis("LeftAxis").min(), left.Min);
    EXPECT_EQ(Axis("LeftAxis").max(), left.Max);
    EXPECT_TRUE(Errors.Texts.empty());
}

// A run that fills the store ends as Stop ends it, shows what it kept and says so.
TEST_P(WindowTest, RunThatFillsTheStoreEndsShowingWhatItKeptAndSaysSo) {
    TMainWindowConfig config =
        GetParam().Name == "Quenlor" ? UnitQuenlor::Form1Config() : UnitTavorin::Form1Config();
    const std::size_t chunkBytes = TPlotStore::DefaultChunkPasses *
                                   static_cast<std::size_t>(GetParam().PlottedSeries + 1) *
                                   sizeof(double);
    config.PlotBudgetBytes = 2 * chunkBytes;
    TMainWindow window(config);
    window.show();
    Find<QLineEdit>(window, "Edit2").setText("1e6");
    window.Button1Click();

    const TPlotStore& store = window.PlotStore();
    ASSERT_TRUE(store.Full());
    EXPECT_EQ(store.PassCount(), 2 * TPlotStore::DefaultChunkPasses);
    const double last = store.Time(store.PassCount() - 1);
    const QString mebibytes = QString::number(2.0 * static_cast<double>(chunkBytes) / 1048576.0);
    EXPECT_EQ(Errors.Texts,
              std::vector<QString>{QStringLiteral("The run was stopped at t = %1 s: the chart "
                                                  "keeps at most %2 points per series (%3 MiB).")
                                       .arg(QString::number(last, 'g', 6))
                                       .arg(2 * TPlotStore::DefaultChunkPasses)
                                       .arg(mebibytes)});
    EXPECT_FALSE(window.Running());
    EXPECT_TRUE(Find<QPushButton>(window, "Button1").isEnabled());
    auto& chart = *Find<QChartView>(window, "Chart1").chart();
    for (int k = 1; k <= GetParam().PlottedSeries; ++k) {
        SCOPED_TRACE(k);
        const auto shown =
            FindObject<QLineSeries>(chart, ("Series" + std::to_string(k)).c_str()).points();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front().x(), 0.0);
        EXPECT_EQ(shown.back().x(), last);
        EXPECT_EQ(StoredPoints(window, k).size(), store.PassCount());
    }
    EXPECT_EQ(FindObject<QValueAxis>(chart, "BottomAxis").max(), 1e6);

    // The next run starts with the whole budget again.
    Errors.Texts.clear();
    Find<QLineEdit>(window, "Edit2").setText("5e-3");
    window.Button1Click();
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_FALSE(store.Full());
}

// ChartTool1 is a solid black line, one pixel wide, across the plot at value 0 of the left
// axis, drawn over the series (every voltage starts at 0).
TEST_P(WindowTest, ChartTool1IsABlackLineAtZeroOfTheLeftAxisAfterARun) {
    Simulate();
    const auto& tool = FindObject<TColorLineTool>(Chart(), "ChartTool1");
    EXPECT_EQ(tool.Value(), 0.0);
    const QImage image = Find<QChartView>(*Window, "Chart1").grab().toImage();
    EXPECT_EQ(BlackRowsAcross(image, Chart().plotArea()),
              std::vector<int>{DrawnRow(Chart(), &Series(1), 0.0)});
}

// The user drags ChartTool1 to another value; a run and a final time that rescale the axes
// leave that value as it is, and the line is drawn where the value now lies.
TEST_P(WindowTest, DraggedChartTool1KeepsItsValueWhenTheAxesChange) {
    Simulate();
    auto& view = Find<QChartView>(*Window, "Chart1");
    const auto& tool = FindObject<TColorLineTool>(Chart(), "ChartTool1");
    const QPoint onLine = view.mapFromScene(
        QPointF(Chart().plotArea().center().x(), DrawnRow(Chart(), &Series(1), 0.0)));
    const QPoint above = onLine - QPoint(0, 40);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, onLine);
    QTest::mouseMove(view.viewport(), above);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, above);
    const double value = tool.Value();
    EXPECT_GT(value, 0.0);
    const auto lineRows = [&] {
        QApplication::processEvents();
        return BlackRowsAcross(view.grab().toImage(), Chart().plotArea());
    };
    EXPECT_EQ(lineRows(), std::vector<int>{DrawnRow(Chart(), &Series(1), value)});

    const double oldMax = Axis("LeftAxis").max();
    Edit("Edit6").setText("45");
    Simulate();
    ASSERT_NE(Axis("LeftAxis").max(), oldMax);
    EXPECT_EQ(tool.Value(), value);
    EXPECT_EQ(lineRows(), std::vector<int>{DrawnRow(Chart(), &Series(1), value)});

    Edit("Edit2").setText("0.02");
    EXPECT_EQ(tool.Value(), value);
    EXPECT_EQ(lineRows(), std::vector<int>{DrawnRow(Chart(), &Series(1), value)});
}

// The chart panel casts a plain black shadow, 10 pixels to the right and down, without blur;
// the legend a half transparent one.
TEST_P(WindowTest, ChartCastsAPlainBlackShadowAndTheLegendAHalfTransparentOne) {
    const QImage image = Find<QChartView>(*Window, "Chart1").grab().toImage();
    const auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) == 0; };

    // The panel's border, along its middle row and column.
    const QRgb border = QColor(0x29, 0x7A, 0xDF).rgb();
    const int midX = image.width() / 2, midY = image.height() / 2;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, midY) == border) {
            left = left < 0 ? x : left;
            right = x;
        }
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(midX, y) == border) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    for (int d = 1; d <= 10; ++d) {
        EXPECT_TRUE(black(right + d, midY)) << d;
        EXPECT_TRUE(black(midX, bottom + d)) << d;
    }
    EXPECT_FALSE(black(right + 11, midY));
    EXPECT_FALSE(black(midX, bottom + 11));
    // Moved by 10 pixels, not blurred or spread: it begins 10 pixels below the panel's top and
    // 10 right of its left edge.
    EXPECT_FALSE(black(right + 5, top + 9));
    EXPECT_TRUE(black(right + 5, top + 10));
    EXPECT_FALSE(black(left + 9, bottom + 5));
    EXPECT_TRUE(black(left + 10, bottom + 5));

    // Beside and under the legend: the panel darkened to half, as compared with the panel
    // just beyond the shadow.
    const QRectF legend = Chart().legend()->geometry();
    const int legendRight = static_cast<int>(std::ceil(legend.right()));
    const int legendBottom = static_cast<int>(std::ceil(legend.bottom()));
    const int legendMidY = static_cast<int>(legend.center().y());
    const int legendMidX = static_cast<int>(legend.center().x());
    const auto halfAsBright = [&](QPoint shadow, QPoint panel) {
        const QColor s = image.pixelColor(shadow);
        const QColor p = image.pixelColor(panel);
        return std::abs(2 * s.red() - p.red()) <= 4 && std::abs(2 * s.green() - p.green()) <= 4 &&
               std::abs(2 * s.blue() - p.blue()) <= 4;
    };
    EXPECT_TRUE(halfAsBright({legendRight + 1, legendMidY}, {legendRight + 5, legendMidY}));
    EXPECT_TRUE(halfAsBright({legendMidX, legendBottom + 1}, {legendMidX, legendBottom + 5}));
    EXPECT_FALSE(halfAsBright({legendRight + 1, static_cast<int>(legend.top()) + 1},
                              {legendRight + 5, static_cast<int>(legend.top()) + 1}));
}

TEST(MainWindow, FinalTimeIsReadOnceAtTheFirstActivationOrShow) {
    TErrorMessages errors;
    for (const bool activateFirst : {true, false}) {
        SCOPED_TRACE(activateFirst);
        UnitQuenlor::TForm1 window;
        EXPECT_EQ(window.FinalTime(), 0.0); // not read while the window is only created
        auto& edit2 = Find<QLineEdit>(window, "Edit2");
        if (activateFirst) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&window, &activate);
        } else {
            window.show();
        }
        EXPECT_EQ(window.FinalTime(), 0.04);

        // Later activations and shows do not read Edit2 again: a bad text there is not
        // reported by them.
        edit2.setText("bad");
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&window, &activate);
        window.hide();
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(errors.Texts.empty());
        EXPECT_EQ(window.FinalTime(), 0.04);
    }
}

struct TCentringCase {
    QSize Screen;
    QPoint Expected; // Left, Top
};

TEST(MainWindow, CentringRoundsHalfOfTheFreeSpaceToEven) {
    const QSize client(1178, 578);
    const std::vector<TCentringCase> cases{
        {QSize(1920, 1080), QPoint(371, 251)},
        {QSize(1623, 1023), QPoint(222, 222)}, // 445 / 2 and 445 / 2: halves to even
        {QSize(1625, 1025), QPoint(224, 224)}, // 447 / 2: halves to even, upwards
        {QSize(1000, 600), QPoint(-89, 11)},   // a screen narrower than the window
    };
    for (const TCentringCase& c : cases)
        EXPECT_EQ(CentredWindowPosition(c.Screen, client), c.Expected) << c.Screen.width();
}

TEST(MainWindow, WindowIsPlacedInTheMiddleOfThePrimaryScreen) {
    UnitTavorin::TForm1 window;
    EXPECT_EQ(window.pos(),
              CentredWindowPosition(QGuiApplication::primaryScreen()->size(), QSize(1178, 578)));
}

// A rectifier whose residual fails at a given evaluation (never when it is 0), to drive a
// run that fails part-way.
// failed (if given) is set when it fails.
class TFailingRectifier final : public TRec {
  public:
    TFailingRectifier(long failingEvaluation, bool fullWave, double rl, double cl, double vi,
                      double freq, bool* failed = nullptr)
        : TRec(fullWave, rl, cl, vi, freq), FFailingEvaluation(failingEvaluation), FFailed(failed) {
    }

    void Residual(const TVec& X, const TVec& XP, double T, TVec& F) override {
        if (++FEvaluations == FFailingEvaluation) {
            if (FFailed != nullptr)
                *FFailed = true;
            throw std::runtime_error("residual failed");
        }
        TRec::Residual(X, XP, T, F);
    }

  private:
    long FFailingEvaluation;
    long FEvaluations = 0;
    bool* FFailed;
};

// Tavorin's window whose runs fail at the residual evaluation failingEvaluation holds when the
// run builds its circuit (never when 0); failed (if given) is set when one fails.
TMainWindowConfig TavorinFailingAt(const long& failingEvaluation, bool* failed = nullptr) {
    TMainWindowConfig config = UnitTavorin::Form1Config();
    config.MakeCircuit = [&failingEvaluation, failed](bool fw, double rl, double cl, double vi,
                                                      double f) {
        return std::unique_ptr<TDaeProblem>(
            std::make_unique<TFailingRectifier>(failingEvaluation, fw, rl, cl, vi, f, failed));
    };
    return config;
}

TEST(MainWindow, RunFailingAfterTheStartShowsWhatItPlottedUpToTheFailure) {
    TErrorMessages errors;
    long failingEvaluation = 0;
    TMainWindow window(TavorinFailingAt(failingEvaluation));
    window.show();
    auto& chart = *Find<QChartView>(window, "Chart1").chart();
    auto& series1 = FindObject<QLineSeries>(chart, "Series1");

    window.Button1Click();
    ASSERT_TRUE(errors.Texts.empty());
    const auto fullRun = StoredPoints(window, 1);

    failingEvaluation = 300;
    window.Button1Click();
    EXPECT_EQ(errors.Texts, std::vector<QString>{"residual failed."});
    EXPECT_TRUE(Find<QPushButton>(window, "Button1").isEnabled());
    EXPECT_FALSE(window.Running());
    const auto partial = StoredPoints(window, 1);
    ASSERT_GE(partial.size(), 2);
    ASSERT_LT(partial.size(), fullRun.size());
    EXPECT_TRUE(SameBits(partial, fullRun.first(partial.size())));
    EXPECT_TRUE(SameBits(series1.points(), partial)); // the chart shows them
}

// After a failing run's last pass the window hands the pending events to the loop once more; a
// close request handled there means the window is closing: it says nothing about the failure
// and closes once the click handler has returned.
TEST(MainWindow, CloseRequestedAfterARunFailedClosesWithoutAMessage) {
    TErrorMessages errors;
    bool failed = false;
    const long failingEvaluation = 300;
    TMainWindow window(TavorinFailingAt(failingEvaluation, &failed));
    window.show();
    QApplication::processEvents();

    // Every round of event processing; the only one after the failure is the run's last.
    bool closeAccepted = true;
    bool closeRequested = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (failed && window.Running() && !closeRequested) {
            closeRequested = true;
            closeAccepted = window.close();
        }
    });
    closer.start();
    window.Button1Click();
    ASSERT_TRUE(failed);
    ASSERT_TRUE(closeRequested);
    EXPECT_FALSE(closeAccepted);
    EXPECT_FALSE(window.Running());
    EXPECT_TRUE(errors.Texts.empty());
    EXPECT_TRUE(window.isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(errors.Texts.empty());
}

TEST(MainWindow, CircuitThatCannotBeBuiltLeavesTheChartAsItWas) {
    TErrorMessages errors;
    bool failing = false;
    TMainWindowConfig config = UnitQuenlor::Form1Config();
    config.MakeCircuit = [&failing](bool fw, double rl, double cl, double vi, double f) {
        if (failing)
            throw std::runtime_error("no circuit");
        return MakeRecReg(fw, rl, cl, vi, f);
    };
    TMainWindow window(config);
    window.show();
    Find<QLineEdit>(window, "Edit2").setText("2e-3");
    auto& series1 = FindObject<QLineSeries>(*Find<QChartView>(window, "Chart1").chart(), "Series1");
    window.Button1Click();
    const auto before = series1.points();
    ASSERT_FALSE(before.isEmpty());

    failing = true;
    window.Button1Click();
    EXPECT_EQ(errors.Texts, std::vector<QString>{"no circuit."});
    EXPECT_EQ(series1.points(), before);
    EXPECT_TRUE(Find<QPushButton>(window, "Button1").isEnabled());
}

} // namespace
