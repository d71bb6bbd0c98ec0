// The equation system of one circuit network, F(x, x', t) = 0, by modified nodal analysis.
// Exports: TDaeProblem, the base class of the circuits.
//
// Unknowns: the voltages of the nodes with index 0 .. FMaxNode (node number minus one), then one
// branch current per voltage-source-like element (TDCVSource, TVSinSource, TVABSSinSource, TVVT)
// in the order the elements were added. A branch current is the current the source delivers
// into the node of its first terminal. Row i of F is Kirchhoff's current law at node i (sum of
// the currents leaving the node); a branch row is its source's voltage constraint.
#pragma once

#include <vector>

#include "Components.h"
#include "CuBlasMtxVec.h"

class TDaeProblem {
  public:
    TDaeProblem();
    virtual ~TDaeProblem();
    TDaeProblem(const TDaeProblem&) = delete;
    TDaeProblem& operator=(const TDaeProblem&) = delete;

    // Appends E to the element list and renumbers the unknowns. The system refers to E and does
    // not own it: E must outlive every evaluation. The order of addition is the order of
    // evaluation and so fixes the order of the floating-point sums in every row.
    void AddElement(TElement* E);

    // Number of unknowns: FMaxNode + 1 + number of branch currents (0 for an empty system).
    int EquationCount() const { return FSystemSize; }

    // Evaluates F(X, XP, T) and copies it into F. X and XP hold at least EquationCount entries,
    // F exactly EquationCount. An element whose law adds an element during the evaluation has
    // the new element evaluated and stamped in the same evaluation.
    virtual void Residual(const TVec& X, const TVec& XP, double T, TVec& F);

    // The added elements, in order of addition.
    int ElementCount() const { return static_cast<int>(FElements.size()); }
    TElement* Element(int i) const { return FElements[static_cast<std::size_t>(i)].Element; }

  protected:
    // Assembles the residual into FResidual.
    void EvalResidual(const TVec& X, const TVec& XP, double T);

  private:
    int FMaxNode = 0;     // highest node index used by any terminal
    int FBranchCount = 0; // number of voltage-source-like elements
    int FSystemSize = 0;
    TVec FResidual;
    // An element with its stamp kind, told once when it is added (an element's kind is that of
    // its class and never changes), and whether it is exactly of the library class its kind
    // names (not of a class derived from it), so that its law can be called without the
    // virtual dispatch.
    struct TEntry {
        TElement* Element;
        TElementKind Kind;
        bool ExactClass;
    };
    std::vector<TEntry> FElements;
};
