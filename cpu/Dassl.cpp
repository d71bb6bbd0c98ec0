// Mirethal's fixed-step integrator: one damped Newton iteration shared by the four routines.
#include "Dassl.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr double Tolerance = 1e-6;    // on the unweighted Euclidean norm of the residual
constexpr double Perturbation = 1e-7; // absolute, the same for every component
constexpr double ConsistentBound = 0.7;

// How one routine ties the derivative to the iterate and how hard it tries.
struct TNewtonSetup {
    // ConsistentState holds the derivative at a fixed vector; the step routines use
    // y' = alpha * y + c.
    const TVec* fixedDerivative = nullptr;
    double alpha = 0.0;
    TVec c;
    // Added to every residual evaluation (the trapezoidal rule's start-point term).
    const TVec* constantTerm = nullptr;
    int newtonLimit = 0;
    int halvingLimit = 0;
    bool boundUpdate = false;
};

class TNewton {
  public:
    TNewton(const TNewtonSetup& setup, const TResidualProc& F, double T, std::size_t n)
        : setup_(setup), F_(F), T_(T), n_(n) {}

    TVec Derivative(const TVec& y) const {
        if (setup_.fixedDerivative != nullptr)
            return *setup_.fixedDerivative;
        TVec yp(n_);
        for (std::size_t i = 0; i < n_; ++i)
            yp[i] = setup_.alpha * y[i] + setup_.c[i];
        return yp;
    }

    TVec Residual(const TVec& y, const TVec& yp) const {
        TVec r(n_);
        F_(y, yp, r, T_);
        if (setup_.constantTerm != nullptr)
            r = r + *setup_.constantTerm;
        return r;
    }

    // Iterates from (y, yp) and returns [y; y'] at the end.
    TVec Solve(TVec y, TVec yp) const {
        TVec R = Residual(y, yp);
        double r = R.Norm();
        TMtx M(n_);
        int k = 0;
        // Strict comparisons throughout: a NaN norm ends the loop (and a NaN trial is taken).
        while (r > Tolerance) {
            const TVec ys = y;
            const TVec yps = yp;
            ++k;
            if (k == setup_.newtonLimit)
                throw EDassl();

            // Columns are residual differences, not divided by the perturbation: M ~ delta*J.
            for (std::size_t i = 0; i < n_; ++i) {
                y[i] = y[i] + Perturbation;
                if (setup_.fixedDerivative == nullptr)
                    yp[i] = yp[i] + setup_.alpha * Perturbation;
                M.SetColumn(i, Residual(y, yp) - R);
                y[i] = ys[i];
                yp[i] = yps[i];
            }
            TVec d = Perturbation * LUSolve(M, R);
            if (setup_.boundUpdate)
                for (std::size_t j = 0; j < n_; ++j)
                    if (std::fabs(d[j]) > ConsistentBound)
                        d[j] = std::copysign(ConsistentBound, d[j]);

            y = ys - d;
            yp = Derivative(y);
            double rt = Residual(y, yp).Norm();
            // Halving: only y goes back to its saved value; when the search gives up, yp keeps
            // the derivative of the last trial.
            int j = 0;
            while (rt > r) {
                ++j;
                y = ys;
                if (j == setup_.halvingLimit)
                    break;
                y = ys - std::ldexp(1.0, -j) * d;
                yp = Derivative(y);
                rt = Residual(y, yp).Norm();
            }
            R = Residual(y, yp);
            r = R.Norm();
        }
        return Concat(y, yp);
    }

  private:
    const TNewtonSetup& setup_;
    const TResidualProc& F_;
    double T_;
    std::size_t n_;
};

// The step routines' predictor y = Y + YP / alpha and its derivative.
void SolveStep(const TNewtonSetup& setup, const TVec& Y, const TVec& YP, const TResidualProc& F,
               double T, TVec& Res) {
    const std::size_t n = Y.Length();
    Res.SetLength(2 * n);
    TNewton newton(setup, F, T, n);
    TVec y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = Y[i] + YP[i] / setup.alpha;
    TVec yp = newton.Derivative(y);
    Res = newton.Solve(std::move(y), std::move(yp));
}

// c = -alpha * Y.
TVec ScaledNegative(double alpha, const TVec& Y) {
    TVec c(Y.Length());
    for (std::size_t i = 0; i < Y.Length(); ++i)
        c[i] = -alpha * Y[i];
    return c;
}

} // namespace

EDassl::EDassl() : std::runtime_error("EL nuemro de iteraciones a sido excedido!") {}

void ConsistentState(const TVec& Y, const TVec& YP, const TResidualProc& F, double T, TVec& Res) {
    const std::size_t n = Y.Length();
    Res.SetLength(2 * n);
    TNewtonSetup setup;
    setup.fixedDerivative = &YP;
    setup.newtonLimit = 3000;
    setup.halvingLimit = 9;
    setup.boundUpdate = true;
    TNewton newton(setup, F, T, n);
    Res = newton.Solve(Y, YP);
}

void EulerStep(const TVec& Y, const TVec& YP, const TResidualProc& F, double T, double H,
               TVec& Res) {
    TNewtonSetup setup;
    setup.alpha = 1.0 / H;
    setup.c = ScaledNegative(setup.alpha, Y);
    setup.newtonLimit = 3000;
    setup.halvingLimit = 9;
    SolveStep(setup, Y, YP, F, T, Res);
}

void TrapezoidStep(const TVec& Y, const TVec& /*YPrev*/, const TVec& YP, double T,
                   const TResidualProc& F, double H, TVec& Res) {
    const std::size_t n = Y.Length();
    Res.SetLength(2 * n);
    // The start point's residual with a zero derivative, added to every evaluation.
    TVec startTerm(n);
    F(Y, TVec(n), startTerm, T - H);
    TNewtonSetup setup;
    setup.alpha = 2.0 / H;
    setup.c = ScaledNegative(setup.alpha, Y);
    setup.constantTerm = &startTerm;
    setup.newtonLimit = 300;
    setup.halvingLimit = 20;
    SolveStep(setup, Y, YP, F, T, Res);
}

void GearStep(const TVec& Y, const TVec& YPrev, const TVec& YP, double T, const TResidualProc& F,
              double H, TVec& Res) {
    const std::size_t n = Y.Length();
    const double twoOverH = 2.0 / H;
    const double twoH = 2.0 * H;
    TNewtonSetup setup;
    setup.alpha = 3.0 / twoH;
    setup.c = TVec(n);
    for (std::size_t i = 0; i < n; ++i)
        setup.c[i] = -twoOverH * Y[i] + YPrev[i] / twoH;
    setup.newtonLimit = 300;
    setup.halvingLimit = 10;
    SolveStep(setup, Y, YP, F, T, Res);
}
