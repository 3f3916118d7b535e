// Curves against curved surfaces through Open CASCADE: the converted curve and surface meet in
// points and segments, brought back to our parameters.
#include <GeomAPI_IntCS.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

#include "exact/analytic.h"
#include "intersect/curve_surface.h"
#include "occt/curve3d_convert.h"
#include "occt/surface_convert.h"

namespace ormo::isect {

namespace {

// Our (u, v) of OCCT's surface parameters.
CVec2<double> OursUV(const occt::SurfaceToOcc& conv, double uo, double vo) {
  // The inverse map's forward call, despite its name, takes Open CASCADE's parameters to ours.
  occt::SurfaceParamMap back = conv.map.Inverse();
  double u, v;
  back.ToOcc(uo, vo, u, v);
  return {u, v};
}

}  // namespace

bool MeetCurveSurfaceOcct(const CCurve3d& c, const CSurface& s, double tol, SurfaceMeetings& out) {
  try {
    occt::Curve3dToOcc cc = occt::ToOcc(c);
    occt::SurfaceToOcc sc = occt::ToOcc(s);
    // False means that the question was not answered; true with nothing added means that no
    // meeting was found. Results are appended to out, which is never cleared here.
    if (cc.IsNull() || sc.IsNull()) return false;
    // Unbounded ranges never reach the solver: the curve and the surface are clamped to ten
    // times the box of whichever of them is bounded.
    CBox3<double> box;
    if (IsBounded(c.GetRange())) box.Add(c.Box());
    if (IsBounded(s.GetRangeU()) && IsBounded(s.GetRangeV())) box.Add(s.Box());
    if (box.IsEmpty()) return false;
    CVec3<double> centre = box.Center(), half = (box.max - box.min) * 5.0;
    // The margin gives a flat box some thickness. For a box from 0 to 20 in x and y and flat in z,
    // half is 100 and floor 1.1, so x runs from -91.1 to 111.1 and z gets 1.1 on either side.
    double floor = std::max({half.x, half.y, half.z}) * 1e-3 + 1.0;
    box = CBox3<double>(centre - half - CVec3<double>(floor, floor, floor),
                        centre + half + CVec3<double>(floor, floor, floor));
    double first = cc.first, last = cc.last;
    if (Precision::IsInfinite(first) || Precision::IsInfinite(last)) {
      if (!occt::ClampLineRange(cc, box, 0.0, first, last)) return true;
    }
    double u0, u1, v0, v1;
    if (!occt::ClampSurfaceRange(sc, s, box, 0.0, u0, u1, v0, v1)) return true;
    // Trimming needs increasing limits; the negated tests also stop NaN.
    if (!(last > first) || !(u1 > u0) || !(v1 > v0)) return false;
    // Trimming keeps the basis curve's parameters, so the solver's w can go straight through
    // cc.map.
    Handle(Geom_Curve) curve = new Geom_TrimmedCurve(cc.curve, first, last);
    Handle(Geom_Surface) surface = new Geom_RectangularTrimmedSurface(sc.surface, u0, u1, v0, v1);
    GeomAPI_IntCS inter(curve, surface);
    if (!inter.IsDone()) return false;
    CInterval<double> rc = c.GetRange(), ru = s.GetRangeU(), rv = s.GetRangeV();
    for (int i = 1; i <= inter.NbPoints(); ++i) {
      double uo, vo, w;
      inter.Parameters(i, uo, vo, w);
      double t = cc.map.FromOcc(w);
      CVec2<double> uv = OursUV(sc, uo, vo);
      // Rounding may put a meeting just past an end. With range 0 to 10 and tol 0.001, 10.0004 is
      // kept and stored as 10, while 10.01 is dropped.
      if (!rc.Contains(t, tol) || !ru.Contains(uv.x, tol) || !rv.Contains(uv.y, tol)) continue;
      out.hits.push_back({Clamp(t, rc), {Clamp(uv.x, ru), Clamp(uv.y, rv)}});
    }
    for (int i = 1; i <= inter.NbSegments(); ++i) {
      double ua, va, ub, vb;
      Handle(Geom_Curve) seg = inter.Segment(i);
      if (seg.IsNull()) continue;
      inter.Parameters(i, ua, va, ub, vb);
      double t0 = cc.map.FromOcc(seg->FirstParameter()), t1 = cc.map.FromOcc(seg->LastParameter());
      // A map that reverses direction gives the ends in falling order, and the clipping below
      // needs t0 to be the lower.
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, rc.low);
      t1 = std::min(t1, rc.high);
      // With range 0 to 5, a segment from 4 to 7 is clipped to 4 to 5, and one from 6 to 7 becomes
      // 6 to 5 and is dropped. One that only touches the end stays, with no length.
      if (t1 < t0) continue;
      out.overlaps.push_back({t0, t1, OursUV(sc, ua, va), OursUV(sc, ub, vb)});
    }
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace ormo::isect
