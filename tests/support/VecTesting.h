// Building engine vectors from plain values and reading them back, for tests.
// Exports: MakeVec, ValuesOf.
#pragma once

#include "CuBlasMtxVec.h"

#include <vector>

inline TVec MakeVec(const std::vector<double>& values) {
    TVec v;
    v.SetLength(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.SetValue(static_cast<int>(i), values[i]);
    return v;
}

inline std::vector<double> ValuesOf(const TVec& v) {
    std::vector<double> values;
    for (int i = 0; i < v.Length(); ++i)
        values.push_back(v.GetValue(i));
    return values;
}
