// Tavorin's main window: the shared main window set up for the plain rectifier with RC load,
// plotting its three unknowns.
// Exports: UnitTavorin::Form1Config, UnitTavorin::TForm1.
#pragma once

#include "MainWindow.h"

namespace UnitTavorin {

// Caption, method-group geometry, credit position and circuit of Tavorin's window.
TMainWindowConfig Form1Config();

class TForm1 : public TMainWindow {
  public:
    explicit TForm1(QWidget* parent = nullptr) : TMainWindow(Form1Config(), parent) {}
};

} // namespace UnitTavorin
