// Mirethal's main window under the offscreen platform: its controls and defaults, a run from
// the button, and how a failure reaches the error box.
#include "ErrorBox.h"
#include "UnitMirethal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

class MirethalWindow : public testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        SetErrorBoxSink([this](const QString& text) {
            messages.push_back(text);
            buttonEnabledAtMessage = Find<QPushButton>("Button1")->isEnabled();
        });
    }
    void TearDown() override { SetErrorBoxSink({}); }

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

    std::unique_ptr<TForm1> form;
    std::vector<QString> messages;
    bool buttonEnabledAtMessage = false;
};

TEST_F(MirethalWindow, OpensFixedAtItsDesignPositionWithItsCaption) {
    EXPECT_EQ(form->windowTitle(), "Tavorin");
    EXPECT_EQ(form->size(), QSize(713, 376));
    EXPECT_EQ(form->minimumSize(), QSize(713, 376));
    EXPECT_EQ(form->maximumSize(), QSize(713, 376));
    EXPECT_EQ(form->pos(), QPoint(246, 110));
    EXPECT_EQ(form->font().pixelSize(), 11);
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
}

TEST_F(MirethalWindow, ExhaustedNewtonIterationKeepsThePlottedPoints) {
    Find<QRadioButton>("RadioButton1")->click();
    Find<QRadioButton>("RadioButton5")->click();
    Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "EL nuemro de iteraciones a sido excedido!");
    EXPECT_TRUE(buttonEnabledAtMessage);
    for (const char* name : {"Vi", "Vo", "Id"})
        EXPECT_EQ(Series(name)->count(), 94) << name;
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 23);
}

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
