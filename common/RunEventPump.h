// Lets a long run hand pending window events to Qt at a bounded rate, and keeps the chart
// showing the run as it goes.
// Exports: TRunEventPump.
#pragma once

#include <chrono>
#include <cstddef>

class TChartFeed;

// One per run, created when the run starts; Pass() is called once per pass, at the same place
// in every pass (where the pass reports its progress, or after its last point), so the events
// it processes see every point of the earlier passes. It counts passes and reads the steady
// clock only every PassesPerClockRead passes; when EventInterval has passed since the last round
// it asks the chart feed (if any) for its live refresh (itself at most twice a second) and then
// processes the pending events once (QCoreApplication::processEvents): a click on Stop, a close
// request, repaints.
//
// Flush() processes pending events once more, after the run however it ended and before the run
// button is enabled again (while it is still disabled, so no click made during the run reaches
// it). It belongs in the normal flow, never in a destructor: one may run while an exception
// unwinds the stack, where an exception from an event handler would end the program.
//
// Whatever the processed events do runs inside Pass() or Flush(): the window must keep its run's
// inputs read-only and refuse re-entry (a second run) while a run is in progress.
class TRunEventPump {
  public:
    static constexpr unsigned PassesPerClockRead = 16;
    static constexpr std::chrono::milliseconds EventInterval{50};

    explicit TRunEventPump(TChartFeed* feed = nullptr);

    void Pass() {
        if (++FPassesSinceClock >= PassesPerClockRead) [[unlikely]]
            ClockCheck();
    }
    void Flush();

    // Rounds of event processing so far, Flush() included (for tests).
    std::size_t EventRounds() const { return FEventRounds; }

  private:
    void ClockCheck();

    TChartFeed* FFeed;
    unsigned FPassesSinceClock = 0;
    std::chrono::steady_clock::time_point FNextRound;
    std::size_t FEventRounds = 0;
};
