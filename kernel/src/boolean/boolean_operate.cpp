// CBooleanOperate: the Booleans, plane cuts and shell cuts, their special cases and history.
#include <algorithm>
#include <cmath>
#include <limits>

#include "boolean/boolean_run.h"
#include "exact/analytic.h"
#include "occt/boolean_bridge.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"

namespace ormo {

namespace {

bool Usable(const CBody* b) { return b && !b->IsEmpty(); }

// The plane of a cut: a planar surface's origin and unit normal.
bool PlaneOf(const CSurface* s, CVec3<double>& o, CVec3<double>& n) {
  isect::Plane3 p;
  if (!s || !isect::GetPlane3(*s, p)) return false;
  o = p.o;
  n = p.n;
  return true;
}

// The signed extent of a body's boundary along a unit normal from a point: over the edges
// (the extremes of the faces of planes, cylinders and cones lie on their edges).
bool Extent(const CBrepBody& body, const CVec3<double>& o, const CVec3<double>& n, double& lo,
            double& hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (int i = 0; i < body.EdgeCount(); ++i) {
    const CEdge* e = body.GetEdge(i);
    if (!e || !e->Curve() || (e->IsSideEmpty(0) && e->IsSideEmpty(1))) continue;
    ExtremalPoint a, b;
    if (!Curve3dExtremalPoints(e->Curve(), n, a, b)) continue;
    lo = std::min(lo, a.value - o * n);
    hi = std::max(hi, b.value - o * n);
  }
  return std::isfinite(lo) && std::isfinite(hi);
}

// A cutting plane within the tolerance of a face plane of the body is moved onto it.
void SnapToFacePlane(const CBrepBody& body, double tol, CVec3<double>& o, const CVec3<double>& n) {
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CFace* f = body.GetFace(i);
    isect::Plane3 p;
    if (!f || !f->Surface() || !isect::GetPlane3(*f->Surface(), p)) continue;
    if ((p.n ^ n).Length() > std::max(g_AngleEpsilon, 1e-12)) continue;
    double d = (p.o - o) * n;
    if (std::fabs(d) <= tol && d != 0) {
      o = o + n * d;
      return;
    }
  }
}

// The thinnest slice a plane may cut off a solid (mm). Open CASCADE merges vertices that lie
// closer than the sum of their tolerances (the body's own, widened by the fuzzy value), and the
// vertices a cut makes get a little more than the body's: a slice up to about two and a half
// times that thin comes back merged into the other part, with volume missing and no slice.
// Three times keeps clear of it; a plane nearer the body's extreme leaves it whole.
double ThinnestSlice(const CBrepBody& body, double fuzzy) {
  return 3 * (std::max(body.DistEpsilon(), g_DistEpsilon) + fuzzy);
}

// A body as a B-rep for the measurements; owned is set when a new copy was made.
const CBrepBody* AsBrep(const CBody* b, CBrepBody*& owned) {
  owned = nullptr;
  if (b->Type() == CBody::kBodyBrep) return static_cast<const CBrepBody*>(b);
  owned = b->CreateBrepBody(false);
  return owned;
}

}  // namespace

CBooleanOperate::CBooleanOperate(bool /*keepOperands*/, bool keepHistory, bool /*brepResult*/,
                                 bool /*reserved*/)
    : m_distEpsilon(g_DistEpsilon), m_keepHistory(keepHistory) {}

CBooleanOperate::~CBooleanOperate() { ClearHistory(); }

void CBooleanOperate::ClearHistory() {
  delete m_history;
  m_history = nullptr;
  m_historyBodies.clear();
}

namespace {

CBrepBody* RunBooleanOf(BooleanRun& run, occt::BooleanKind kind, const CBody* a, const CBody* b) {
  occt::OperandPtr oa = occt::PrepareOperand(*a, 0), ob = occt::PrepareOperand(*b, 1);
  if (!oa || !ob) return nullptr;
  occt::ResultPtr r;
  if (!run.WithRetry([&](double tol) { return occt::Boolean(kind, *oa, *ob, tol, r); }))
    return nullptr;
  return run.Convert(0, r, {a, b}, a->IsShell() && b->IsShell());
}

}  // namespace

CBrepBody* CBooleanOperate::Unite(const CBody* a, const CBody* b, const void* /*reserved*/) {
  BooleanRun run{*this};
  run.Begin(1);
  if (!Usable(a) && !Usable(b)) return nullptr;
  if (!Usable(b)) return run.Copy(0, a, 0);
  if (!Usable(a)) return run.Copy(0, b, 1);
  return RunBooleanOf(run, occt::BooleanKind::kFuse, a, b);
}

CBrepBody* CBooleanOperate::Intersect(const CBody* a, const CBody* b, const void* /*reserved*/) {
  BooleanRun run{*this};
  run.Begin(1);
  if (!Usable(a) || !Usable(b)) return nullptr;
  return RunBooleanOf(run, occt::BooleanKind::kCommon, a, b);
}

CBrepBody* CBooleanOperate::Subtract(const CBody* a, const CBody* b, const void* /*reserved*/) {
  BooleanRun run{*this};
  run.Begin(1);
  if (!Usable(a)) return nullptr;
  if (!Usable(b)) return run.Copy(0, a, 0);
  return RunBooleanOf(run, occt::BooleanKind::kCut, a, b);
}

bool CBooleanOperate::GetFaceSourceIndex(int body, int face, int* source, int* index) const {
  if (!m_history || body < 0 || body >= m_history->BodyCount()) return false;
  const std::vector<CTopolTrackBoolOperate::Source>& map = m_history->GetFaceMapOfOutBody(body);
  if (face < 0 || face >= static_cast<int>(map.size())) return false;
  if (source) *source = map[face].operand;
  if (index) *index = map[face].index;
  return true;
}

bool CBooleanOperate::GetFaceSourceIndex(int body, const CFace* face, int* source,
                                         int* index) const {
  if (!face || body < 0 || body >= static_cast<int>(m_historyBodies.size())) return false;
  const CBody* b = m_historyBodies[body];
  if (!b || face->Body() != b) return false;
  return GetFaceSourceIndex(body, face->GetIndex(), source, index);
}

namespace {

// The two parts of a body on the sides of a plane; the shell form applies the modes to faces
// lying in the plane.
bool CutByPlane(BooleanRun& run, bool adjust, const CSurface* plane, const CBody* body,
                CBrepBody** positive, CBrepBody** negative, bool shellForm, int positiveMode,
                int negativeMode) {
  run.Begin(2);
  if (positive) *positive = nullptr;
  if (negative) *negative = nullptr;
  CVec3<double> o, n;
  if (!Usable(body) || !PlaneOf(plane, o, n)) return false;
  CBrepBody* owned = nullptr;
  const CBrepBody* brep = AsBrep(body, owned);
  if (!brep) return false;
  double tol = isect::UsableTolerance(run.op.GetDistEpsilon());
  bool open = brep->IsShell() || !brep->IsClosed();
  if (adjust) SnapToFacePlane(*brep, tol, o, n);
  double lo, hi;
  bool ok = Extent(*brep, o, n, lo, hi);
  double size = brep->Box().Diagonal();
  // Touching within the tolerance (as given: within rounding) leaves a solid whole, as does a
  // plane nearer than the thinnest slice; an open shell goes whole to a side only when it lies
  // strictly there, so that faces in the plane are sorted by the modes.
  double touch = adjust ? tol : 1e-12 * (1 + size);
  if (!open) touch = std::max(touch, ThinnestSlice(*brep, adjust ? tol : 0.0));
  bool wholePositive = ok && (open ? lo > touch : lo >= -touch);
  bool wholeNegative = ok && !wholePositive && (open ? hi < -touch : hi <= touch);
  if (wholePositive || wholeNegative) {
    if (wholePositive && positive) *positive = run.Copy(0, brep, 0);
    if (wholeNegative && negative) *negative = run.Copy(1, brep, 0);
    if (owned) owned->Free();
    return true;
  }
  occt::OperandPtr ob = occt::PrepareOperand(*brep, 0);
  occt::ResultPtr pos, neg;
  int pm = shellForm ? positiveMode : 0, nm = shellForm ? negativeMode : 0;
  // A plane cut as given is not blurred by the tolerance: the solver runs exact.
  bool done = ob && run.WithRetry([&](double t) {
    return occt::PlaneSplit(*ob, o, n, adjust ? t : 0.0, pm, nm, pos, neg);
  });
  if (done) {
    if (positive) *positive = run.Convert(0, pos, {brep}, open);
    if (negative) *negative = run.Convert(1, neg, {brep}, open);
  }
  // The plane crosses the solid by more than the thinnest slice, so each side has a part: one
  // missing is a slice the split lost, a failure and not an empty side.
  if (done &&
      (run.refused || (ok && !open && ((positive && !*positive) || (negative && !*negative))))) {
    for (CBrepBody** part : {positive, negative})
      if (part && *part) {
        (*part)->Free();
        *part = nullptr;
      }
    run.Begin(2);
    done = false;
  }
  if (owned) owned->Free();
  return done;
}

}  // namespace

bool CBooleanOperate::SplitBody(const CSurface* plane, const CBody* body, CBrepBody* parts[2]) {
  if (!parts) return false;
  BooleanRun run{*this};
  return CutByPlane(run, m_tryAdjustPlane, plane, body, &parts[0], &parts[1], false, 0, 0);
}

CBrepBody* CBooleanOperate::SplitPositiveBody(const CSurface* plane, const CBody* body) {
  CBrepBody* part = nullptr;
  SplitPositiveBody(plane, body, &part);
  return part;
}

bool CBooleanOperate::SplitPositiveBody(const CSurface* plane, const CBody* body,
                                        CBrepBody** part) {
  BooleanRun run{*this};
  return CutByPlane(run, m_tryAdjustPlane, plane, body, part, nullptr, false, 0, 0);
}

bool CBooleanOperate::SplitNegativeBody(const CSurface* plane, const CBody* body,
                                        CBrepBody** part) {
  BooleanRun run{*this};
  return CutByPlane(run, m_tryAdjustPlane, plane, body, nullptr, part, false, 0, 0);
}

bool CBooleanOperate::SplitShell(const CSurface* plane, const CBody* body, CBrepBody** positive,
                                 CBrepBody** negative, int positiveMode, int negativeMode) {
  BooleanRun run{*this};
  return CutByPlane(run, m_tryAdjustPlane, plane, body, positive, negative, true, positiveMode,
                    negativeMode);
}

bool CBooleanOperate::SplitNegativeShell(const CSurface* plane, const CBody* body, CBrepBody** out,
                                         int mode) {
  BooleanRun run{*this};
  return CutByPlane(run, m_tryAdjustPlane, plane, body, nullptr, out, true, 0, mode);
}

namespace {

// The body cut by the shell. The parts asked for are converted as result bodies frontBody and
// backBody (-1: not wanted); cut tells whether the shell cut the body, side (when it did not)
// on which side of the shell the body lies.
bool CutByShell(BooleanRun& run, const CBody* shell, const CBody* body, CBrepBody** front,
                int frontBody, CBrepBody** back, int backBody, bool& cut, int& side) {
  cut = false;
  side = 0;
  occt::OperandPtr os = occt::PrepareOperand(*shell, 0), ob = occt::PrepareOperand(*body, 1);
  if (!os || !ob) return false;
  occt::ResultPtr f, b;
  if (!run.WithRetry([&](double t) { return occt::ShellSplit(*os, *ob, t, f, b, cut); }))
    return false;
  if (!cut) {
    side = occt::ShellSide(*os, *ob);
    return true;
  }
  if (front && frontBody >= 0) *front = run.Convert(frontBody, f, {shell, body}, false);
  if (back && backBody >= 0) *back = run.Convert(backBody, b, {shell, body}, false);
  if (run.refused) {
    for (CBrepBody** part : {front, back})
      if (part && *part) {
        (*part)->Free();
        *part = nullptr;
      }
    run.Restart();
    return false;
  }
  return true;
}

}  // namespace

bool CBooleanOperate::ShellSplitBody(const CBody* shell, const CBody* body, CBrepBody* parts[2],
                                     int mode) {
  if (!parts) return false;
  parts[0] = parts[1] = nullptr;
  BooleanRun run{*this};
  run.Begin(2);
  if (!Usable(shell) || !Usable(body)) return false;
  bool cut = false;
  int side = 0;
  if (!CutByShell(run, shell, body, &parts[0], 0, &parts[1], 1, cut, side)) return false;
  if (!cut) {
    // The shell misses the body: mode 1 keeps it as the first part, mode 2 as the second.
    if (mode == 1)
      parts[0] = run.Copy(0, body, 1);
    else if (mode == 2)
      parts[1] = run.Copy(1, body, 1);
  }
  return true;
}

namespace {

// The part of the body on the shell's normal side (front) or on the other side, as body 0.
bool ShellSide(CBooleanOperate& op, const CBody* shell, const CBody* body, CBrepBody** out,
               bool front) {
  if (!out) return false;
  *out = nullptr;
  BooleanRun run{op};
  run.Begin(1);
  if (!Usable(shell) || !Usable(body)) return false;
  bool cut = false;
  int side = 0;
  if (!CutByShell(run, shell, body, out, front ? 0 : -1, out, front ? -1 : 0, cut, side))
    return false;
  if (!cut && side != 0 && (side > 0) == front) *out = run.Copy(0, body, 1);
  return true;
}

}  // namespace

bool CBooleanOperate::GetBodyOutsideShell(const CBody* shell, const CBody* body, CBrepBody** out) {
  return ShellSide(*this, shell, body, out, true);
}

bool CBooleanOperate::GetBodyInsideShell(const CBody* shell, const CBody* body, CBrepBody** out) {
  return ShellSide(*this, shell, body, out, false);
}

}  // namespace ormo
