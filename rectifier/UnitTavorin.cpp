// Tavorin's main window: the rectifier circuit and the layout details of its window.
#include "UnitTavorin.h"

#include "Rectifier.h"

namespace UnitTavorin {

TMainWindowConfig Form1Config() {
    TMainWindowConfig config;
    config.Caption = QStringLiteral("DC Rectifier Circuit with RC Filter Load");
    config.MethodGroupCaption = QStringLiteral("Integration Method");
    config.MethodPanelHeight = 105;
    config.MethodGroupTop = 8;
    config.MethodGroupHeight = 89;
    config.MethodButtonTops = {24, 40, 56, 72};
    config.CreditPosition = QPoint(456, 552);
    config.MakeCircuit = MakeRec;
    // Supply voltage, output voltage and supply current; Series4 to Series6 stay empty.
    config.PlottedSeries = 3;
    return config;
}

} // namespace UnitTavorin
