// Mirethal's main window under the offscreen platform: its controls and defaults, a run from
// the button, what the window keeps and shows of it, the window during a run, and how a
// failure reaches the error box.
#include "AxisScale.h"
#include "ErrorBox.h"
#include "MirethalRun.h"
#include "PlotStore.h"
#include "UnitMirethal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

class MirethalWindow : public testing::Test {
  protected:
    void SetUp() override {
        MakeForm(TPlotStore::DefaultBudgetBytes);
        SetErrorBoxSink([this](const QString& text) {
            messages.push_back(text);
            buttonEnabledAtMessage = Find<QPushButton>("Button1")->isEnabled();
            idleAtMessage = QApplication::overrideCursor() == nullptr &&
                            !Find<QLineEdit>("Edit1")->isReadOnly();
        });
    }
    void TearDown() override { SetErrorBoxSink({}); }

    // A shown window whose point store has the given budget.
    void MakeForm(std::size_t budgetBytes) {
        form.reset();
        form = std::make_unique<TForm1>(nullptr, budgetBytes);
        form->show();
    }

    // Calls `action` once in every round of event processing that runs while the run is in
    // progress (and later ones, until the returned timer is gone).
    std::unique_ptr<QTimer> EveryRound(std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(0);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
        timer->start();
        return timer;
    }
    const TPlotStore& Store() const { return form->PointStore(); }

    template <typename T>
    T* Find(const char* name) const {
        T* widget = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QChart* Chart() const { return Find<QChartView>("Chart1")->chart(); }
    QLineSeries* Series(const char* name) const {
        for (QAbstractSeries* s : Chart()->series())
            if (s->objectName() == QLatin1String(name))
                return qobject_cast<QLineSeries*>(s);
        ADD_FAILURE() << "no series " << name;
        return nullptr;
    }
    QValueAxis* Axis(Qt::Orientation orientation) const {
        return qobject_cast<QValueAxis*>(Chart()->axes(orientation).value(0));
    }
    void SetText(const char* edit, const char* text) { Find<QLineEdit>(edit)->setText(text); }
    void Click() { Find<QPushButton>("Button1")->click(); }
    // A mouse click on a radio button's indicator (its middle may lie beyond its text, where
    // a click does nothing).
    void ClickIndicator(const char* name) {
        auto* button = Find<QRadioButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    std::unique_ptr<TForm1> form;
    std::vector<QString> messages;
    bool buttonEnabledAtMessage = false;
    // No busy cursor and no read-only edit when the error box came up.
    bool idleAtMessage = false;
};

TEST_F(MirethalWindow, OpensFixedAtItsDesignPositionWithItsCaption) {
    EXPECT_EQ(form->windowTitle(), "Tavorin");
    EXPECT_EQ(form->size(), QSize(713, 376));
    EXPECT_EQ(form->minimumSize(), QSize(713, 376));
    EXPECT_EQ(form->maximumSize(), QSize(713, 376));
    EXPECT_EQ(form->pos(), QPoint(246, 110));
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_FALSE(form->windowIcon().isNull());
}

TEST_F(MirethalWindow, ControlsCarryTheirTextsAndDefaults) {
    struct TextCase {
        const char* name;
        const char* text;
    };
    for (const TextCase c :
         {TextCase{"Edit1", "1e-4"}, TextCase{"Edit2", "40e-3"}, TextCase{"Edit3", "60"},
          TextCase{"Edit4", "4"}, TextCase{"Edit5", "1000"}, TextCase{"Edit6", "12"}})
        EXPECT_EQ(Find<QLineEdit>(c.name)->text(), c.text) << c.name;
    for (const TextCase c :
         {TextCase{"Label1", "step:="}, TextCase{"Label2", "tfinal:="}, TextCase{"Label3", "Vi:="},
          TextCase{"Label4", "Frecuencia:="}, TextCase{"Label5", "RL:="},
          TextCase{"Label6", "CL:="}, TextCase{"Label7", "Hz"}, TextCase{"Label8", "ohms"},
          TextCase{"Label9", "uF"}, TextCase{"Label10", "volts"}})
        EXPECT_EQ(Find<QLabel>(c.name)->text(), c.text) << c.name;
    EXPECT_FALSE(Find<QLabel>("Label11")->text().isEmpty());
    for (const TextCase c :
         {TextCase{"RadioButton1", "Euler"}, TextCase{"RadioButton2", "Trapecio"},
          TextCase{"RadioButton3", "Gear"}, TextCase{"RadioButton4", "Media Onda"},
          TextCase{"RadioButton5", "Onda Completa"}})
        EXPECT_EQ(Find<QRadioButton>(c.name)->text(), c.text) << c.name;
    EXPECT_EQ(Find<QGroupBox>("RadioGroup1")->title(), "Metodo de Integracion");
    EXPECT_EQ(Find<QGroupBox>("RadioGroup2")->title(), "Circuito");
    EXPECT_EQ(Find<QPushButton>("Button1")->text(), "Solver");
    EXPECT_EQ(form->findChild<QPushButton*>("Button2"), nullptr) << "no Stop button";

    EXPECT_TRUE(Find<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton5")->isChecked());

    auto* progress = Find<QProgressBar>("ProgressBar1");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_FALSE(progress->isTextVisible());
}

TEST_F(MirethalWindow, MethodAndWaveButtonsExcludeEachOtherOnlyWithinTheirPanel) {
    Find<QRadioButton>("RadioButton1")->click();
    EXPECT_FALSE(Find<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton4")->isChecked());
    Find<QRadioButton>("RadioButton5")->click();
    EXPECT_FALSE(Find<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
}

TEST_F(MirethalWindow, LabelsUseTheirBoldFonts) {
    for (const char* name : {"Label1", "Label2"}) {
        EXPECT_EQ(Find<QLabel>(name)->font().pixelSize(), 16) << name;
        EXPECT_TRUE(Find<QLabel>(name)->font().bold()) << name;
    }
    for (const char* name :
         {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10"}) {
        EXPECT_EQ(Find<QLabel>(name)->font().pixelSize(), 19) << name;
        EXPECT_TRUE(Find<QLabel>(name)->font().bold()) << name;
    }
    EXPECT_EQ(Find<QLabel>("Label11")->font().pixelSize(), 11);
    EXPECT_FALSE(Find<QLabel>("Label11")->font().bold());
}

TEST_F(MirethalWindow, EveryLabelsTextEndsBeforeTheNextControl) {
    // The stand-in for MS Sans Serif is the narrow face the layout is made for.
    EXPECT_EQ(QFontInfo(Find<QLabel>("Label4")->font()).family(), "DejaVu Sans Condensed");
    struct NeighbourCase {
        const char* label;
        const char* next; // nullptr: the window's right edge
    };
    for (const NeighbourCase c :
         {NeighbourCase{"Label1", "Edit1"}, NeighbourCase{"Label2", "Edit2"},
          NeighbourCase{"Label3", "Edit6"}, NeighbourCase{"Label10", "Label4"},
          NeighbourCase{"Label4", "Edit3"}, NeighbourCase{"Label7", "Label5"},
          NeighbourCase{"Label5", "Edit4"}, NeighbourCase{"Label8", "Label6"},
          NeighbourCase{"Label6", "Edit5"}, NeighbourCase{"Label9", nullptr},
          NeighbourCase{"Label11", nullptr}}) {
        const QLabel* label = Find<QLabel>(c.label);
        const int nextLeft = c.next != nullptr ? Find<QWidget>(c.next)->x() : form->width();
        const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
        // Drawn from the left of the label's contents, clipped at the label's right edge.
        const QRect contents = label->contentsRect();
        EXPECT_LE(contents.left() + textWidth, contents.right() + 1)
            << c.label << " is clipped: " << textWidth << " px in " << contents.width();
        EXPECT_LT(label->x() + contents.left() + textWidth, nextLeft)
            << c.label << " runs into " << (c.next != nullptr ? c.next : "the edge");
        EXPECT_LE(label->geometry().right() + 1, nextLeft) << c.label;
    }
}

TEST_F(MirethalWindow, TabOrderFollowsTheFormsOrder) {
    const std::vector<QString> expected{
        "Button1",      "Edit1",        "Edit2",        "Edit3",        "Edit4",        "Edit5",
        "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton5", "Edit6"};
    std::vector<QString> order;
    QWidget* w = Find<QPushButton>("Button1");
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order.push_back(w->objectName().isEmpty() ? w->metaObject()->className()
                                                      : w->objectName());
        w = w->nextInFocusChain();
    } while (w != Find<QPushButton>("Button1"));
    EXPECT_EQ(order, expected);
}

TEST_F(MirethalWindow, ChartShowsThreeColouredSeriesUnderItsTitle) {
    EXPECT_EQ(Chart()->title(), "Vi,Vo,Id<br>");
    struct SeriesCase {
        const char* name;
        QColor color;
    };
    for (const SeriesCase c :
         {SeriesCase{"Vi", QColor(255, 0, 0)}, SeriesCase{"Vo", QColor(0, 128, 0)},
          SeriesCase{"Id", QColor(255, 255, 0)}}) {
        QLineSeries* s = Series(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name(), c.name);
        EXPECT_EQ(s->color(), c.color) << c.name;
        EXPECT_FALSE(s->pointsVisible());
        EXPECT_FALSE(s->pointLabelsVisible());
        EXPECT_EQ(s->count(), 0);
    }
    EXPECT_TRUE(Chart()->legend()->isVisible());
    EXPECT_TRUE(Chart()->isBackgroundVisible());
    EXPECT_EQ(Chart()->backgroundBrush().gradient()->stops().front().second,
              QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(Chart()->backgroundBrush().gradient()->stops().back().second,
              QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(Chart()->plotAreaBackgroundBrush().style(), Qt::NoBrush);
}

TEST_F(MirethalWindow, SolverRunPlotsAndFitsTheAxes) {
    Click();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Store().PassCount(), 400u);
    EXPECT_EQ(Store().Time(0), 0.0);
    EXPECT_EQ(Store().Time(399), 0.04);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(Store().PointCount(s), 400u) << s;
        EXPECT_EQ(Store().Value(s, 0), 0.0) << s;
    }
    // Few points: the chart has them all.
    for (const char* name : {"Vi", "Vo", "Id"}) {
        ASSERT_EQ(Series(name)->count(), 400) << name;
        EXPECT_EQ(Series(name)->at(0), QPointF(0.0, 0.0)) << name;
        EXPECT_EQ(Series(name)->at(399).x(), 0.04) << name;
    }
    EXPECT_EQ(Axis(Qt::Horizontal)->min(), 0.0);
    EXPECT_EQ(Axis(Qt::Horizontal)->max(), 0.04);
    EXPECT_NEAR(Axis(Qt::Vertical)->max(), 12.0, 0.01);
    EXPECT_NEAR(Axis(Qt::Vertical)->min(), -12.0, 0.01);
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 100);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
}

TEST_F(MirethalWindow, BadFinalTimeLeavesTheChartAsItWas) {
    Click();
    const QList<QPointF> before = Series("Vo")->points();
    SetText("Edit2", "4O");
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "'4O' is not a valid floating point value.");
    EXPECT_TRUE(buttonEnabledAtMessage);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    EXPECT_EQ(Series("Vo")->points(), before);
    EXPECT_EQ(Series("Vi")->count(), 400);
    EXPECT_EQ(Series("Id")->count(), 400);
    EXPECT_EQ(Store().PassCount(), 400u);
}

TEST_F(MirethalWindow, StepRefusalIsShownInSpanishAndLeavesTheChartAsItWas) {
    Click();
    const QList<QPointF> before = Series("Vi")->points();
    SetText("Edit1", "0");
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "El paso debe ser mayor que cero y bastante grande para llevar el "
                           "tiempo hasta el tiempo final.");
    EXPECT_TRUE(buttonEnabledAtMessage);
    EXPECT_EQ(Series("Vi")->points(), before);
}

TEST_F(MirethalWindow, ZeroLoadIsRefusedInSpanishAndLeavesTheChartAsItWas) {
    Click();
    const QList<QPointF> before = Series("Vo")->points();
    SetText("Edit4", "0");
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "La resistencia de carga no debe ser cero (RL = 0 ohms: 1/RL no es finito).");
    EXPECT_TRUE(buttonEnabledAtMessage);
    EXPECT_TRUE(idleAtMessage);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    EXPECT_EQ(Series("Vo")->points(), before);
    EXPECT_EQ(Series("Vi")->count(), 400);
    EXPECT_EQ(Series("Id")->count(), 400);
    EXPECT_EQ(Store().PassCount(), 400u);

    SetText("Edit4", "4");
    Click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Series("Vo")->points(), before);
}

// A run that completes (no edit changed) or one that ends in an error from a bad text.
struct EndingCase {
    const char* edit; // nullptr: the defaults
    const char* text;
};

// Prints the case as the edit and its text, e.g. "Edit4 = cuatro", or "defaults".
void PrintTo(const EndingCase& c, std::ostream* os) {
    if (c.edit == nullptr)
        *os << "defaults";
    else
        *os << c.edit << " = " << c.text;
}

class MirethalWindowFocus : public MirethalWindow, public testing::WithParamInterface<EndingCase> {
  protected:
    void SetUp() override {
        MirethalWindow::SetUp();
        form->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(form->isActiveWindow());
        if (GetParam().edit != nullptr)
            SetText(GetParam().edit, GetParam().text);
    }
};

TEST_P(MirethalWindowFocus, SolverKeepsTheFocusItHadBeforeTheRun) {
    auto* button = Find<QPushButton>("Button1");
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    Click();
    EXPECT_TRUE(button->hasFocus());
    // The step edit took the focus for the run but keeps no selection a key would replace.
    EXPECT_FALSE(Find<QLineEdit>("Edit1")->hasSelectedText());
}

TEST_P(MirethalWindowFocus, FocusElsewhereStaysWhereItWas) {
    auto* edit = Find<QLineEdit>("Edit3");
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    Click();
    EXPECT_TRUE(edit->hasFocus());
}

TEST_P(MirethalWindowFocus, InactiveWindowGetsTheSolverBackAsTheWidgetToFocus) {
    // Another window is active (a message box, or under X without a window manager): the
    // window's focus widget is what gets the focus when it is activated again.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_FALSE(form->isActiveWindow());
    auto* button = Find<QPushButton>("Button1");
    button->setFocus();
    ASSERT_EQ(form->focusWidget(), button);
    Click();
    EXPECT_EQ(form->focusWidget(), button);
}

INSTANTIATE_TEST_SUITE_P(Endings, MirethalWindowFocus,
                         testing::Values(EndingCase{nullptr, nullptr}, EndingCase{"Edit1", "0"},
                                         EndingCase{"Edit4", "cuatro"}),
                         // Named after the edit given a bad text, e.g. "Edit4Bad";
                         // "Completes" for the defaults.
                         [](const testing::TestParamInfo<EndingCase>& info) {
                             return info.param.edit == nullptr
                                        ? std::string("Completes")
                                        : std::string(info.param.edit) + "Bad";
                         });

TEST_F(MirethalWindow, BadLoadResistanceLeavesTheChartEmpty) {
    Click();
    SetText("Edit4", "cuatro");
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "'cuatro' is not a valid floating point value.");
    EXPECT_TRUE(buttonEnabledAtMessage);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    for (const char* name : {"Vi", "Vo", "Id"})
        EXPECT_EQ(Series(name)->count(), 0) << name;
    EXPECT_EQ(Store().PassCount(), 0u);
}

TEST_F(MirethalWindow, ExhaustedNewtonIterationKeepsThePlottedPoints) {
    Find<QRadioButton>("RadioButton1")->click();
    Find<QRadioButton>("RadioButton5")->click();
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "EL nuemro de iteraciones a sido excedido!");
    EXPECT_TRUE(buttonEnabledAtMessage);
    EXPECT_TRUE(idleAtMessage) << "the box came up while the run was still in progress";
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(Store().PointCount(s), 94u) << s;
    for (const char* name : {"Vi", "Vo", "Id"})
        EXPECT_EQ(Series(name)->count(), 94) << name;
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 23);
}

// Records every point a run reports, with the window's default texts.
class TRecordingView final : public IMirethalRunView {
  public:
    std::map<TMirethalEdit, std::string> edits{
        {TMirethalEdit::Edit1, "1e-4"}, {TMirethalEdit::Edit2, "40e-3"},
        {TMirethalEdit::Edit3, "60"},   {TMirethalEdit::Edit4, "4"},
        {TMirethalEdit::Edit5, "1000"}, {TMirethalEdit::Edit6, "12"}};
    bool trapezoid = false;
    std::vector<double> times;
    std::array<std::vector<double>, 3> values;

    std::string EditText(TMirethalEdit edit) const override { return edits.at(edit); }
    bool RadioChecked(TMirethalRadio button) const override {
        return button == TMirethalRadio::RadioButton2 && trapezoid;
    }
    void SetSolverEnabled(bool) override {}
    void SeriesCleared() override {}
    void PointAppended(TMirethalSeries series, double t, double value) override {
        if (series == TMirethalSeries::Vi)
            times.push_back(t);
        values[static_cast<std::size_t>(series)].push_back(value);
    }
    void ProgressChanged(long long) override {}
    void PassesEnded() override {}
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(MirethalWindow, StoresExactlyWhatTheRunProduced) {
    Find<QRadioButton>("RadioButton2")->click();
    SetText("Edit2", "1");
    Click();
    ASSERT_TRUE(messages.empty());

    TRecordingView view;
    view.trapezoid = true;
    view.edits[TMirethalEdit::Edit2] = "1";
    TMirethalRunState state;
    RunMirethal(view, state);

    ASSERT_EQ(Store().PassCount(), view.times.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < view.times.size(); ++i) {
        differences += !SameBits(Store().Time(i), view.times[i]);
        for (int s = 0; s < 3; ++s)
            differences += !SameBits(Store().Value(s, i), view.values[s][i]);
    }
    EXPECT_EQ(differences, 0u);
    // 10001 points are more than the chart needs to draw them.
    EXPECT_LT(Series("Vo")->count(), 10001);
}

// Budget of the window's point store, final time typed, and the refusal expected.
struct PointLimitCase {
    const char* name;
    std::size_t budgetBytes;
    const char* finalTime;
    const char* message;
};

class MirethalWindowPointLimit : public MirethalWindow,
                                 public testing::WithParamInterface<PointLimitCase> {};

TEST_P(MirethalWindowPointLimit, RunBeyondTheBudgetIsRefusedBeforeTheChartChanges) {
    MakeForm(GetParam().budgetBytes);
    Click();
    ASSERT_TRUE(messages.empty());
    const QList<QPointF> before = Series("Vi")->points();
    const double bottomMax = Axis(Qt::Horizontal)->max();
    const double leftMin = Axis(Qt::Vertical)->min();

    SetText("Edit2", GetParam().finalTime);
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], GetParam().message);
    EXPECT_TRUE(buttonEnabledAtMessage);
    EXPECT_EQ(Series("Vi")->points(), before);
    EXPECT_EQ(Store().PassCount(), 400u);
    EXPECT_EQ(Axis(Qt::Horizontal)->max(), bottomMax);
    EXPECT_EQ(Axis(Qt::Vertical)->min(), leftMin);
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, MirethalWindowPointLimit,
    testing::Values(
        // One chunk of 8192 passes of a time and three values.
        PointLimitCase{"SmallBudget", 8192 * 4 * sizeof(double), "1",
                       "La simulación necesita 10000 puntos y el límite es 8191 puntos."},
        PointLimitCase{"AMillionSeconds", TPlotStore::DefaultBudgetBytes, "1e6",
                       "La simulación necesita 10000000000 puntos y el límite es 8388607 "
                       "puntos."}),
    [](const testing::TestParamInfo<PointLimitCase>& info) { return info.param.name; });

TEST_F(MirethalWindow, CloseDuringARunStopsItAndClosesTheWindowAfterwards) {
    SetText("Edit2", "30");
    bool closeAccepted = true;
    bool visibleAfterClose = false;
    QTimer::singleShot(0, form.get(), [&] {
        closeAccepted = form->close();
        visibleAfterClose = form->isVisible();
    });
    Click();
    EXPECT_FALSE(closeAccepted);
    EXPECT_TRUE(visibleAfterClose);
    // The run stopped early, showed nothing more and said nothing.
    EXPECT_GT(Store().PassCount(), 0u);
    EXPECT_LT(Store().PassCount(), 300001u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The window closes from the event loop, once the handler has returned.
    EXPECT_TRUE(form->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

// Euler on the full wave fails at its 95th point. After the failure the window hands the
// pending events to the loop once more, before the button is enabled; a close request handled
// there means the window is closing: no message, and it closes once the handler has returned.
TEST_F(MirethalWindow, CloseRequestedAfterARunFailedClosesWithoutAMessage) {
    Find<QRadioButton>("RadioButton1")->click();
    Find<QRadioButton>("RadioButton5")->click();
    bool closeRequested = false;
    bool closeAccepted = true;
    bool buttonEnabledAtClose = true;
    // Rounds during the run come every 16 passes: only the one after the failure sees 94.
    const auto closer = EveryRound([&] {
        if (Store().PassCount() == 94 && !closeRequested && form->isVisible()) {
            closeRequested = true;
            buttonEnabledAtClose = Find<QPushButton>("Button1")->isEnabled();
            closeAccepted = form->close();
        }
    });
    form->Button1Click();
    ASSERT_TRUE(closeRequested);
    EXPECT_FALSE(closeAccepted);
    EXPECT_FALSE(buttonEnabledAtClose);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(form->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.empty());
}

TEST_F(MirethalWindow, SolverTakesNoClickDuringARun) {
    auto* button = Find<QPushButton>("Button1");
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    SetText("Edit2", "10");
    bool enabledDuringRun = true;
    auto clicker = EveryRound([&] {
        enabledDuringRun = enabledDuringRun && button->isEnabled();
        QTest::mouseClick(button, Qt::LeftButton);
        form->Button1Click();
    });
    // Clicks still queued when the passes end reach the button while it is disabled.
    QObject::connect(Series("Vi"), &QXYSeries::pointsReplaced, [button] {
        const QPointF centre = QRectF(button->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                        Qt::LeftButton, Qt::NoModifier));
    });
    button->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(enabledDuringRun);
    // One run, whole: a second one from inside would have cleared the store under it.
    EXPECT_EQ(Store().PassCount(), 100001u);
    EXPECT_TRUE(messages.empty());
    clicker.reset();
    QObject::disconnect(Series("Vi"), &QXYSeries::pointsReplaced, nullptr, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(MirethalWindow, RunInputsTakeNoInputDuringARunAndAreRestored) {
    SetText("Edit2", "10");
    const char* const edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
    bool observed = false;
    const auto observer = EveryRound([&] {
        if (observed)
            return;
        observed = true;
        for (const char* name : edits) {
            auto* edit = Find<QLineEdit>(name);
            EXPECT_TRUE(edit->isReadOnly()) << name;
            EXPECT_TRUE(edit->isEnabled()) << name;
        }
        QTest::keyClicks(Find<QLineEdit>("Edit2"), "9");
        EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), "10");
        ClickIndicator("RadioButton1");
        EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
        // The method buttons stay live: the run reads them every pass.
        ClickIndicator("RadioButton5");
        EXPECT_TRUE(Find<QRadioButton>("RadioButton4")->isChecked());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    });
    Click();
    ASSERT_TRUE(observed);
    for (const char* name : edits)
        EXPECT_FALSE(Find<QLineEdit>(name)->isReadOnly()) << name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ClickIndicator("RadioButton5");
    EXPECT_TRUE(Find<QRadioButton>("RadioButton5")->isChecked());
}

TEST_F(MirethalWindow, ChartIsEmptiedWhenARunStartsAndFollowsIt) {
    Click();
    ASSERT_EQ(Series("Vi")->count(), 400);
    SetText("Edit2", "10");
    struct TRound {
        int points;
        double bottomMax;
        double lastTime;
    };
    std::vector<TRound> rounds;
    const auto observer = EveryRound([&] {
        rounds.push_back({static_cast<int>(Series("Vi")->count()), Axis(Qt::Horizontal)->max(),
                          Store().TimeRange().High});
        // Long enough for the next round to show the points so far.
        if (rounds.size() == 1)
            QThread::msleep(600);
    });
    Click();
    ASSERT_GE(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].points, 0) << "the previous run's curves are still shown";
    EXPECT_GT(rounds[1].points, 0);
    EXPECT_EQ(rounds[1].bottomMax, rounds[1].lastTime);
    EXPECT_LT(rounds[1].bottomMax, 10.0);
    EXPECT_EQ(Axis(Qt::Horizontal)->max(), 10.0);
}

// A run of a few hundred points a pixel column: the chart gets each column's first, lowest,
// highest and last point, which must still draw the whole column. Every column spans more
// than a period of Vi, so where Vi alone is drawn (below the other two curves) every pixel
// column of the plot holds Vi's colour; columns that do not match the ones Vi's 1-pixel pen
// draws into leave thin streaks of the background there.
TEST_F(MirethalWindow, DenseRunFillsEveryPixelColumnOfItsBand) {
    SetText("Edit2", "12");
    Click();
    ASSERT_TRUE(messages.empty());
    QLineSeries* vi = Series("Vi");
    ASSERT_NE(vi, nullptr);
    ASSERT_LT(static_cast<std::size_t>(vi->count()), Store().PassCount() / 50);
    QApplication::processEvents(); // a refresh queued by a moved plot area
    auto* view = Find<QChartView>("Chart1");
    const QImage image = view->grab().toImage();

    // Device pixel of a value of Vi on the grabbed picture.
    const auto pixel = [&](double t, double v) {
        const QPointF scene = Chart()->mapToScene(Chart()->mapToPosition(QPointF(t, v), vi));
        const QPoint widget = view->viewport()->mapTo(view, view->mapFromScene(scene));
        return QPointF(widget) * image.devicePixelRatio();
    };
    const double viLow = Store().ValueRange(0).Low;
    const double othersLow = std::min(Store().ValueRange(1).Low, Store().ValueRange(2).Low);
    ASSERT_LT(viLow, othersLow - 5.0);
    const double margin = 0.1 * (othersLow - viLow);
    const QPointF topLeft = pixel(Axis(Qt::Horizontal)->min(), othersLow - margin);
    const QPointF bottomRight = pixel(Axis(Qt::Horizontal)->max(), viLow + margin);
    const int left = static_cast<int>(std::ceil(topLeft.x())) + 1;
    const int right = static_cast<int>(std::floor(bottomRight.x())) - 1;
    const int top = static_cast<int>(std::ceil(topLeft.y()));
    const int bottom = static_cast<int>(std::floor(bottomRight.y()));
    ASSERT_GT(right - left, 200);
    ASSERT_GT(bottom - top, 20);

    const QRgb red = vi->color().rgb();
    std::vector<int> broken;
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y)
            if (image.pixel(x, y) != red) {
                broken.push_back(x);
                break;
            }
    std::string where;
    for (std::size_t i = 0; i < broken.size() && i < 10; ++i)
        where += " " + std::to_string(broken[i]);
    EXPECT_EQ(broken.size(), 0u) << "of " << right - left + 1 << " columns, at x =" << where;
}

// Texts for a run and the data limits the axes take from it.
struct AxisCase {
    const char* name;
    const char* step;
    const char* finalTime;
    double timeLow, timeHigh;
    double valueLow, valueHigh; // NaN: the store's limits
    // Every label fits whole (not so for times of many decimals, which are elided).
    bool labelsWhole = true;
};

class MirethalWindowAxes : public MirethalWindow, public testing::WithParamInterface<AxisCase> {};

TEST_P(MirethalWindowAxes, TakeTheDataLimitsWithRoundTicks) {
    // A run before, so that a scale kept from it would show.
    Click();
    const AxisCase& c = GetParam();
    SetText("Edit1", c.step);
    SetText("Edit2", c.finalTime);
    Click();
    ASSERT_TRUE(messages.empty());
    double valueLow = c.valueLow;
    double valueHigh = c.valueHigh;
    if (std::isnan(valueLow)) {
        TValueRange values;
        for (int s = 0; s < 3; ++s) {
            values.Include(Store().ValueRange(s).Low);
            values.Include(Store().ValueRange(s).High);
        }
        valueLow = values.Low;
        valueHigh = values.High;
    }
    struct {
        QValueAxis* axis;
        double low, high;
    } const axes[] = {{Axis(Qt::Horizontal), c.timeLow, c.timeHigh},
                      {Axis(Qt::Vertical), valueLow, valueHigh}};
    for (const auto& a : axes) {
        // The chart is small: at most six tick intervals leave the labels room.
        const TAxisScale scale = ComputeAxisScale(a.low, a.high, 6);
        EXPECT_EQ(a.axis->min(), scale.Min) << a.axis->objectName().toStdString();
        EXPECT_EQ(a.axis->max(), scale.Max) << a.axis->objectName().toStdString();
        EXPECT_EQ(a.axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(a.axis->tickInterval(), scale.Interval);
        EXPECT_EQ(a.axis->tickAnchor(), scale.Anchor);
        EXPECT_EQ(a.axis->labelFormat().toStdString(), AxisLabelFormat(scale));
    }
    if (!c.labelsWhole)
        return;
    // Every label is drawn whole, none elided for want of room.
    QApplication::processEvents();
    Find<QChartView>("Chart1")->grab();
    int labels = 0;
    for (QGraphicsItem* item : Chart()->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            text != nullptr && text->isVisible() && text->parentItem() != nullptr) {
            const QString label = text->toPlainText();
            EXPECT_FALSE(label.contains(QStringLiteral("...")) || label.contains(QChar(0x2026)))
                << label.toStdString();
            ++labels;
        }
    EXPECT_GT(labels, 8);
}

const double Nan = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Runs, MirethalWindowAxes,
    testing::Values(AxisCase{"Defaults", "1e-4", "40e-3", 0.0, 0.04, Nan, Nan},
                    // One point, (0, 0): both axes padded around it.
                    AxisCase{"OnePointAtZero", "40e-3", "40e-3", -1.0, 1.0, -1.0, 1.0},
                    // One point, (1e-13, 0), at a time too close to draw a span around it.
                    AxisCase{"OnePointAtATinyTime", "1e-4", "1e-13", 0.9e-13, 1.1e-13, -1.0, 1.0,
                             false},
                    // No point: the opening scale, not the previous run's.
                    AxisCase{"NoPoint", "1e-4", "0", 0.0, 1.0, 0.0, 1.0}),
    [](const testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

} // namespace

int main(int argc, char* argv[]) {
    // Qt aborts without a platform plugin; the tests need no screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Raduravud"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
