// Quenlor's main window: the shared main window set up for the rectifier with linear voltage
// regulator, plotting the six node voltages.
// Exports: UnitQuenlor::Form1Config, UnitQuenlor::TForm1.
#pragma once

#include "MainWindow.h"

namespace UnitQuenlor {

// Caption, method-group geometry, credit position and circuit of Quenlor's window.
TMainWindowConfig Form1Config();

class TForm1 : public TMainWindow {
  public:
    explicit TForm1(QWidget* parent = nullptr) : TMainWindow(Form1Config(), parent) {}
};

} // namespace UnitQuenlor
