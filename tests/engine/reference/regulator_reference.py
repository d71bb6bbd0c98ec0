#!/usr/bin/env python3
"""Independent reference for Quenlor's regulator runs.

Recomputes, in plain Python floats (IEEE doubles; math.exp and math.sin call the C library's
exp and sin), the runs that Quenlor makes with its default inputs: the twelve-element regulator
circuit (sine or rectified-sine supply, diode, filter capacitor, two Ebers-Moll NPN transistors,
zener reference, divider, load RL parallel CL), its residual assembled node row by node row in
the circuit's element order, the consistent initial state (damped Newton on F(x, 0, 0) = 0),
the step kernels BE, TR, BDF2 and TRBDF2 with their Newton iteration (forward-difference
iteration matrix with undivided columns, LU with partial pivoting that gives up at a pivot
below 1e-15, update times 1e-7, one damped retry from the step's start state), the
predictor-corrector error estimate with the step-size rule, and the run loop (start point
plotted twice, last-step clamp). The arithmetic is done in the order the engine performs it, so
that the iteration path and the results can be compared with the engine's to the last bits.

It is not part of the test suite and needs nothing but Python 3:

    python3 tests/engine/reference/regulator_reference.py [METHOD] [half|full] [options]

    METHOD    BE, TR, BDF2 or TRBDF2 (default BE)
    --points  print every point: index, time, x[0] .. x[6] as hex floats, then the number of
              damped retries and of Newton loops that hit the limit in the step that made it
    --retries list only the points whose step fired the damped retry (decimal)
    --point K print point K (0 and 1 are the start point) in decimal: time, x[0] .. x[6]
    --compare FILE
              compare with the points of one engine run, one line per point: the time and the
              values as hex floats (the lines that build/bin/run_dump prints under a run's
              heading, e.g. "run engine/Regulator/TR/Defaults"); prints, per point, the time
              difference and the largest relative difference of the values
    --fault a|b|c|d|e
              recompute with one deliberate change of the iteration (to see how far it moves
              a pinned point): a: TR right-hand side without the start-point residual;
              b: no damped retry; c: retry from the updated iterate; d: damping 0.5;
              e: a norm of exactly the tolerance counts as above it
    --pure-exponential
              transistor junctions without the linear continuation above 40 thermal voltages

Defaults of the run: step 1e-4, 60 Hz, RL 40 ohm, CL 100 uF, amplitude 60 V, final time 40 ms.
"""

import math
import sys

# ---------------------------------------------------------------- run inputs

STEP = 1e-4
FREQ = 60.0
RL = 40.0
CL = 1e-4  # 100 uF, the nearest double
VI = 60.0
TFINAL = 40e-3

FAULT = None  # one of "a".."e" when a deliberate change is asked for

N = 7  # node voltages 1..6 at 0..5, the supply's branch current at 6

# ---------------------------------------------------------------- circuit


def exp(x):
    """The C library's exp, with +inf on overflow as in IEEE arithmetic."""
    try:
        return math.exp(x)
    except OverflowError:
        return math.inf


PURE_EXPONENTIAL = False  # --pure-exponential: junction law without the linear continuation


def junction(v):
    """Ebers-Moll junction current g(v) = Is (exp(38.78 v) - 1).

    As in the engine's transistor model, the exponential is continued along its tangent above
    38.78 v = 40 (about 1.03 V): Newton trial points of the first steps go beyond it. Without
    the continuation (--pure-exponential) the first step is unchanged, the second differs by
    about 2e-4 relative, and the difference dies away within a few milliseconds."""
    x = 38.78 * v
    if x > 40.0 and not PURE_EXPONENTIAL:
        return 1.436e-14 * (exp(40.0) * (x - 40.0 + 1.0) - 1.0)
    return 1.436e-14 * (exp(x) - 1.0)


def bjt(vb, vc, ve):
    """Ebers-Moll NPN: (IB, IC, IE), IB and IC into the device, IE out at the emitter."""
    gbe = junction(vb - ve)
    gbc = junction(vb - vc)
    ic = 0.99 * gbe - gbc + 1e-12 * (vc - vb)
    ie = gbe - 0.5 * gbc + 1e-12 * (vb - ve)
    ib = ie - ic
    return ib, ic, ie


def diode(v):
    """Diode with Ids 1e-6, Vt 0.04, linear continuation above 15 Vt, 1e8 ohm in parallel."""
    x = v / 0.04
    if x > 15.0:
        return 1e-6 * (exp(15.0) * (x + 1.0 - 15.0) - 1.0) + v / 1e8
    return 1e-6 * (exp(x) - 1.0) + v / 1e8


def zener(v):
    """Breakdown-only zener of 5 V with 5 S: current from its first terminal to its second."""
    return (abs(v - 5.0) + v - 5.0) * (0.5 * 5.0)


class Regulator:
    def __init__(self, full_wave):
        self.full_wave = full_wave
        self.omega = (2.0 * math.pi) * FREQ
        self.evaluations = 0

    def source(self, t):
        s = math.sin(self.omega * t)
        if self.full_wave:
            s = abs(s)
        return VI * s

    def residual(self, x, xp, t):
        """F(x, x', t): Kirchhoff rows of nodes 1..6, then the supply's constraint row."""
        self.evaluations += 1
        f = [0.0] * N
        # supply, node 1 to ground; branch current x[6] delivered into node 1
        vs = self.source(t)
        f[0] -= x[6]
        f[6] = x[0] - vs
        # R1 2200 between nodes 4 and 5
        i = (x[3] - x[4]) / 2200.0
        f[3] += i
        f[4] -= i
        # R2 1000 from node 5 to ground
        f[4] += x[4] / 1000.0
        # R3 1000 between nodes 2 and 3
        i = (x[1] - x[2]) / 1000.0
        f[1] += i
        f[2] -= i
        # R4 1000 between nodes 2 and 6
        i = (x[1] - x[5]) / 1000.0
        f[1] += i
        f[5] -= i
        # RL from node 4 to ground
        f[3] += x[3] / RL
        # C1 1000 uF from node 2 to ground
        f[1] += 0.001 * xp[1]
        # CL from node 4 to ground
        f[3] += CL * xp[3]
        # rectifier diode, anode node 1, cathode node 2
        i = diode(x[0] - x[1])
        f[0] += i
        f[1] -= i
        # zener reference from node 6 to ground
        f[5] += zener(x[5])
        # pass transistor: base 3, collector 2, emitter 4
        ib, ic, ie = bjt(x[2], x[1], x[3])
        f[2] += ib
        f[1] += ic
        f[3] -= ie
        # error amplifier: base 5, collector 3, emitter 6
        ib, ic, ie = bjt(x[4], x[2], x[5])
        f[4] += ib
        f[2] += ic
        f[5] -= ie
        return f


# ---------------------------------------------------------------- vector helpers


def add(a, b):
    return [u + v for u, v in zip(a, b)]


def sub(a, b):
    return [u - v for u, v in zip(a, b)]


def scale(s, a):
    return [s * u for u in a]


def norm2(a):
    return math.sqrt(sum_of_squares(a))


def sum_of_squares(a):
    s = 0.0
    for u in a:
        s += u * u
    return s


def lu_solve(a_cols, b, x_old):
    """Solves A x = b by LU with partial pivoting (row interchanges applied to b at once).

    a_cols: the matrix as a list of columns. Returns x_old unchanged when a pivot's magnitude
    is below 1e-15. Multipliers and solution components are formed with host reciprocals."""
    n = len(b)
    a = [[a_cols[j][i] for j in range(n)] for i in range(n)]  # a[i][j], row-major copy
    r = list(b)
    for k in range(n):
        piv = k
        big = abs(a[k][k])
        for i in range(k + 1, n):
            if abs(a[i][k]) > big:
                big = abs(a[i][k])
                piv = i
        if piv != k:
            a[piv], a[k] = a[k], a[piv]
            r[piv], r[k] = r[k], r[piv]
        pivot = a[k][k]
        if abs(pivot) < 1e-15:
            return list(x_old)
        if k + 1 < n:
            rec = 1.0 / pivot
            for i in range(k + 1, n):
                a[i][k] = rec * a[i][k]
            for j in range(k + 1, n):
                factor = -a[k][j]
                for i in range(k + 1, n):
                    a[i][j] = a[i][j] + a[i][k] * factor
    for k in range(n):
        bk = r[k]
        if bk != 0.0:
            for i in range(k + 1, n):
                r[i] = r[i] + (-bk) * a[i][k]
    for k in range(n - 1, -1, -1):
        r[k] = (1.0 / a[k][k]) * r[k]
        xk = r[k]
        if xk != 0.0:
            for i in range(k):
                r[i] = r[i] + (-xk) * a[i][k]
    return r


def above_tolerance(norm):
    if FAULT == "e":
        return not (norm < 1e-6)
    return not (norm <= 1e-6)


# ---------------------------------------------------------------- solver

DAMPING = math.exp(-1.0)
LIMIT = 20


class Solver:
    def __init__(self, problem, h0):
        self.p = problem
        self.h = h0
        self.hprev = 0.0
        self.t = 0.0
        self.tnew = 0.0
        self.alpha = 0.0
        self.beta = [0.0] * N
        self.xprev = [0.0] * N
        self.dx = [0.0] * N
        self.retries = 0  # damped retries fired since the counter was last read
        self.limit_hits = 0

    # derivative of an iterate and the kernel residual R at it
    def kernel_residual(self, x, tr):
        xd = add(scale(self.alpha, x), self.beta)
        f = self.p.residual(x, xd, self.tnew)
        if tr:
            fnew = f
            f = scale(0.5, add(f, self.res0))
            return xd, f, fnew
        return xd, f, None

    def jacobian(self, x, f):
        cols = []
        for i in range(N):
            xp = list(x)
            xp[i] = xp[i] + 1e-7
            xdp = add(scale(self.alpha, xp), self.beta)
            fp = self.p.residual(xp, xdp, self.tnew)
            cols.append(sub(fp, f))
        return cols

    def init(self, x, t0):
        self.t = t0
        x0 = list(x)
        xd0 = [0.0] * N
        xnew = list(x0)
        res = self.p.residual(xnew, xd0, self.t)
        r0 = norm2(res)
        i = 1
        while i <= LIMIT and above_tolerance(r0):
            jac = self.jacobian(xnew, res)
            self.dx = lu_solve(jac, res, self.dx)
            self.dx = scale(1e-7, self.dx)
            dxsave = list(self.dx)
            x0 = list(xnew)
            xnew = sub(xnew, self.dx)
            res = self.p.residual(xnew, xd0, self.t)
            r1 = norm2(res)
            while r1 > r0:
                xnew = list(x0)
                self.dx = scale(DAMPING, dxsave)
                xnew = sub(xnew, self.dx)
                res = self.p.residual(xnew, xd0, self.t)
                dxsave = list(self.dx)
                r1 = norm2(res)
            r0 = r1
            i += 1
        return xnew

    def newton(self, tr):
        """Drives the kernel residual at self.xnew below the tolerance (at most 20 iterations)."""
        r0 = norm2(self.res)
        i = 1
        while i <= LIMIT and above_tolerance(r0):
            if tr:
                base = self.resnew
            else:
                base = self.res
            jac = self.jacobian(self.xnew, base)
            rhs = base
            if tr and FAULT != "a":
                rhs = add(base, self.res0)
            self.dx = lu_solve(jac, rhs, self.dx)
            self.dx = scale(1e-7, self.dx)
            dxsave = list(self.dx)
            self.xnew = sub(self.xnew, self.dx)
            self.xdnew, self.res, self.resnew = self.kernel_residual(self.xnew, tr)
            r1 = norm2(self.res)
            if r1 > r0 and FAULT != "b":
                self.retries += 1
                self.dx = scale(0.5 if FAULT == "d" else DAMPING, dxsave)
                # from the step's start state (fault c: from the updated iterate)
                start = self.xnew if FAULT == "c" else self.x0
                self.xnew = sub(start, self.dx)
                self.xdnew, self.res, self.resnew = self.kernel_residual(self.xnew, tr)
                r1 = norm2(self.res)
            r0 = r1
            i += 1
        if above_tolerance(r0):
            self.limit_hits += 1

    def preamble(self, h, kind):
        self.tnew = self.t + h
        if kind == "BDF2":
            rho = h / self.hprev
            self.alpha = (2.0 * rho + 1.0) / ((rho + 1.0) * h)
        else:
            self.alpha = 1.0 / h
            self.beta = scale(-self.alpha, self.x0)
        self.xnew = add(scale(h, self.xd0), self.x0)
        if kind == "BDF2":
            self.beta = scale(-(rho + 1.0) / h, self.x0)
            self.xprev = scale(rho * rho / ((rho + 1.0) * h), self.xprev)
            self.beta = add(self.beta, self.xprev)
        self.xpred = list(self.xnew)
        tr = kind == "TR"
        if tr:
            self.res0 = self.p.residual(self.x0, self.xd0, self.t)
        self.xdnew, self.res, self.resnew = self.kernel_residual(self.xnew, tr)
        self.newton(tr)

    def ratio(self):
        self.xpred = sub(self.xpred, self.xnew)
        return norm2(self.xpred) / (1e-6 * norm2(self.xnew) + 1e-9)

    @staticmethod
    def next_h(h, ratio, p, growth):
        q = h / ratio**p if ratio != 0.0 else math.inf
        g = growth * h
        c = q if q < g else g
        return c if c >= 1e-6 else 1e-6

    def solve_be(self, h):
        self.preamble(h, "BE")
        ratio = self.ratio()
        if ratio >= 2.0:
            return h
        return self.next_h(h, ratio, 0.5, 10.0)

    def solve_tr(self, h):
        self.preamble(h, "TR")
        ratio = self.ratio()
        if ratio >= 2.0:
            self.solve_be(h)  # on a copy: H stays
            return h
        return self.next_h(h, ratio, 0.5, 7.0)

    def solve_bdf2(self, h):
        self.preamble(h, "BDF2")
        ratio = self.ratio()
        if ratio >= 2.0:
            self.solve_be(h)
            return h
        return self.next_h(h, ratio, 1.0 / 3.0, 10.0)

    def step(self, method, t, x, xp):
        if method == "TRBDF2":
            self.t = t
            self.xprev = list(x)
            self.x0 = list(x)
            self.xd0 = list(xp)
            self.hprev = self.h
            self.h = self.solve_tr(self.h)
            self.t = self.tnew
            self.x0 = list(self.xnew)
            self.xd0 = list(self.xdnew)
            self.hprev = self.h
            self.h = self.solve_bdf2(self.h)
            return self.tnew, list(self.xnew), list(self.xdnew)
        kernel = {"BE": self.solve_be, "TR": self.solve_tr, "BDF2": self.solve_bdf2}[method]
        self.t = t
        self.x0 = list(x)
        self.xd0 = list(xp)
        self.hprev = self.h
        self.h = kernel(self.h)
        self.xprev = list(x)
        return self.tnew, list(self.xnew), list(self.xdnew)


# ---------------------------------------------------------------- run


def run(method, full_wave):
    """Returns the plotted points: (time, x, retries in its step, limit hits in its step)."""
    problem = Regulator(full_wave)
    solver = Solver(problem, STEP)
    t = 0.0
    x = solver.init([0.0] * N, t)
    xp = [0.0] * N
    points = [(t, list(x), 0, 0)]
    first_pass = True
    while t < TFINAL:
        if t > TFINAL - STEP:
            t = TFINAL
        solver.retries = 0
        solver.limit_hits = 0
        if not first_pass:
            t, x, xp = solver.step(method, t, x, xp)
        first_pass = False
        points.append((t, list(x), solver.retries, solver.limit_hits))
    return points


def read_dump(path):
    rows = []
    with open(path) as fh:
        for line in fh:
            fields = line.split()
            values = []
            for f in fields:
                try:
                    values.append(float.fromhex(f))
                except ValueError:
                    values = []
            if len(values) >= 7:
                rows.append(values)
    return rows


def main(argv):
    global FAULT, PURE_EXPONENTIAL
    method = "BE"
    full_wave = False
    mode = "summary"
    compare = None
    args = list(argv)
    while args:
        a = args.pop(0)
        if a in ("BE", "TR", "BDF2", "TRBDF2"):
            method = a
        elif a in ("half", "full"):
            full_wave = a == "full"
        elif a == "--points":
            mode = "points"
        elif a == "--retries":
            mode = "retries"
        elif a == "--compare":
            mode = "compare"
            compare = args.pop(0)
        elif a == "--point":
            mode = "point"
            point = int(args.pop(0))
        elif a == "--fault":
            FAULT = args.pop(0)
        elif a == "--pure-exponential":
            PURE_EXPONENTIAL = True
        else:
            sys.exit("unknown argument: " + a)
    points = run(method, full_wave)
    if mode == "points":
        for k, (t, x, nr, nl) in enumerate(points):
            print(k, t.hex(), " ".join(v.hex() for v in x), nr, nl)
    elif mode == "point":
        t, x, nr, nl = points[point]
        print(repr(t), " ".join(repr(v) for v in x))
    elif mode == "retries":
        for k, (t, x, nr, nl) in enumerate(points):
            if nr:
                print(k, repr(t), " ".join(repr(v) for v in x[:6]), "retries", nr, "limit", nl)
    elif mode == "compare":
        rows = read_dump(compare)
        for k, (t, x, nr, nl) in enumerate(points):
            if k >= len(rows):
                print(k, "missing in the engine dump")
                break
            row = rows[k]
            dt = abs(row[0] - t)
            rel = max(abs(row[1 + i] - x[i]) / max(abs(x[i]), 1e-300)
                      for i in range(min(N, len(row) - 1)))
            print(k, repr(t), "dt %.3g" % dt, "maxrel %.3g" % rel, "retries", nr, "limit", nl)
        if len(rows) != len(points):
            print("points: reference", len(points), "engine", len(rows))
    else:
        total = sum(p[2] for p in points)
        hits = sum(p[3] for p in points)
        print(method, "full" if full_wave else "half", "points", len(points), "last",
              repr(points[-1][0]), points[-1][1][3], "retries", total, "limit hits", hits)


if __name__ == "__main__":
    main(sys.argv[1:])
