// An observer that keeps every point a run reports, series by series, as chart points.
// Exports: TRecordingObserver.
#pragma once

#include "MainWindow.h"
#include "SimulationRun.h"

#include <QList>
#include <QPointF>

#include <array>
#include <cstddef>

class TRecordingObserver final : public TRunObserver {
  public:
    void SeriesCleared() override {
        for (auto& s : Points)
            s.clear();
    }
    void PointAppended(int series, double time, double value) override {
        Points[static_cast<std::size_t>(series)].append(QPointF(time, value));
    }
    void ProgressChanged(long long) override {}

    std::array<QList<QPointF>, TMainWindow::SeriesCount> Points;
};
