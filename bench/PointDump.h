// Printing of a run's points as hex floats, shared by the dump programs.
// Exports: TRow, PrintRun.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One point: the time and the value of each plotted series, in series order.
using TRow = std::vector<double>;

// Prints a run's name, its point count and its points, one per line.
inline void PrintRun(const std::string& name, const std::vector<TRow>& rows) {
    std::printf("run %s points %zu\n", name.c_str(), rows.size());
    for (const TRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            std::printf(i == 0 ? "%a" : " %a", row[i]);
        std::printf("\n");
    }
}
