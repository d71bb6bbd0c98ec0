// Lets a long run hand pending window events to Qt at a bounded rate, and keeps the chart
// showing the run as it goes.
// Exports: TRunEventPump.
#pragma once

#include <chrono>
#include <cstddef>

class TChartFeed;

// One per run, created when the run starts; Pass() is called once per pass, after the pass's
// points are stored. It counts passes and reads the steady clock only every
// PassesPerClockRead passes; when EventInterval has passed since the last round it asks the
// chart feed (if any) for its live refresh (itself at most twice a second) and then processes
// the pending events once (QCoreApplication::processEvents): a click on Stop, a close request,
// repaints. Flush() processes pending events once more, for use before the run button is
// enabled again (while it is still disabled, so no click made during the run reaches it).
//
// Whatever the processed events do runs inside Pass(): the window must keep its run's inputs
// read-only and refuse re-entry (a second run) while a run is in progress.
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
