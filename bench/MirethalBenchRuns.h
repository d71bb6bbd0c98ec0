// Mirethal's side of the window benchmark, kept in a translation unit of its own because its
// vector and matrix classes share their names with the engine's.
// Exports: MakeMirethalWindow, RunMirethalAlone.
#pragma once

#include <memory>

class QWidget;

// Mirethal's main window, not yet shown.
std::unique_ptr<QWidget> MakeMirethalWindow();

// One run through the run API alone, with the window's default texts (Gear) and the given final
// time, keeping nothing.
void RunMirethalAlone(double finalTime);
