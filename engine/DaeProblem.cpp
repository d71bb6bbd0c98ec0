// The equation system: element list, numbering of the unknowns and assembly of the residual.
#include "DaeProblem.h"

#include <algorithm>
#include <typeinfo>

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

// Evaluates E, whose kind names the library class TLibraryElement, and returns it as that
// class. An element exactly of that class has its law called directly (inline for the simple
// elements); one of a derived class goes through the virtual call, which may be overridden.
template <class TLibraryElement>
inline const TLibraryElement& Evaluated(TElement* E, bool exactClass, const TVec& X, const TVec& XP,
                                        double T) {
    auto& e = static_cast<TLibraryElement&>(*E);
    if (exactClass)
        e.TLibraryElement::Evaluate(X, XP, T);
    else
        E->Evaluate(X, XP, T);
    return e;
}

// Whether E is exactly of the library class its kind names.
bool IsExactClass(const TElement& E, TElementKind kind) {
    const std::type_info& type = typeid(E);
    switch (kind) {
    case TElementKind::Resistor:
        return type == typeid(TResistor);
    case TElementKind::Capacitor:
        return type == typeid(TCapacitor);
    case TElementKind::DiodeModelica:
        return type == typeid(TDiodeModelica);
    case TElementKind::DiodeZener:
        return type == typeid(TDiodeZener);
    case TElementKind::VSinSource:
        return type == typeid(TVSinSource);
    case TElementKind::VABSSinSource:
        return type == typeid(TVABSSinSource);
    case TElementKind::DCVSource:
        return type == typeid(TDCVSource);
    case TElementKind::DCISource:
        return type == typeid(TDCISource);
    case TElementKind::VCT:
        return type == typeid(TVCT);
    case TElementKind::VVT:
        return type == typeid(TVVT);
    case TElementKind::BJTEMNPN:
        return type == typeid(TBJTEMNPN);
    case TElementKind::BJTNPN:
        return type == typeid(TBJTNPN);
    case TElementKind::BJTPNP:
        return type == typeid(TBJTPNP);
    case TElementKind::BJTPWLNPN:
        return type == typeid(TBJTPWLNPN);
    case TElementKind::Other:
        return false;
    }
    return false;
}

} // namespace

TDaeProblem::TDaeProblem() {
    FResidual.SetLength(0);
}

// The elements belong to the circuit; only the list goes.
TDaeProblem::~TDaeProblem() = default;

void TDaeProblem::AddElement(TElement* E) {
    const TElementKind kind = E->Kind();
    FElements.push_back({E, kind, IsExactClass(*E, kind)});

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

    const double* x = X.Data();
    int k = 0; // voltage sources met so far; the k-th owns branch row FMaxNode + k
    // Walked by index with the count read in every pass, so that an element added by an
    // element's law during this evaluation is evaluated and stamped in it too. Adding an
    // element may move the list and resize the residual, so the entry is copied and the
    // residual's data taken afresh after the element's law has run.
    for (std::size_t i = 0; i < FElements.size(); ++i) {
        // Each element is evaluated, then stamped, before the next one.
        const TEntry entry = FElements[i];
        TElement* E = entry.Element;
        const bool exact = entry.ExactClass;
        switch (entry.Kind) {
        case TElementKind::Resistor: {
            const auto& e = Evaluated<TResistor>(E, exact, X, XP, T);
            StampCurrent(FResidual.Data(), e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::Capacitor: {
            const auto& e = Evaluated<TCapacitor>(E, exact, X, XP, T);
            StampCurrent(FResidual.Data(), e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::DiodeModelica: {
            const auto& e = Evaluated<TDiodeModelica>(E, exact, X, XP, T);
            StampCurrent(FResidual.Data(), e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::DiodeZener: {
            const auto& e = Evaluated<TDiodeZener>(E, exact, X, XP, T);
            StampCurrent(FResidual.Data(), e.GetNodeA(), e.GetNodeB(), e.GetCurrent());
            break;
        }
        case TElementKind::DCISource: {
            // Delivers its value into A: the opposite orientation of the two-terminal currents.
            const auto& e = Evaluated<TDCISource>(E, exact, X, XP, T);
            double* f = FResidual.Data();
            if (e.GetNodeA() != GroundNode)
                f[e.GetNodeA()] -= e.GetSourceValue();
            if (e.GetNodeB() != GroundNode)
                f[e.GetNodeB()] += e.GetSourceValue();
            break;
        }
        case TElementKind::VCT: {
            const auto& e = Evaluated<TVCT>(E, exact, X, XP, T);
            StampCurrent(FResidual.Data(), e.GetNodeO1(), e.GetNodeO2(), e.GetCurrent());
            break;
        }
        case TElementKind::DCVSource: {
            const auto& e = Evaluated<TDCVSource>(E, exact, X, XP, T);
            ++k;
            StampVoltageSource(FResidual.Data(), x, e.GetNodeA(), e.GetNodeB(), FMaxNode + k,
                               e.GetSourceValue());
            break;
        }
        case TElementKind::VSinSource: {
            const auto& e = Evaluated<TVSinSource>(E, exact, X, XP, T);
            ++k;
            StampVoltageSource(FResidual.Data(), x, e.GetNodeA(), e.GetNodeB(), FMaxNode + k,
                               e.GetVoltage());
            break;
        }
        case TElementKind::VABSSinSource: {
            const auto& e = Evaluated<TVABSSinSource>(E, exact, X, XP, T);
            ++k;
            StampVoltageSource(FResidual.Data(), x, e.GetNodeA(), e.GetNodeB(), FMaxNode + k,
                               e.GetVoltage());
            break;
        }
        case TElementKind::VVT: {
            const auto& e = Evaluated<TVVT>(E, exact, X, XP, T);
            ++k;
            StampVoltageSource(FResidual.Data(), x, e.GetNodeO1(), e.GetNodeO2(), FMaxNode + k,
                               e.GetVoltage());
            break;
        }
        case TElementKind::BJTEMNPN: {
            const auto& e = Evaluated<TBJTEMNPN>(E, exact, X, XP, T);
            StampTransistor(FResidual.Data(), e, true);
            break;
        }
        case TElementKind::BJTPWLNPN: {
            const auto& e = Evaluated<TBJTPWLNPN>(E, exact, X, XP, T);
            StampTransistor(FResidual.Data(), e, true);
            break;
        }
        case TElementKind::BJTNPN: {
            const auto& e = Evaluated<TBJTNPN>(E, exact, X, XP, T);
            StampTransistor(FResidual.Data(), e, false);
            break;
        }
        case TElementKind::BJTPNP: {
            const auto& e = Evaluated<TBJTPNP>(E, exact, X, XP, T);
            StampTransistor(FResidual.Data(), e, false);
            break;
        }
        case TElementKind::Other:
            E->Evaluate(X, XP, T);
            break;
        }
    }
}
