// Quenlor's main window: the regulator circuit and the layout details of its window.
#include "UnitQuenlor.h"

#include "RectifierRegulator.h"

namespace UnitQuenlor {

TMainWindowConfig Form1Config() {
    TMainWindowConfig config;
    config.Caption =
        QStringLiteral("DC Rectifier with Linear Voltage Regulator and RC Filter Load");
    config.MethodGroupCaption = QStringLiteral("Integration Methods:");
    config.MethodPanelHeight = 121;
    config.MethodGroupTop = 0;
    config.MethodGroupHeight = 113;
    config.MethodButtonTops = {16, 40, 64, 88};
    config.CreditPosition = QPoint(448, 544);
    config.MakeCircuit = MakeRecReg;
    config.PlottedSeries = 6; // node voltages 1 to 6; the supply current is not plotted
    return config;
}

} // namespace UnitQuenlor
