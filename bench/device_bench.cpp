// Cost of the engine's device operations on the host-memory device library: TVec.Add and
// TVec.Norm2 on 7 elements, CuLUSolve of order 3 and 7. Each reports the device blocks it
// allocates per call.
#include "CuBlasMtxVec.h"
#include "HostDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Element i is sin(offset + i). For n = 3 and offset 0 this gives sin 0, sin 1 and sin 2.
TVec MakeVec(int n, double offset) {
    TVec v;
    v.SetLength(n);
    for (int i = 0; i < n; ++i)
        v.SetValue(i, std::sin(offset + i));
    return v;
}

// A well-conditioned matrix whose pivots need row interchanges.
TMtx MakeMtx(int n) {
    TMtx m;
    m.SetSize(n, n);
    // Storage is column-major, at index i + n*j. Adding 4 where i == (j + 1) % n puts each
    // column's largest entry, between 3 and 5, off the diagonal, so partial pivoting swaps rows.
    // For n = 3, column 0 pivots on row 1 and column 2 on row 0.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m.Data()[i + n * j] = std::sin(1.0 + i * 7 + j * 3) + (i == (j + 1) % n ? 4.0 : 0.0);
    return m;
}

void ReportAllocations(benchmark::State& state, long long before) {
    // kAvgIterations divides the total allocation count by the iteration count, giving allocations
    // per call.
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(devlib::hostmem::AllocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}

void BM_VecAdd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TVec self = MakeVec(n, 0.0);
    const TVec other = MakeVec(n, 1.0);
    // The count is taken after setup, so MakeVec's allocations are left out.
    const long long before = devlib::hostmem::AllocationCount();
    for (auto _ : state) {
        self.Add(other);
        benchmark::DoNotOptimize(self.Data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_VecAdd)->Arg(7);

void BM_VecNorm2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TVec v = MakeVec(n, 0.0);
    const long long before = devlib::hostmem::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(v.Norm2());
    ReportAllocations(state, before);
}
BENCHMARK(BM_VecNorm2)->Arg(7);

void BM_LUSolve(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TMtx A = MakeMtx(n);
    const TVec B = MakeVec(n, 2.0);
    TVec X;
    // X is sized once, outside timing, so each CuLUSolve call writes into the same vector.
    X.SetLength(n);
    const long long before = devlib::hostmem::AllocationCount();
    for (auto _ : state) {
        CuLUSolve(A, B, X);
        benchmark::DoNotOptimize(X.Data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_LUSolve)->Arg(3)->Arg(7);

} // namespace

BENCHMARK_MAIN();
