// Progress percentages on a progress bar.
#include "ProgressDisplay.h"

#include <QProgressBar>

void ShowProgress(QProgressBar& bar, long long percent) {
    if (percent < bar.minimum())
        return;
    // Compared as long long: the percentage is converted only once it lies in the bar's range.
    const int value = percent > bar.maximum() ? bar.maximum() : static_cast<int>(percent);
    if (value != bar.value())
        bar.setValue(value);
}
