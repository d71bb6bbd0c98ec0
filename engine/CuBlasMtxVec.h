// The engine's containers and device LU solve.
// Exports: TVec (vector of doubles), TMtx (square column-major matrix), CuLUSolve,
// TDeviceSession (starts the device library for the life of the program).
#pragma once

#include <vector>

// A vector of doubles kept in host memory. Element access is plain host access with no index
// check; every arithmetic operation copies its operands to the device, makes one BLAS call,
// copies the result back and releases its device memory before it returns.
class TVec {
  public:
    TVec() = default;

    void SetLength(int n);
    void Resize(int n) { SetLength(n); }
    int Length() const { return FLength; }

    double GetValue(int i) const { return FValues[static_cast<std::size_t>(i)]; }
    void SetValue(int i, double v) { FValues[static_cast<std::size_t>(i)] = v; }

    void Add(const TVec& v);        // Self := Self + V on the device
    void Sub(const TVec& v);        // Self := Self - V on the device
    void Scale(double a);           // Self := a * Self on the device
    void Zero();                    // Self := 0.0 * Self on the device
    double Norm2() const;           // Euclidean norm, computed on the device
    void CopyFrom(const TVec& src); // keeps its own length, takes src's first elements

    const double* Data() const { return FValues.data(); }
    double* Data() { return FValues.data(); }

  private:
    int FLength = 0;
    std::vector<double> FValues;
};

// Not an assignment: Self keeps its length and takes the first elements of src. The values
// are copied into Self's own array (reused, so a run allocates nothing here), which shares no
// storage with src. A source shorter than Self leaves the elements past its end 0.0, so the
// array always holds as many elements as the length says. Inline: the solver copies vectors
// between almost all of its device operations.
inline void TVec::CopyFrom(const TVec& src) {
    if (&src == this)
        return;
    const int taken = src.FLength < FLength ? src.FLength : FLength;
    double* to = FValues.data();
    const double* from = src.FValues.data();
    // One element at a time: the values were mostly stored one by one just before, and a block
    // copy would read them with wider loads, which wait for those stores to reach the cache
    // instead of taking their data directly. The empty asm keeps the compiler from turning the
    // loop into a block-copy call or vector moves.
    for (int i = 0; i < taken; ++i) {
        double value = from[i];
        asm("" : "+x"(value));
        to[i] = value;
    }
    for (int i = taken; i < FLength; ++i)
        to[i] = 0.0;
}

// A matrix of doubles in host memory, column-major; element (i, j) at i + Rows * j.
class TMtx {
  public:
    TMtx() = default;

    void SetSize(int rows, int cols);
    void SetColumn(const TVec& v, int col);
    int Rows() const { return FRows; }
    double GetValue(int row, int col) const;

    const double* Data() const { return FValues.data(); }
    double* Data() { return FValues.data(); }

  private:
    int FRows = 0;
    std::vector<double> FValues;
};

// Solves A * X = B on the device by Gaussian elimination with partial pivoting. Returns early,
// leaving X as it was, at a pivot whose magnitude is below 1e-15. A and B are not changed.
void CuLUSolve(const TMtx& A, const TVec& B, TVec& X);

// Starts the device library (library start-up, then device 0) when constructed and shuts it
// down when destroyed. One instance lives in each program's main, around the window.
class TDeviceSession {
  public:
    TDeviceSession();
    ~TDeviceSession();
    TDeviceSession(const TDeviceSession&) = delete;
    TDeviceSession& operator=(const TDeviceSession&) = delete;
};
