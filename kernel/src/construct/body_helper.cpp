/*
 * Supplies what BuildTwoSectionSolid needs to join two sections: their polygons and surfaces, the
 * side surfaces and the lateral edges. The base class owns the polygons and planes, indexed 0 and
 * 1 by section. The extrusion helper derives its second section by shifting the first plane, while
 * the ruled helper keeps clones of two given surfaces. Side surfaces come with four (u, v)
 * corners, ordered section-0 start and end, then section-1 end and start.
 */
#include "ormo/kernel/body_helper.h"

#include <cmath>

#include "construct/construct_internal.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

using construct::Unit;

// GBodyHelper

GBodyHelper::GBodyHelper() = default;

// Runs after the derived destructors, which release only m_profile or m_surfaces, so polygons and
// planes are released once, here.
GBodyHelper::~GBodyHelper() {
  for (CPolygon*& p : m_polygons)
    if (p) p->Free(), p = nullptr;
  for (CPlane*& p : m_planes)
    if (p) p->Free(), p = nullptr;
}

// The caller receives a clone to release itself; the helper keeps its own surface.
CSurface* GBodyHelper::CapSurface(int section) {
  CSurface* s = GetSurface(section);
  return s ? s->Clone() : nullptr;
}

CCurve3d* GBodyHelper::CapCurve3d(int section, const CCurve2d* curve) {
  return construct::ImageCurve(curve, GetSurface(section));
}

// A pair is dropped only when both curves are null or no longer than the tolerance. Lengths 5 and
// 0 still give a face, one that narrows to a point; 0 and 0 give none.
bool GBodyHelper::SideFace(const CCurve2d* curve0, const CCurve2d* curve1) {
  auto empty = [](const CCurve2d* c) {
    return !c || c->ApprLength() <= EffectiveTolerance(g_DistEpsilon, 0.0);
  };
  return !(empty(curve0) && empty(curve1));
}

CPolygon* GBodyHelper::GetPolygon(int i) { return i == 0 || i == 1 ? m_polygons[i] : nullptr; }

CPolygon* GBodyHelper::GetOriginPolygon() { return m_polygons[0]; }

// Takes ownership of the polygon on every path, even for a bad index, where it is released at
// once.
void GBodyHelper::SetPolygon(int i, CPolygon* polygon) {
  if (i != 0 && i != 1) {
    if (polygon) polygon->Free();
    return;
  }
  // Without this test, setting the polygon already held would free it and then store the dangling
  // pointer.
  if (m_polygons[i] == polygon) return;
  if (m_polygons[i]) m_polygons[i]->Free();
  m_polygons[i] = polygon;
}

CSurface* GBodyHelper::GetSurface(int i) { return i == 0 || i == 1 ? m_planes[i] : nullptr; }

// Fits a frame with its origin at the first point, x towards the second and z along the normal.
// The rectangle (0,0,0), (4,0,0), (4,3,0), (0,3,0) sums to n = (0,0,24), twice its area, and gives
// z = (0,0,1), u = [0,4] and v = [0,3].
bool GBodyHelper::CreatePlaneFromPt(int count, const CVec3<double>* points, CCoord3<double>& frame,
                                    CInterval<double>& u, CInterval<double>& v) {
  if (!points || count < 3) return false;
  // Newell's normal of the points taken from the first one: summed from the origin, its terms
  // at 100 km carry rounding that tilts the normal of an outline hundreds of metres long by
  // more than the tolerance over its length.
  CVec3<double> n{0, 0, 0};
  CBox3<double> box;
  // Checked ahead of the loop because every difference below subtracts this point.
  if (!IsFinite(points[0])) return false;
  for (int i = 0; i < count; ++i) {
    const CVec3<double> a = points[i] - points[0];
    const CVec3<double> b = points[(i + 1) % count] - points[0];
    if (!IsFinite(points[i])) return false;
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
    box.Add(points[i]);
  }
  const double tol = EffectiveTolerance(g_DistEpsilon, box.Diagonal());
  CVec3<double> z = Unit(n, 1e-300);
  CVec3<double> x = points[1] - points[0];
  // Collinear points leave z zero. The negated comparison also rejects a NaN length, not just
  // first two points that coincide.
  if (z.SquareLength() == 0 || !(x.Length() > tol)) return false;
  // The second point may lie slightly off the plane, so its part along z is removed; x is then
  // perpendicular to z and z ^ x needs no normalising.
  x = Unit(x - z * (x * z));
  if (x.SquareLength() == 0) return false;
  CVec3<double> y = z ^ x;
  // Inverted ranges, so that the first value united sets both ends. The first point contributes 0
  // to each.
  CInterval<double> ru(1e300, -1e300), rv(1e300, -1e300);
  for (int i = 0; i < count; ++i) {
    CVec3<double> d = points[i] - points[0];
    if (std::fabs(d * z) > tol) return false;
    ru.Unite(d * x);
    rv.Unite(d * y);
  }
  // The outputs are written only after every point has passed, so a failed call leaves them
  // unchanged.
  frame = CCoord3<double>(points[0], x, y, z);
  u = ru;
  v = rv;
  return true;
}

// GExtrudeHelper

GExtrudeHelper::GExtrudeHelper(const CCoord3<double>& frame, CCoedgeList* profile,
                               const CVec3<double>& dir, double length, GBodyBuilder*)
    : m_frame(frame), m_dir(Unit(dir, 1e-300)), m_length(length) {
  const CInterval<double> unbounded(-1e100, 1e100);
  // With a null profile the polygons are left for a derived class to fill, as CPrismHelper does.
  if (profile) {
    m_profile = profile->Clone();
    for (int i = 0; i < 2; ++i) {
      CLoop* loop = new CLoop;
      for (int k = 0; k < profile->CoedgeCount(); ++k) loop->AddCurve(profile->GetCurve(k), true);
      CPolygon* polygon = new CPolygon;
      polygon->AddLoop(loop, true);
      m_polygons[i] = polygon;
    }
  }
  // A length that is not finite would spoil the second plane's origin; it gets no shift here, and
  // CreateSideSurface refuses it later.
  CVec3<double> shift = std::isfinite(length) ? m_dir * length : CVec3<double>{0, 0, 0};
  m_planes[0] = new CPlane(frame.origin, frame.X, frame.Y, unbounded, unbounded);
  m_planes[1] = new CPlane(frame.origin + shift, frame.X, frame.Y, unbounded, unbounded);
}

GExtrudeHelper::~GExtrudeHelper() {
  if (m_profile) m_profile->Free();
}

CSurface* GExtrudeHelper::CreateSideSurface(CCurve2d* curve0, CCurve2d*, double corners[8]) {
  if (!curve0 || m_dir.SquareLength() == 0 || !std::isfinite(m_length)) return nullptr;
  CSurface* s = construct::ExtrusionSurface(m_frame, m_dir, curve0);
  if (!s) return nullptr;
  if (corners) {
    double t0 = curve0->StartT(), t1 = curve0->EndT();
    // u is the curve's parameter and v the distance along m_dir: a curve over [0,5] with length 10
    // gives (0,0), (5,0), (5,10), (0,10). A negative length makes v negative.
    const double c[8] = {t0, 0, t1, 0, t1, m_length, t0, m_length};
    for (int i = 0; i < 8; ++i) corners[i] = c[i];
  }
  return s;
}

CCurve3d* GExtrudeHelper::CreateSideEdgeCurve(const CVec3<double>& p, const CVec3<double>& q) {
  return new CLine3d(p, q);
}

// GRuledHelper

GRuledHelper::GRuledHelper(const CSurface* surface0, const CSurface* surface1,
                           const CPolygon* polygon0, const CPolygon* polygon1) {
  const CSurface* s[2] = {surface0, surface1};
  const CPolygon* p[2] = {polygon0, polygon1};
  for (int i = 0; i < 2; ++i) {
    // Clones leave the caller's surfaces and polygons with the caller; a null surface stays null
    // and makes CreateSideSurface return null.
    m_surfaces[i] = s[i] ? s[i]->Clone() : nullptr;
    m_polygons[i] = p[i] ? p[i]->Clone() : nullptr;
  }
}

GRuledHelper::~GRuledHelper() {
  for (CSurface*& s : m_surfaces)
    if (s) s->Free(), s = nullptr;
}

CSurface* GRuledHelper::GetSurface(int i) { return i == 0 || i == 1 ? m_surfaces[i] : nullptr; }

CSurface* GRuledHelper::CreateSideSurface(CCurve2d* curve0, CCurve2d* curve1, double corners[8]) {
  if (!curve0 || !curve1 || !m_surfaces[0] || !m_surfaces[1]) return nullptr;
  CCurve3d* bottom = construct::ImageCurve(curve0, m_surfaces[0]);
  CCurve3d* top = construct::ImageCurve(curve1, m_surfaces[1]);
  CSurface* surface = nullptr;
  if (bottom && top) {
    // The boundary comes back as w0 -> w1 (bottom), w1 -> w2, w2 -> w3 (top, backward),
    // w3 -> w0: its four start points are the corners in the protocol's order.
    CPolygon boundary;
    surface = CreateRuledSurface(bottom, top, &boundary, false);
    // The side face is bounded by lines between its corners, which is exact on a plane only
    // when both curves are lines: coplanar curves of another kind (two concentric arcs at one
    // height) take the ruled surface, whose parameter rectangle is their exact boundary.
    if (surface && surface->Type() == kSurfacePlane && (!bottom->IsLine() || !top->IsLine())) {
      surface->Free();
      // The first call has already filled the boundary; left in place, its plane loop would still
      // be loop 0 when the corners are read.
      boundary.Clear();
      surface = CreateRuledSurface(bottom, top, CInterval<double>(0, 1), false, &boundary, false);
    }
    CLoop* loop = boundary.GetLoop(0);
    // Four corners need exactly four coedges; any other boundary discards the surface, leaving
    // corners unwritten.
    if (surface && loop && loop->CoedgeCount() == 4) {
      if (corners)
        for (int k = 0; k < 4; ++k) {
          CVec2<double> p = loop->GetCurve(k)->StartPoint();
          corners[2 * k] = p.x;
          corners[2 * k + 1] = p.y;
        }
    } else if (surface) {
      surface->Free();
      surface = nullptr;
    }
  }
  // The images serve only this call and are released whether or not a surface came out.
  if (bottom) bottom->Free();
  if (top) top->Free();
  return surface;
}

CCurve3d* GRuledHelper::CreateSideEdgeCurve(const CVec3<double>& p, const CVec3<double>& q) {
  return new CLine3d(p, q);
}

}  // namespace ormo
