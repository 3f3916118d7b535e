// GArchiBodyBuilder: the earthwork slope down to a bottom plane, each edge given by its angle
// from the vertical. A horizontal plane turns the angles into offsets for the per-edge form;
// an inclined one is built loop by loop by the slope engine's plane builders, the loops'
// bodies combined (outer loops united, holes subtracted) and the faces tagged by their normals.
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "archi/earthwork_slope_to_plane.h"
#include "frame/param_log.h"
#include "ormo/archi_builder.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Error sub-codes of this form (code 2); 8 and 2 are those of every entry point.
constexpr int kSubCodeTop = 4;
constexpr int kSubCodeAngle = 5;

// A plane reaching the top under the outline: the loops are built this much higher (mm) and
// cut back at the top.
constexpr double kRaisedTop = 100.0;
// The general builder starts its stepped slope this far (mm) below the plane's lowest point
// under the outline.
constexpr double kBelowPlane = 10.0;

void Reject(ErrorCode& error, int subCode) {
  error.code = 2;
  error.subCode = subCode;
}

// A plane the builders can work on: finite, with a normal.
bool IsUsablePlane(const CPlane& plane) {
  const CVec3<double> n = plane.GetNormal();
  return !plane.IsDegenerate() && IsModelPoint(plane.Pos()) && std::isfinite(n.x) &&
         std::isfinite(n.y) && std::isfinite(n.z) && n.SquareLength() > 0.5;
}

// The first angle whose magnitude with g_DistEpsilon reaches a right angle (or is not a
// number), or -1.
int FirstSteepAngle(const double* angles, int count) {
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(angles[i]) + g_DistEpsilon < 0.5 * kPi)) return i;
  return -1;
}

}  // namespace

bool IsConvexLinePolygon(const CPolygon* polygon) {
  if (!polygon || polygon->LoopCount() != 1 || !polygon->IsOnlyLines()) return false;
  const CLoop* loop = polygon->GetLoop(0);
  const int n = loop->CoedgeCount();
  if (n < 1) return false;
  auto direction = [&](int i) {
    const CCurve2d* line = loop->GetCurve(i % n);
    CVec2<double> d = line->EndPoint() - line->StartPoint();
    CVec2Normalize(d, DBL_EPSILON);
    return d;
  };
  CVec2<double> previous = direction(0);
  for (int i = 1; i <= n; ++i) {
    const CVec2<double> d = direction(i);
    if (previous.Cross(d) < g_DistEpsilon) return false;
    previous = d;
  }
  return true;
}

CBrepBody* GArchiBodyBuilder::EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon,
                                             CPlane& bottomPlane, double height, double* angles) {
  std::pair<double*, int> angleArray(angles, polygon ? polygon->CoedgeCount() : 0);
  CPlane* planeArgument = &bottomPlane;
  CBrepBody* result = nullptr;
  auto logGuard = ArmParaLog<3>(result, kEarthworkSlopeToPlaneTexts, *this, frame, polygon,
                                planeArgument, height, angleArray);
  ErrorCode error;
  if (const int fault = EarthworkSlopeOutlineFault(frame, polygon)) {
    Reject(error, fault);
    return result;
  }
  // NaN fails the comparison.
  if (!(height - frame.origin.z > g_DistEpsilon) || !IsModelCoordinate(height)) {
    Reject(error, kSubCodeTop);
    return result;
  }
  EarthworkSlopeContext context(&FaceTags());
  if (!IsBuildableSlopeOutline(polygon) || !angles) return result;
  if (FirstSteepAngle(angles, angleArray.second) >= 0) {
    Reject(error, kSubCodeAngle);
    return result;
  }
  if (!IsUsablePlane(bottomPlane)) return result;

  if (CVec3IsParallel(bottomPlane.GetNormal(), CVec3<double>{0, 0, 1}, g_DistEpsilon)) {
    // Horizontal: the ordinary slope from the plane up, each angle as its offset at the top.
    const double h = height - bottomPlane.Pos().z;
    if (!(h >= g_DistEpsilon)) {
      Reject(error, kSubCodeTop);
      return result;
    }
    std::vector<double> offsets;
    for (int i = 0; i < angleArray.second; ++i) offsets.push_back(std::tan(angles[i]) * h);
    CCoord3<double> onPlane = frame;
    onPlane.origin.z = bottomPlane.Pos().z;
    result = EarthworkSlope(onPlane, polygon, h, offsets.data());
    return result;
  }

  double low = 0, high = 0;
  CalcBottomPolygonElev(frame, polygon, bottomPlane, low, high);
  if (high > height + g_DistEpsilon) {
    Reject(error, kSubCodeTop);
    return result;
  }
  const RefPtr<CPlane> topCap(new CPlane({frame.origin.x, frame.origin.y, height}, frame.X, frame.Y,
                                         {-1e100, 1e100}, {-1e100, 1e100}));
  // A plane that reaches the top leaves no room for the top face: the loops rise higher and are
  // cut back at the top.
  const bool raised = DoubleIsEqual(height, high, g_DistEpsilon);
  const double top = raised ? height + kRaisedTop : height;
  CBrepBody* body = BuildEarthworkSlopeLoops(context, frame, polygon, bottomPlane, low, top,
                                             raised ? topCap.Get() : nullptr, angles);
  // Cuts and Booleans are not checked on the way: a result that fails its own check is none.
  if (body && (body->IsEmpty() || !body->IsValid(0x101F))) ReleaseAndForget(body);
  if (body) TagEarthworkSlopeToPlane(body, frame, bottomPlane);
  result = body;
  return result;
}

CBrepBody* GArchiBodyBuilder::BuildEarthworkSlopeLoops(EarthworkSlopeContext& context,
                                                       const CCoord3<double>& frame,
                                                       CPolygon* polygon, CPlane& bottomPlane,
                                                       double low, double top, const CPlane* topCap,
                                                       double* angles) {
  // One loop's body, cut back at the cap when the top was raised.
  auto buildLoop = [&](CPolygon* loop, const double* first, bool kept) {
    CBrepBody* body =
        IsConvexLinePolygon(loop)
            ? context.BuildSlopeToPlaneConvex(frame, loop, bottomPlane, top, first, kept)
            : context.BuildSlopeToPlaneGeneral(frame, loop, bottomPlane, low - kBelowPlane, top,
                                               first, kept);
    if (body && topCap) context.CutBodyByPlane(body, topCap, false);
    return body;
  };
  if (polygon->LoopCount() == 1) return buildLoop(polygon, angles, true);

  std::vector<CPolygon*> loops;
  std::vector<bool> kept;
  std::vector<CBody*> outer, inner;
  ScopeGuard releaseAll([&] {
    ReleaseAll(loops);
    ReleaseAll(outer);
    ReleaseAll(inner);
  });
  EarthworkSlopeContext::SplitIntoOrientedLoops(polygon, loops, kept);
  size_t a = 0;
  for (size_t k = 0; k < loops.size(); ++k) {
    CBrepBody* body = buildLoop(loops[k], angles + a, kept[k]);
    // The counts no longer match: the combination gives nothing.
    if (!body) break;
    a += loops[k]->CoedgeCount();
    (kept[k] ? outer : inner).push_back(body);
  }
  releaseAll.Dismiss();
  return ProcessEarthworkBodys(loops, outer, inner);
}

CBrepBody* GArchiBodyBuilder::ProcessEarthworkBodys(std::vector<CPolygon*>& loops,
                                                    std::vector<CBody*>& outer,
                                                    std::vector<CBody*>& inner) {
  ScopeGuard releaseAll([&] {
    ReleaseAll(loops);
    ReleaseAll(outer);
    ReleaseAll(inner);
    loops.clear();
    outer.clear();
    inner.clear();
  });
  FaceTags().clear();
  if (outer.size() + inner.size() != loops.size() || outer.empty()) return nullptr;

  const RefPtr<CBrepBody> united(UniteInOrder(outer, m_distEpsilon));
  if (!united) return nullptr;

  RefPtr<CBrepBody> holes;
  if (inner.size() == 1)
    holes.Assign(static_cast<CBrepBody*>(inner[0]->Clone()));
  else if (!inner.empty())
    holes.Assign(MergeBrepBody(inner));
  if (!inner.empty() && !holes) return nullptr;
  if (!holes) return united->Clone();
  CBooleanOperate boolean(true, true, true, true);
  return boolean.Subtract(united.Get(), holes.Get(), nullptr);
}

void GArchiBodyBuilder::TagEarthworkSlopeToPlane(CBrepBody* body, const CCoord3<double>& frame,
                                                 const CPlane& bottomPlane) {
  CVec3<double> down = bottomPlane.GetNormal();
  if (down.z > g_AngleEpsilon) down = down * -1.0;
  const double tol2 = g_AngleEpsilon * g_AngleEpsilon;
  FaceTags().clear();
  for (int i = 0; i < body->FaceCount(); ++i) {
    const CFace* face = body->GetFace(i);
    const CSurface* surface = face ? face->Surface() : nullptr;
    int tag = kFaceTagSide;
    if (surface && surface->Type() == kSurfacePlane && face->LoopCount() > 0 &&
        face->GetLoop(0)->CoedgeCount() > 0) {
      const CVec2<double> uv = face->GetLoop(0)->GetCurve(0)->StartPoint();
      CVec3<double> n = surface->GetNormal(uv.x, uv.y);
      if (!face->GetSameDir()) n = n * -1.0;
      if ((n - frame.Z).SquareLength() <= tol2)
        tag = kFaceTagTop;
      else if ((n - down).SquareLength() <= tol2)
        tag = kFaceTagBottom;
    }
    AddFaceTag(FaceTags(), body, tag);
  }
}

}  // namespace ormo
