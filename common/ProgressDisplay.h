// How the windows show a run's progress percentage on their bars.
// Exports: ShowProgress.
#pragma once

class QProgressBar;

// Sets the bar to percent: a value above its range shows the maximum (a run's last pass may
// report 100 or far more), a value below it leaves the bar where it was. The bar repaints at
// once on every setValue, even an unchanged one, so it is set only on a change.
void ShowProgress(QProgressBar& bar, long long percent);
