// Bounded-rate event processing during a run.
#include "RunEventPump.h"

#include "ChartFeed.h"

#include <QCoreApplication>
#include <QEventLoop>

TRunEventPump::TRunEventPump(TChartFeed* feed)
    : FFeed(feed), FNextRound(std::chrono::steady_clock::now() + EventInterval) {}

void TRunEventPump::ClockCheck() {
    FPassesSinceClock = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now < FNextRound)
        return;
    if (FFeed != nullptr)
        FFeed->LiveRefresh();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FEventRounds++;
    // Counted from the end of the round, so slow event handling cannot eat the run's time.
    FNextRound = std::chrono::steady_clock::now() + EventInterval;
}

void TRunEventPump::Flush() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FEventRounds++;
}
