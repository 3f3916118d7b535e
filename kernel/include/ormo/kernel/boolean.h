#pragma once

// Booleans, cuts and splits of bodies, run in Open CASCADE through the body bridge and turned
// back into our bodies with their history.
//
// The operator. Construct it locally with its four flags (every caller passes true, true, true,
// true): keep the operands unchanged; keep the history of the last operation for tracking;
// deliver CBrepBody results; reserved. The operands are never modified; results are new
// CBrepBody (type 1308) objects owned by the caller and released with Free(); failure gives
// null or false. Results are not validated here (open shells would fail a solid check); the
// callers test them. Open CASCADE exceptions are caught and become failures.
//
// Tolerance: SetDistEpsilon (default g_DistEpsilon) is the distance within which geometry
// counts as coincident (the fuzzy value of the Boolean). When an operation fails and the
// FlowControl retry factor exceeds 1, it is retried once with the tolerance times the factor.
// A result whose faces lie off their edges by more than ten times the fuzzy value and the
// operands' tolerances (plus 1e-9 of its size) is not returned: the operation fails (null, or
// false with no parts). Such a body would pass the checks only under its own coarse
// tolerance; it comes from a fuzzy cut that glues an intersection line to an edge it meets
// only in places.
//
// Null and empty operands: Unite of a null or empty operand with x gives a copy of x, of two
// null or empty operands null; Subtract(a, null or empty) a copy of a, Subtract(null, x) null;
// Intersect with a null or empty operand null. The history then maps every face to the present
// operand.
//
// Face and edge order of results, and history. Operands are numbered a = 0 and b = 1 (Unite,
// Subtract, Intersect), shell = 0 and body = 1 (the shell operations), body = 0 (plane cuts);
// faces and edges that the operation made are numbered -1. A result lists its connected
// pieces one after another (a piece's faces and edges are contiguous), pieces ordered by their
// first face; within a piece the surviving faces of operand 0 come first in their order (a
// face cut into pieces keeps its pieces at its place), then those of operand 1, then the new
// faces. Edges likewise, piece by piece (an edge belongs to the piece of the first face using
// it): the surviving edges of operand 0 in their order (an edge cut into pieces keeps its pieces
// at its place, in the order the faces first use them), then those of operand 1, then the new
// edges by first use along the face order.
// Coplanar faces are not merged (MergeFaces does that on request). The properties of faces and
// edges that come from an operand survive; new faces and edges have none. The last operation's
// history (one (operand, index) pair per face and per edge of each result body) is read by
// GetFaceSourceIndex and CNamingTopologySupport.
//
// Plane cuts. The plane (a CPlane, or any planar CSurface) is an unbounded half-space whatever
// its ranges: its normal points to the positive side. SplitBody gives parts[0] on the positive
// side and parts[1] on the other; SplitPositiveBody and SplitNegativeBody one of them. Each
// returns true when it ran: a part is a new body, a copy of the whole body when all of the body
// lies on that side, null when nothing does; false only on failure (then the parts are null).
// With SetTryAdjustPlane(true), the default, a plane within the tolerance of a face plane of
// the body is snapped onto it, and a plane that only touches the body within the tolerance
// leaves it whole on its side; with false the plane cuts as given, down to the body's own
// tolerance (its DistEpsilon, never below g_DistEpsilon). Either way no slice of a solid
// thinner than three times that tolerance (with snapping, plus three times the operation's) is
// made: a plane nearer the body's extreme leaves it whole on the other side. A cut that crosses
// a solid and yet gives no part on a side asked for fails (false), so that no volume is lost.
// The cap faces made by a cut are new.
//
// Shell sides. A shell's normal side at a face is the side of the face's outward normal (its
// surface normal, negated where the face's sense is false). ShellOnPlaneChooseMode decides the
// faces of a body that lie in a cutting plane: 1 keeps those whose outward normal agrees with
// the plane's normal (they bound the negative side), 2 those whose normal is opposite (the
// positive side), 0 drops them. ShellSplitBody cuts a body by an open shell: parts[0] is the
// part on the shell's normal side, parts[1] the rest; when the shell does not cut the body,
// mode 3 returns true with both parts null, mode 1 puts a copy of the body in parts[0] and mode
// 2 in parts[1]. GetBodyOutsideShell and GetBodyInsideShell give the part on the normal side
// and on the other side; a body that the shell does not cut is classified by the normal at the
// shell point nearest to it (a copy, or null).
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

class CBody;
class CBrepBody;
class CFace;
class CSurface;
class CTopolTrackBoolOperate;

class ORMO_KERNEL_API CBooleanOperate {
 public:
  // Flow-control settings of the Boolean operator. The library's builders pass a
  // default-constructed record by value to their parameter-log callbacks, so the field order
  // and the defaults belong to the callback interface. Only retryFactor has an effect: when
  // an operation fails it is retried once with the tolerance multiplied by this factor, if the
  // factor exceeds 1.0. Every other field is reserved and has no effect.
  struct FlowControl {
    double reservedDouble0 = 0.0;
    int reservedInt0 = 0;
    bool reservedFlag0 = true;
    int reservedInt1 = 5;
    int reservedWord0 = 0;
    int reservedWord1 = 0;
    bool reservedFlag1 = true;
    double reservedDouble1 = 2.5;
    double reservedDouble2 = 1.0;
    bool reservedFlag2 = true;
    int reservedInt2 = 13;
    double reservedDouble3 = 1.3;
    double reservedDouble4 = 1.0;
    bool reservedFlag3 = false;
    int checkMask = 0x101F;  // a validity-check mask; reserved
    double reservedDouble5 = 1.0;
    double reservedDouble6 = 1.0;
    bool reservedFlag4 = true;
    bool reservedFlag5 = true;
    int reservedInt3 = 0;
    double retryFactor = 1.0;
    bool reservedFlag6 = true;
    bool reservedFlag7 = true;
    bool reservedFlag8 = true;
  };

  // The faces of a body that lie in a cutting plane; see the notes above.
  enum ShellOnPlaneChooseMode : int {
    kDropOnPlane = 0,
    kKeepOnPlaneAlong = 1,     // outward normal along the plane's normal
    kKeepOnPlaneOpposite = 2,  // outward normal against the plane's normal
  };

  explicit CBooleanOperate(bool keepOperands = true, bool keepHistory = true,
                           bool brepResult = true, bool reserved = true);
  ~CBooleanOperate();
  CBooleanOperate(const CBooleanOperate&) = delete;
  CBooleanOperate& operator=(const CBooleanOperate&) = delete;

  // Settings
  void SetDistEpsilon(double tol) { m_distEpsilon = tol; }
  double GetDistEpsilon() const { return m_distEpsilon; }
  void SetTryAdjustPlane(bool adjust) { m_tryAdjustPlane = adjust; }
  bool GetTryAdjustPlane() const { return m_tryAdjustPlane; }
  FlowControl& ControlFlow() { return m_flow; }
  const FlowControl& ControlFlow() const { return m_flow; }

  // Booleans (the third argument is kept for the callers' form; they pass 0).
  CBrepBody* Unite(const CBody* a, const CBody* b, const void* reserved = nullptr);
  CBrepBody* Intersect(const CBody* a, const CBody* b, const void* reserved = nullptr);
  CBrepBody* Subtract(const CBody* a, const CBody* b, const void* reserved = nullptr);
  // Where face `face` of result body `body` of the last operation came from: source 0 or 1
  // (-1 for a new face) and its index there (-1 for a new face). False for a bad index or
  // without history.
  bool GetFaceSourceIndex(int body, int face, int* source, int* index) const;
  bool GetFaceSourceIndex(int body, const CFace* face, int* source, int* index) const;

  // Plane cuts
  bool SplitBody(const CSurface* plane, const CBody* body, CBrepBody* parts[2]);
  CBrepBody* SplitPositiveBody(const CSurface* plane, const CBody* body);
  bool SplitPositiveBody(const CSurface* plane, const CBody* body, CBrepBody** part);
  bool SplitPositiveBody(const CSurface* plane, const CBody* body, CBrepBody*& part) {
    return SplitPositiveBody(plane, body, &part);
  }
  bool SplitNegativeBody(const CSurface* plane, const CBody* body, CBrepBody** part);
  bool SplitNegativeBody(const CSurface* plane, const CBody* body, CBrepBody*& part) {
    return SplitNegativeBody(plane, body, &part);
  }
  // Works on open shells and solids: faces on the positive side (and those in the plane that
  // positiveMode keeps) go to positive, the others to negative.
  bool SplitShell(const CSurface* plane, const CBody* body, CBrepBody** positive,
                  CBrepBody** negative, int positiveMode, int negativeMode);
  bool SplitShell(const CSurface* plane, const CBody* body, CBrepBody*& positive,
                  CBrepBody*& negative, int positiveMode, int negativeMode) {
    return SplitShell(plane, body, &positive, &negative, positiveMode, negativeMode);
  }
  bool SplitNegativeShell(const CSurface* plane, const CBody* body, CBrepBody** out, int mode);
  bool SplitNegativeShell(const CSurface* plane, const CBody* body, CBrepBody*& out, int mode) {
    return SplitNegativeShell(plane, body, &out, mode);
  }

  // Cuts by open shells
  bool ShellSplitBody(const CBody* shell, const CBody* body, CBrepBody* parts[2], int mode);
  bool GetBodyOutsideShell(const CBody* shell, const CBody* body, CBrepBody** out);
  bool GetBodyOutsideShell(const CBody* shell, const CBody* body, CBrepBody*& out) {
    return GetBodyOutsideShell(shell, body, &out);
  }
  bool GetBodyInsideShell(const CBody* shell, const CBody* body, CBrepBody** out);
  bool GetBodyInsideShell(const CBody* shell, const CBody* body, CBrepBody*& out) {
    return GetBodyInsideShell(shell, body, &out);
  }

  // History of the last operation: the result bodies it made (null where a part was absent)
  // and its record; null without history.
  const CTopolTrackBoolOperate* GetHistory() const { return m_history; }
  const std::vector<const CBody*>& GetHistoryBodies() const { return m_historyBodies; }

 private:
  friend struct BooleanRun;
  void ClearHistory();

  double m_distEpsilon;
  bool m_tryAdjustPlane = true;
  bool m_keepHistory = true;
  FlowControl m_flow;
  CTopolTrackBoolOperate* m_history = nullptr;
  std::vector<const CBody*> m_historyBodies;
};

// The union of two open shells: the pieces of each on the other's normal side, joined along
// their intersection curves (the boundary of the union of the regions behind both shells); two
// shells that do not meet give both in one body. The result is flagged a shell; null on
// failure. An operator of its own with the flags, tolerance and history of CBooleanOperate (a
// is operand 0, b operand 1).
class ORMO_KERNEL_API CShellShellBooleanOperate : public CBooleanOperate {
 public:
  using CBooleanOperate::CBooleanOperate;
  // The index list is kept for the callers' form (they pass none).
  CBrepBody* Unite(const CBody* a, const CBody* b, const std::vector<int>* indexList = nullptr);
};

// Sews the faces of shell into body along coincident edges (within tol): with copy true the
// faces are copied (the shell stays the caller's), false moves them. The index list is kept for
// the callers' form (they pass none). True when at least one face was sewn; the body is changed
// in place.
ORMO_KERNEL_API bool StitchShells(CBrepBody* body, const CBody* shell, double tol,
                                  const std::vector<int>* indexList, bool copy);

class CCoedgeList;
class CPolygon;

// Booleans of planar chains against polygons.
//
// Intersect appends to chains the parts of L that lie inside P or on its boundary (P's region
// by the non-zero winding rule), each a new CCoedgeList owned by the caller: the curves of L
// trimmed to the parts, in L's direction and in L's order from its start. A closed L that lies
// wholly inside gives one closed chain; for a closed L the part that runs through L's start is
// one chain, the first. False (nothing appended) for a null or empty L or P.
class ORMO_KERNEL_API CCoedgeListPolyBoolOperator {
 public:
  explicit CCoedgeListPolyBoolOperator(double distEpsilon = g_DistEpsilon)
      : m_distEpsilon(distEpsilon) {}
  void SetDistEpsilon(double tol) { m_distEpsilon = tol; }

  // The third argument is kept for the callers' form (they pass 0).
  bool Intersect(const CCoedgeList* L, const CPolygon* P, const void* reserved,
                 std::vector<CCoedgeList*>& chains) const;

 private:
  double m_distEpsilon;
};

}  // namespace ormo
