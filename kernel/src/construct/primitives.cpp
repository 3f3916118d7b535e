// GBodyBuilder: cones, boxes, wedges and hexahedra.
#include <cmath>

#include "construct/construct_internal.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

// A right-handed frame at origin whose Z runs along axis (unit), X perpendicular to it.
CCoord3<double> AxisFrame(const Vec3& origin, const Vec3& z) {
  // The world axis least aligned with z gives a well-conditioned X.
  Vec3 helper = std::fabs(z.x) <= std::fabs(z.y) && std::fabs(z.x) <= std::fabs(z.z)
                    ? Vec3{1, 0, 0}
                    : (std::fabs(z.y) <= std::fabs(z.z) ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
  Vec3 x = construct::Unit(helper - z * (helper * z));
  return CCoord3<double>(origin, x, z ^ x, z);
}

// The full counter-clockwise circle of radius r about the origin, parameterised by arc length.
CArc2d Circle(double r) { return CArc2d({0, 0}, r, CInterval<double>(0, 2 * kPi * r), 1); }

// A disc of radius r on the plane of the frame's X and Y at centre, bounded by edge 'edge'.
int AddDisc(CBrepBody* body, const CCoord3<double>& frame, const Vec3& centre, double r, bool sense,
            int edge) {
  CInterval<double> range(-r, r);
  int f = body->AddFace(new CPlane(centre, frame.X, frame.Y, range, range), sense, false);
  CFace* face = body->GetFace(f);
  CArc2d circle = Circle(r);
  face->GetLoopEx(face->AddLoop())->AddCurve(&circle, edge, true, true);
  return f;
}

// Volume check of the corner solids: the lateral face of a cone faces out when its normal at
// mid-height points away from the axis.
bool OutwardSense(const CSurface& s, const CCoord3<double>& frame, double u, double v) {
  Vec3 radial = s.GetPoint(u, v) - frame.origin;
  radial = radial - frame.Z * (radial * frame.Z);
  return s.GetNormal(u, v) * radial > 0;
}

}  // namespace

// Faces: 0 the disc at centre A (facing away from B), 1 the disc at B, 2 the lateral face (a
// cone, or a cylinder for equal radii). Edges: 0 the circle at A, 1 the circle at B, 2 the seam
// line on the frame's X side. A zero radius makes it a cone (ConeBody).
CBrepBody* GBodyBuilder::TruncedConeBody(const CVec3<double>& centreA, double radiusA,
                                         const CVec3<double>& centreB, double radiusB) {
  if (!IsFinite(centreA) || !IsFinite(centreB) || !std::isfinite(radiusA) ||
      !std::isfinite(radiusB) || radiusA < 0 || radiusB < 0)
    return nullptr;
  Vec3 axis = centreB - centreA;
  double h = axis.Length();
  double tol = EffectiveTolerance(g_DistEpsilon, h);
  if (!(h > tol)) return nullptr;
  if (radiusA <= tol) return ConeBody(centreB, centreA, radiusB);
  if (radiusB <= tol) return ConeBody(centreA, centreB, radiusA);
  CCoord3<double> frame = AxisFrame(centreA, axis / h);
  CArc2d base = Circle(radiusA);
  const double U = base.EndT();
  CSurface* lateral =
      std::fabs(radiusA - radiusB) <= tol
          ? static_cast<CSurface*>(new CCylinder(frame.X, frame.Y, frame.Z, frame.origin,
                                                 CInterval<double>(0, h), &base))
          : new CBevel(frame, h * radiusA / (radiusA - radiusB), CInterval<double>(0, h), &base);

  CBrepBody* body = new CBrepBody;
  AddDisc(body, frame, centreA, radiusA, false, 0);
  AddDisc(body, frame, centreB, radiusB, true, 1);
  bool sense = OutwardSense(*lateral, frame, 0.5 * U, 0.5 * h);
  int f = body->AddFace(lateral, sense, false);
  CLoopEx* loop = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
  loop->AddCurve(new CLine2d(Vec2{0, 0}, Vec2{U, 0}), 0, true, false);
  loop->AddCurve(new CLine2d(Vec2{U, 0}, Vec2{U, h}), 2, true, false);
  loop->AddCurve(new CLine2d(Vec2{U, h}, Vec2{0, h}), 1, false, false);
  loop->AddCurve(new CLine2d(Vec2{0, h}, Vec2{0, 0}), 2, false, false);
  CArc2d top = Circle(radiusB);
  body->AddEdge(new CPlaneCurve3d(centreA, frame.X, frame.Y, &base), 0, 0, 0, 2, 0, 0, false);
  body->AddEdge(new CPlaneCurve3d(centreB, frame.X, frame.Y, &top), 1, 0, 0, 2, 0, 2, false);
  body->AddEdge(new CLine3d(centreA + frame.X * radiusA, centreB + frame.X * radiusB), 2, 0, 1, 2,
                0, 3, false);
  body->CalDisEpsilon();
  return body;
}

// Faces: 0 the base disc, 1 the lateral cone. Edges: 0 the base circle, 1 the seam line from the
// base circle to the apex, 2 the apex, of zero length. The lateral loop reaches the apex along
// the line v = h (its image the apex point) and closes there with a zero-length coedge on the
// same apex edge.
CBrepBody* GBodyBuilder::ConeBody(const CVec3<double>& baseCentre, const CVec3<double>& apex,
                                  double radius) {
  if (!IsFinite(baseCentre) || !IsFinite(apex) || !std::isfinite(radius)) return nullptr;
  Vec3 axis = apex - baseCentre;
  double h = axis.Length();
  double tol = EffectiveTolerance(g_DistEpsilon, h);
  if (!(h > tol) || !(radius > tol)) return nullptr;
  CCoord3<double> frame = AxisFrame(baseCentre, axis / h);
  CArc2d base = Circle(radius);
  const double U = base.EndT();
  CBevel* lateral = new CBevel(frame, h, CInterval<double>(0, h), &base);

  CBrepBody* body = new CBrepBody;
  AddDisc(body, frame, baseCentre, radius, false, 0);
  bool sense = OutwardSense(*lateral, frame, 0.5 * U, 0.5 * h);
  int f = body->AddFace(lateral, sense, false);
  CLoopEx* loop = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
  loop->AddCurve(new CLine2d(Vec2{0, 0}, Vec2{U, 0}), 0, true, false);
  loop->AddCurve(new CLine2d(Vec2{U, 0}, Vec2{U, h}), 1, true, false);
  loop->AddCurve(new CLine2d(Vec2{U, h}, Vec2{0, h}), 2, true, false);
  loop->AddCurve(new CLine2d(Vec2{0, h}, Vec2{0, h}), 2, false, false);
  loop->AddCurve(new CLine2d(Vec2{0, h}, Vec2{0, 0}), 1, false, false);
  body->AddEdge(new CPlaneCurve3d(baseCentre, frame.X, frame.Y, &base), 0, 0, 0, 1, 0, 0, false);
  body->AddEdge(new CLine3d(baseCentre + frame.X * radius, apex), 1, 0, 1, 1, 0, 4, false);
  body->AddEdge(new CLine3d(apex, apex), 1, 0, 2, 1, 0, 3, false);
  body->CalDisEpsilon();
  return body;
}

namespace {

// The solid over four bottom corners (counter-clockwise seen from above) and the four corners
// above them. Faces: bottom, top, then the sides over the bottom edges 0->1, 1->2, 2->3, 3->0;
// sides that collapse (an end of no height) are left out.
CBrepBody* CornerSolid(const Vec3* bottom, const Vec3* top) {
  std::vector<Vec3> points(bottom, bottom + 4);
  points.insert(points.end(), top, top + 4);
  std::vector<std::vector<int>> faces{{3, 2, 1, 0}, {4, 5, 6, 7}};
  for (int i = 0; i < 4; ++i) faces.push_back({i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i});
  return construct::BuildPolyhedron(points, faces, false, true);
}

}  // namespace

CBrepBody* GBodyBuilder::AxisAlignedBox(CVec3<double>* corners) {
  if (!corners) return nullptr;
  return CornerSolid(corners, corners + 4);
}

CBrepBody* GBodyBuilder::WedgeBox(CVec3<double>* corners) {
  if (!corners) return nullptr;
  // The two top corners stand over the bottom edge's end or its start: the other end has no
  // height, and its top corners are the bottom ones.
  const Vec3* b = corners;
  Vec3 run = b[1] - b[0];
  double s = run.SquareLength() > 0 ? ((corners[4] - b[0]) * run) / run.SquareLength() : 0.5;
  if (!std::isfinite(s)) return nullptr;
  Vec3 top[4];
  if (s > 0.5) {
    top[0] = b[0], top[1] = corners[4], top[2] = corners[5], top[3] = b[3];
  } else {
    top[0] = corners[4], top[1] = b[1], top[2] = b[2], top[3] = corners[5];
  }
  return CornerSolid(b, top);
}

CBrepBody* GBodyBuilder::HexahedronBody(CVec3<double>* top, CVec3<double>* bottom) {
  if (!top || !bottom) return nullptr;
  return CornerSolid(bottom, top);
}

}  // namespace ormo
