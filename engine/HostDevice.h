// Accounting and test hooks of the host-memory device library (HostDevice.cpp), which keeps
// "device" blocks in host memory because these machines have no graphics processor.
// Exports (namespace devlib::hostmem): BlocksInUse, BytesInUse, AllocationCount,
// ReleaseCallCount, FailAllocations, LastStoredError, LibraryStarted.
//
// The host-memory library needs no start-up: its handle is valid for the whole life of the
// process, so tests and benchmarks may use TVec, TMtx and CuLUSolve without a TDeviceSession.
// cublasInit and cublasShutdown only record whether a session is open; shut-down also hands
// the cached blocks back to the system. Like the engine, the library is single-threaded: all
// calls come from one thread, one after another, and nothing is locked.
#pragma once

#include "CuBlas_API.h"

#include <cstddef>

namespace devlib::hostmem {

// Blocks handed out by cudaMalloc and not yet released, and the bytes asked for with them.
int BlocksInUse() noexcept;
std::size_t BytesInUse() noexcept;

// Blocks handed out by cudaMalloc since the process started (failed and empty requests
// excluded). Only grows; measure an operation by the difference.
long long AllocationCount() noexcept;

// Calls of cudaFree since the process started, nil included. Only grows.
long long ReleaseCallCount() noexcept;

// Makes cudaMalloc fail `count` times (status cudaErrorMemoryAllocation, nil address) after
// letting the next `succeedFirst` requests through. A later call replaces an earlier one;
// FailAllocations(0) disarms it.
void FailAllocations(int count, int succeedFirst = 0) noexcept;

// The status the last cublasSetError stored (the engine itself never reads it).
cublasStatus_t LastStoredError() noexcept;

// True between cublasInit and cublasShutdown.
bool LibraryStarted() noexcept;

} // namespace devlib::hostmem
