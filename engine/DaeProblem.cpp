// The equation system: element list, numbering of the unknowns and assembly of the residual.
#include "DaeProblem.h"

#include <algorithm>

namespace {

// Raises maxNode to the given terminal indices; a grounded terminal (-1) never raises it.
void RaiseMaxNode(int& maxNode, std::initializer_list<int> nodes) {
    for (int n : nodes)
        maxNode = std::max(maxNode, n);
}

bool IsVoltageSourceLike(TElementKind kind) {
    return kind == TElementKind::VSinSource || kind == TElementKind::VABSSinSource ||
           kind == TElementKind::DCVSource || kind == TElementKind::VVT;
}

// A current leaving node `from` and entering node `to` through an element; ground rows are
// left out.
inline void StampCurrent(double* f, int from, int to, double current) {
    if (from != GroundNode)
        f[from] += current;
    if (to != GroundNode)
        f[to] -= current;
}

// Voltage of node a over node b, a grounded terminal reading 0 V.
inline double NodeDifference(const double* x, int a, int b) {
    double v = 0.0;
    if (a != GroundNode)
        v = x[a];
    if (b != GroundNode)
        v -= x[b];
    return v;
}

// A voltage source from a (first terminal) to b with branch unknown j: the branch current enters
// node a and leaves node b; the branch row is V(a) - V(b) - voltage.
inline void StampVoltageSource(double* f, const double* x, int a, int b, int j, double voltage) {
    if (a != GroundNode)
        f[a] -= x[j];
    if (b != GroundNode)
        f[b] += x[j];
    f[j] = NodeDifference(x, a, b) - voltage;
}

// Transistor terminal currents; FIB and FIC flow into the device. emitterOut: FIE flows out of
// the device at the emitter (otherwise into it).
template <class TTransistor>
inline void StampTransistor(double* f, const TTransistor& q, bool emitterOut) {
    const int base = q.GetNodeBase();
    const int collector = q.GetNodeCollector();
    const int emitter = q.GetNodeEmitter();
    if (base != GroundNode)
        f[base] += q.GetIB();
    if (collector != GroundNode)
        f[collector] += q.GetIC();
    if (emitter != GroundNode) {
        if (emitterOut)
            f[emitter] -= q.GetIE();
        else
            f[emitter] += q.GetIE();
    }
}

} // namespace

TDaeProblem::TDaeProblem() {
    FResidual.SetLength(0);
}

// The elements belong to the circuit; only the list goes.
TDaeProblem::~TDaeProblem() = default;

void TDaeProblem::AddElement(TElement* E) {
    const TElementKind kind = E->Kind();
    FElements.push_back({E, kind});

    switch (kind) {
    case TElementKind::Resistor: {
        const auto& e = static_cast<const TResistor&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::Capacitor: {
        const auto& e = static_cast<const TCapacitor&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::DiodeModelica: {
        const auto& e = static_cast<const TDiodeModelica&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::DiodeZener: {
        const auto& e = static_cast<const TDiodeZener&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::VSinSource: {
        const auto& e = static_cast<const TVSinSource&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::VABSSinSource: {
        const auto& e = static_cast<const TVABSSinSource&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::DCVSource: {
        const auto& e = static_cast<const TDCVSource&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::DCISource: {
        const auto& e = static_cast<const TDCISource&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeA(), e.GetNodeB()});
        break;
    }
    case TElementKind::VCT: {
        const auto& e = static_cast<const TVCT&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeC1(), e.GetNodeC2(), e.GetNodeO1(), e.GetNodeO2()});
        break;
    }
    case TElementKind::VVT: {
        const auto& e = static_cast<const TVVT&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeC1(), e.GetNodeC2(), e.GetNodeO1(), e.GetNodeO2()});
        break;
    }
    case TElementKind::BJTEMNPN: {
        const auto& e = static_cast<const TBJTEMNPN&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeBase(), e.GetNodeCollector(), e.GetNodeEmitter()});
        break;
    }
    case TElementKind::BJTNPN: {
        const auto& e = static_cast<const TBJTNPN&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeBase(), e.GetNodeCollector(), e.GetNodeEmitter()});
        break;
    }
    case TElementKind::BJTPNP: {
        const auto& e = static_cast<const TBJTPNP&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeBase(), e.GetNodeCollector(), e.GetNodeEmitter()});
        break;
    }
    case TElementKind::BJTPWLNPN: {
        const auto& e = static_cast<const TBJTPWLNPN&>(*E);
        RaiseMaxNode(FMaxNode, {e.GetNodeBase(), e.GetNodeCollector(), e.GetNodeEmitter()});
        break;
    }
    case TElementKind::Other:
        // Evaluated with the others, but adds no node, no unknown and no residual term.
        break;
    }
    if (IsVoltageSourceLike(kind))
        ++FBranchCount;

    FSystemSize = FMaxNode + 1 + FBranchCount;
    FResidual.Resize(FSystemSize);
}

void TDaeProblem::Residual(const TVec& X, const TVec& XP, double T, TVec& F) {
    EvalResidual(X, XP, T);
    F.CopyFrom(FResidual);
}

void TDaeProblem::EvalResidual(const TVec& X, const TVec& XP, double T) {
    FResidual.Zero();

    double* f = FResidual.Data();
    const double* x = X.Data();
    int k = 0; // voltage sources met so far; the k-th owns branch row FMaxNode + k
    for (std::size_t i = 0; i < FElements.size(); ++i) {
        TElement* E = FElements[i].Element;
        E->Evaluate(X, XP, T);

        switch (FElements[i].Kind) {
        case TElementKind::Resistor: {
            const auto& e = static_cast<const TResistor&>(*E);
            StampCurrent(f, e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::Capacitor: {
            const auto& e = static_cast<const TCapacitor&>(*E);
            StampCurrent(f, e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::DiodeModelica: {
            const auto& e = static_cast<const TDiodeModelica&>(*E);
            StampCurrent(f, e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::DiodeZener: {
            const auto& e = static_cast<const TDiodeZener&>(*E);
            StampCurrent(f, e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::DCISource: {
            // Delivers its value into A: the opposite orientation of the two-terminal currents.
            const auto& e = static_cast<const TDCISource&>(*E);
            if (e.GetNodeA() != GroundNode)
                f[e.GetNodeA()] -= e.GetSourceValue();
            if (e.GetNodeB() != GroundNode)
                f[e.GetNodeB()] += e.GetSourceValue();
            break;
        }
        case TElementKind::VCT: {
            const auto& e = static_cast<const TVCT&>(*E);
            StampCurrent(f, e.GetNodeO1(), e.GetNodeO2(), e.GetCurrent());
            break;
        }
        case TElementKind::DCVSource: {
            const auto& e = static_cast<const TDCVSource&>(*E);
            ++k;
            StampVoltageSource(f, x, e.GetNodeA(), e.GetNodeB(), FMaxNode + k, e.GetSourceValue());
            break;
        }
        case TElementKind::VSinSource: {
            const auto& e = static_cast<const TVSinSource&>(*E);
            ++k;
            StampVoltageSource(f, x, e.GetNodeA(), e.GetNodeB(), FMaxNode + k, e.GetVoltage());
            break;
        }
        case TElementKind::VABSSinSource: {
            const auto& e = static_cast<const TVABSSinSource&>(*E);
            ++k;
            StampVoltageSource(f, x, e.GetNodeA(), e.GetNodeB(), FMaxNode + k, e.GetVoltage());
            break;
        }
        case TElementKind::VVT: {
            const auto& e = static_cast<const TVVT&>(*E);
            ++k;
            StampVoltageSource(f, x, e.GetNodeO1(), e.GetNodeO2(), FMaxNode + k, e.GetVoltage());
            break;
        }
        case TElementKind::BJTEMNPN:
            StampTransistor(f, static_cast<const TBJTEMNPN&>(*E), true);
            break;
        case TElementKind::BJTPWLNPN:
            StampTransistor(f, static_cast<const TBJTPWLNPN&>(*E), true);
            break;
        case TElementKind::BJTNPN:
            StampTransistor(f, static_cast<const TBJTNPN&>(*E), false);
            break;
        case TElementKind::BJTPNP:
            StampTransistor(f, static_cast<const TBJTPNP&>(*E), false);
            break;
        case TElementKind::Other:
            break;
        }
    }
}
