// Open shells standing for one face of a wall: plan profiles swept between heights along a
// direction, or laid on a bevel surface.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <iostream>

#include "archi/walls/walls_internal.h"
#include "frame/messages.h"
#include "ormo/frame.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

// The validity check of the shells that build their own face, reporting to standard output.
constexpr int kShellCheckMask = 0x1F;

// Heights closer than the kernel's distance tolerance count as one.
bool SameHeight(double a, double b) { return DoubleIsEqual(a, b, g_DistEpsilon); }

// A sweep direction of no length, or (within DBL_EPSILON) at right angles to the frame's Z axis,
// cannot lift the profile. Not a number is rejected too.
bool DirectionRejected(const CVec3<double>& d, const CVec3<double>& z) {
  const double dd = d.SquareLength();
  if (!std::isfinite(dd) || !std::isfinite(z.SquareLength())) return true;
  if (dd <= 4.930380657631324e-32) return true;
  const double zd = z * d;
  return zd * zd <= z.SquareLength() * dd * DBL_EPSILON * DBL_EPSILON;
}

// Heights along the sweep, measured from the frame's origin, within the modeling range: each a
// length, and their span a size.
bool HeightsInRange(std::initializer_list<double> heights) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (double h : heights) {
    if (!IsModelLength(h)) return false;
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  return IsModelLength(hi - lo);
}

// The shell the kernel made, or null (the body released) when it has no face: an empty body
// passes the validity check but is no shell.
CBody* NonEmpty(CBody* body) {
  CBrepBody* brep = dynamic_cast<CBrepBody*>(body);
  if (brep && brep->FaceCount() == 0) {
    brep->Free();
    return nullptr;
  }
  return body;
}

CVec3<double> UnitDirection(CVec3<double> d) {
  if (std::fabs(d.Length() - 1) > DBL_EPSILON) CVec3Normalize(d, DBL_EPSILON);
  return d;
}

// Installs a helper in the builder's extrusion slot for one extrusion.
class HelperSlot {
 public:
  HelperSlot(GBodyBuilder& builder, GBodyHelper* helper)
      : m_builder(builder), m_former(builder.Helper()) {
    builder.SetHelper(helper);
  }
  ~HelperSlot() { m_builder.SetHelper(m_former); }
  HelperSlot(const HelperSlot&) = delete;
  HelperSlot& operator=(const HelperSlot&) = delete;

 private:
  GBodyBuilder& m_builder;
  GBodyHelper* m_former;
};

// One face on surface bounded by the four parameter points, checked and shrunk; null (and
// everything released) when the face is not valid.
CBody* SingleFaceShell(GBodyBuilder& builder, CSurface* surface, const CVec2<double>* uv,
                       bool sense) {
  CPolygon* polygon = new CPolygon(uv, 4);
  ScopeGuard releasePolygon([&] { ReleaseObject(polygon); });
  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  builder.CreateShellImpl(body, surface, polygon, sense, false);
  body->CalDisEpsilon();
  if (body->FaceCount() == 0 || !body->IsValid(kShellCheckMask, &std::cout)) return nullptr;
  body->ShrinkSurfaces();
  body->CalDisEpsilon();
  CBrepBody* result = body;
  body = nullptr;
  return result;
}

}  // namespace

CBody* GArchiBodyBuilder::WallShell(const CCoedgeList* profile, double h0, double h1,
                                    const CVec3<double>& dir, const CCoord3<double>& frame) {
  ErrorCode error;
  if (!profile) return RejectInput(error, 1);
  if (!HeightsInRange({h0, h1}) || !IsModelFrame(frame) || !IsModelBox(profile->Box()))
    return nullptr;
  if (SameHeight(h0, h1)) return RejectInput(error, kMsgZeroExtrudeHeight);
  if (DirectionRejected(dir, frame.Z)) return RejectInput(error, 4);
  if (!profile->IsConnected()) return RejectInput(error, kMsgCoedgeListNotConnected);
  const CVec3<double> d = UnitDirection(dir);
  CCoord3<double> moved = frame;
  moved.origin = moved.origin + d * h0;
  // The extrusion reads the chain and leaves it as it was.
  return NonEmpty(ExtrudeShellBody(moved, const_cast<CCoedgeList*>(profile), d, h1 - h0));
}

CBody* GArchiBodyBuilder::WallShell(const CCurve2d* curve, double h0, double h1,
                                    const CCoord3<double>& frame) {
  ErrorCode error;
  if (!curve) return RejectInput(error, kMsgNullCurve);
  if (!HeightsInRange({h0, h1}) || !IsModelFrame(frame) || !IsModelCurve(curve)) return nullptr;
  if (SameHeight(h0, h1)) return RejectInput(error, kMsgZeroExtrudeHeight);
  CCoord3<double> moved = frame;
  moved.origin = moved.origin + frame.Z * h0;
  CCurve2d* c = curve->Clone();
  const double length = h1 - h0;
  if (length < 0) c->Reverse();
  CCoedgeList* list = new CCoedgeList;
  list->AddCurve(c, false);
  ScopeGuard releaseList([&] { ReleaseObject(list); });
  if (c->IsClosed()) return WallShell(list, h0, h1, frame.Z, frame);
  GExtrudeHelper helper(moved, list, frame.Z, length, nullptr);
  HelperSlot slot(*this, &helper);
  double heights[4] = {0, 0, length, length};
  if (length < 0) {
    heights[0] = heights[1] = length;
    heights[2] = heights[3] = 0;
  }
  return NonEmpty(ExtrudeSingleShellStraight(c, heights));
}

CBody* GArchiBodyBuilder::WallShell(const CCurve2d* curve, double startBottom, double endBottom,
                                    double startTop, double endTop, const CVec3<double>& dir,
                                    const CCoord3<double>& frame) {
  ErrorCode error;
  if (!curve) return RejectInput(error, kMsgNullCurve);
  if (!HeightsInRange({startBottom, endBottom, startTop, endTop}) || !IsModelFrame(frame) ||
      !IsModelCurve(curve))
    return nullptr;
  const bool startZero = SameHeight(startTop, startBottom);
  const bool endZero = SameHeight(endTop, endBottom);
  const double hs = startZero ? 0 : startTop - startBottom;
  const double he = endZero ? 0 : endTop - endBottom;
  if (hs * he < 0 || (startZero && endZero)) return RejectInput(error, kMsgZeroExtrudeHeight);
  if (DirectionRejected(dir, frame.Z)) return RejectInput(error, 6);
  CCurve2d* c = curve->Clone();
  CVec3<double> d = UnitDirection(dir);
  CCoedgeList* list = new CCoedgeList;
  list->AddCurve(c, false);
  ScopeGuard releaseList([&] { ReleaseObject(list); });
  if (c->IsClosed() && SameHeight(hs, he) && SameHeight(endBottom, startBottom))
    return WallShell(list, startBottom, startTop, d, frame);

  const double s = hs + he;
  const double base = s > 0 ? std::min(startBottom, endBottom) : std::max(startBottom, endBottom);
  const double top = s > 0 ? std::max(startTop, endTop) : std::min(startTop, endTop);
  double length = top - base;
  CCoord3<double> moved = frame;
  moved.origin = moved.origin + d * base;

  if (c->Type() == kCurve2dLine) {
    auto place = [&frame](const CVec2<double>& p) {
      return frame.origin + frame.X * p.x + frame.Y * p.y;
    };
    const CVec2<double> start = c->StartPoint();
    const CVec2<double> end = c->EndPoint();
    const CVec3<double> p[4] = {place(start) + d * startBottom, place(end) + d * endBottom,
                                place(end) + d * endTop, place(start) + d * startTop};
    GExtrudeHelper helper(moved, list, d, length, nullptr);
    double scratch[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    CSurface* surface = helper.CreateSideSurface(c, nullptr, scratch);
    ScopeGuard releaseSurface([&] { ReleaseObject(surface); });
    if (!surface) return nullptr;
    const int order[4] = {0, length > 0 ? 1 : 3, 2, length > 0 ? 3 : 1};
    CVec2<double> uv[4];
    for (int i = 0; i < 4; ++i) uv[i] = surface->GetNearestUV(p[order[i]], g_DistEpsilon);
    return SingleFaceShell(*this, surface, uv, length > 0);
  }

  double sigma = 1;
  if (d * frame.Z < 0) {
    d = d * -1.0;
    length = -length;
    sigma = -1;
  }
  double heights[4] = {sigma * (startBottom - base), sigma * (endBottom - base),
                       sigma * (endTop - base), sigma * (startTop - base)};
  if (!(length > 0)) {
    c->Reverse();
    const double reversed[4] = {sigma * (endTop - base), sigma * (startTop - base),
                                sigma * (startBottom - base), sigma * (endBottom - base)};
    std::copy(reversed, reversed + 4, heights);
  }
  GExtrudeHelper helper(moved, list, d, length, nullptr);
  HelperSlot slot(*this, &helper);
  return NonEmpty(ExtrudeSingleShellStraight(c, heights));
}

CBody* GArchiBodyBuilder::WallShell(const CCurve2d* curve, double startBottom, double endBottom,
                                    double startTop, double endTop, double angle,
                                    const CCoord3<double>& frame) {
  ErrorCode error;
  if (!curve) return RejectInput(error, kMsgNullCurve);
  if (!HeightsInRange({startBottom, endBottom, startTop, endTop}) || !IsModelFrame(frame) ||
      !IsModelCurve(curve))
    return nullptr;
  // A slope of a right angle or more lays the surface flat or turns it over: no bevel, as no
  // wall leans that far.
  if (!(DoubleCompare(angle, kPi / 2, g_AngleEpsilon) == -1 &&
        DoubleCompare(angle, -kPi / 2, g_AngleEpsilon) == 1))
    return nullptr;
  // How far the slope carries the curve over the heights stays within the range.
  if (!IsModelLength(std::tan(angle) * (std::max({startBottom, endBottom, startTop, endTop}) -
                                        std::min({startBottom, endBottom, startTop, endTop}))))
    return nullptr;
  const bool startZero = SameHeight(startTop, startBottom);
  const bool endZero = SameHeight(endTop, endBottom);
  if ((endTop - endBottom) * (startTop - startBottom) < 0 || (startZero && endZero))
    return RejectInput(error, kMsgZeroExtrudeHeight);
  const double lo = std::min(std::min(startBottom, endBottom), std::min(startTop, endTop));
  const double hi = std::max(std::max(startBottom, endBottom), std::max(startTop, endTop));
  const double s = (endTop - endBottom) + (startTop - startBottom);
  CSurface* surface =
      new CBevel(frame, CBevel::SlopeAngle{angle}, CInterval<double>(lo, hi), curve);
  ScopeGuard releaseSurface([&] { ReleaseObject(surface); });
  const double t0 = curve->StartT();
  const double t1 = curve->EndT();
  CVec2<double> uv[4] = {{t0, startBottom}, {t1, endBottom}, {t1, endTop}, {t0, startTop}};
  if (!(s > 0)) {
    uv[1] = {t0, startTop};
    uv[3] = {t1, endBottom};
  }
  return SingleFaceShell(*this, surface, uv, s > 0);
}

}  // namespace ormo
