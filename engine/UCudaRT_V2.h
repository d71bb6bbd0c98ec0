// The device runtime calls the engine makes: allocation, release and copies of device memory
// and the choice of device.
// Exports (namespace devlib): cudaError_t and its codes, cudaMemcpyKind, cudaMalloc, cudaFree,
// cudaMemcpy, cudaSetDevice.
#pragma once

#include <cstddef>

// Every device library call of the engine goes through namespace devlib. This build implements
// it in host memory (HostDevice.cpp); a build for a real graphics processor swaps that one file
// for one that forwards to the vendor libraries.
namespace devlib {

enum cudaError_t : int {
    cudaSuccess = 0,
    cudaErrorInvalidValue = 1,
    cudaErrorMemoryAllocation = 2,
    cudaErrorInvalidDevice = 10,
    cudaErrorInvalidDevicePointer = 17,
};

enum cudaMemcpyKind : int {
    cudaMemcpyHostToHost = 0,
    cudaMemcpyHostToDevice = 1,
    cudaMemcpyDeviceToHost = 2,
    cudaMemcpyDeviceToDevice = 3,
};

// Allocates a device block of at least `size` bytes into *devPtr. A size of 0 succeeds and
// yields nil. On failure *devPtr is set to nil, so later calls on it do nothing.
cudaError_t cudaMalloc(void** devPtr, std::size_t size) noexcept;

// Releases a block that cudaMalloc returned. Nil is accepted and does nothing.
cudaError_t cudaFree(void* devPtr) noexcept;

// Copies `count` bytes; when it returns the bytes reflect every call made before it.
cudaError_t cudaMemcpy(void* dst, const void* src, std::size_t count, cudaMemcpyKind kind) noexcept;

// Selects the device of every later call; only device 0 exists.
cudaError_t cudaSetDevice(int device) noexcept;

} // namespace devlib
