// GArchiBodyBuilder: cylindrical piles, a stadium section with a rounded bottom edge, assembled
// face by face in local coordinates (x along the straight sides, y across, z up) and placed by
// the frame.
//
// With a = W / 2 and b = L / 2: the flat top at z = H + R, the vertical sides from R to H + R
// (planes y = -a and y = +a over x in [-b, b], half cylinders of radius a about x = -b and
// x = +b), the fillet of radius R (cylinders along the straight sides, tori round the ends)
// down to the flat bottom at z = 0, whose stadium is inset by R.
#include <array>
#include <cmath>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/torus.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

const V3 kX{1, 0, 0};
const V3 kY{0, 1, 0};
const V3 kZ{0, 0, 1};

// A cylinder over the arc (centre, radius, start angle, end angle, counter-clockwise) in the
// frame (X, Y, Z, origin), heights [v0, v1].
CCylinder* Cylinder(const V3& x, const V3& y, const V3& z, const V3& origin, double v0, double v1,
                    const V2& centre, double radius, double start, double end) {
  const CArc2d directrix(centre, radius, start, end, 1);
  return new CCylinder(x, y, z, origin, {v0, v1}, &directrix);
}

// The fillet round one end: the quarter circle of radius R, from the side wall (angle pi)
// down to the bottom (angle 3 pi / 2) in the meridian plane, turned about the end's axis
// through the angles [u0 / a, u1 / a].
//
// Our torus's normal (d/du x d/dv, u the turn and v the meridian) points into this fillet, so
// the torus is flipped to face out; its parameter rectangle is then walked from the corner at
// the end of u and the start of v, which puts the side on the fillet's first edge first.
CTorus* EndFillet(const V3& centre, double a, double u0, double u1, double R) {
  CTorus::TorusStru record;
  record.center = centre;
  record.X = kX;
  record.Y = kY;
  record.Z = kZ;
  record.radius = a;
  record.sense = 1;
  record.rangeU = {u0, u1};
  const CArc2d meridian(V2{R, 0}, R, kPi, 3 * kPi / 2, 1);
  CTorus* torus = new CTorus(record, &meridian);
  torus->Flip();
  return torus;
}

// A planar face's boxes: its 2-D box from its loop, its 3-D box the bounded plane's own.
void SetPlanarFaceBoxes(CFace* face) {
  face->SetBox(face->GetLoop(0)->Box());
  face->SetBox3d(face->Surface()->Box());
}

// One edge of the pile: its curve and, for each of its two sides, the face and the coedge's
// position in that face's loop.
struct PileEdge {
  CCurve3d* curve;
  int face[2];
  int coedge[2];
};

// The pile's twenty edges: the top stadium (0 to 3), the vertical seams (4 to 7), the sides'
// lower rims where the fillet starts (8 to 11), the fillet's corner arcs (12 to 15) and the
// bottom stadium, inset by R (16 to 19).
std::array<PileEdge, 20> PileEdges(double a, double b, double c, double h, double top, double R) {
  auto line = [](const V3& p, const V3& d, double t0, double t1) {
    return new CLine3d(p, d, {t0, t1});
  };
  auto arc = [](const V3& o, const V3& x, const V3& y, const V2& centre, double r, double t0,
                double t1) {
    return new CPlaneCurve3d(o, x, y, centre, r, {t0, t1}, 1);
  };
  return {{
      {line(V3{0, -a, top}, kX, -b, b), {0, 1}, {0, 2}},
      {arc(V3{b, 0, top}, kX, kY, {0, 0}, a, -a * kPi / 2, a * kPi / 2), {0, 2}, {1, 2}},
      {line(V3{0, a, top}, kX, -b, b), {0, 3}, {2, 2}},
      {arc(V3{-b, 0, top}, kX, kY, {0, 0}, a, a * kPi / 2, a * 3 * kPi / 2), {0, 4}, {3, 2}},
      {line(V3{-b, -a, R + h}, kZ, -h, h), {4, 1}, {1, 3}},
      {line(V3{b, -a, R + h}, kZ, -h, h), {1, 2}, {1, 3}},
      {line(V3{b, a, R + h}, kZ, -h, h), {2, 3}, {1, 1}},
      {line(V3{-b, a, R + h}, kZ, -h, h), {3, 4}, {3, 3}},
      {line(V3{0, -a, R}, kX, -b, b), {1, 5}, {0, 3}},
      {arc(V3{b, 0, R}, kX, kY, {0, 0}, a, -a * kPi / 2, a * kPi / 2), {2, 6}, {0, 3}},
      {line(V3{0, a, R}, kX, -b, b), {3, 7}, {0, 1}},
      {arc(V3{-b, 0, R}, kX, kY, {0, 0}, a, a * kPi / 2, a * 3 * kPi / 2), {4, 8}, {0, 3}},
      {arc(V3{-b, -a, R}, kY, kZ, {R, 0}, R, R * kPi, R * 3 * kPi / 2), {8, 5}, {2, 0}},
      {arc(V3{b, -a, R}, kY, kZ, {R, 0}, R, R * kPi, R * 3 * kPi / 2), {5, 6}, {2, 0}},
      {arc(V3{b, a, R}, kY, kZ, {-R, 0}, R, R * 3 * kPi / 2, R * 2 * kPi), {6, 7}, {2, 2}},
      {arc(V3{-b, a, R}, kY, kZ, {-R, 0}, R, R * 3 * kPi / 2, R * 2 * kPi), {7, 8}, {0, 0}},
      {line(V3{0, R - a, 0}, kX, -b, b), {5, 9}, {1, 0}},
      {arc(V3{b, 0, 0}, kX, kY, {0, 0}, c, -c * kPi / 2, c * kPi / 2), {6, 9}, {1, 1}},
      {line(V3{0, a - R, 0}, kX, -b, b), {7, 9}, {3, 2}},
      {arc(V3{-b, 0, 0}, kX, kY, {0, 0}, c, c * kPi / 2, c * 3 * kPi / 2), {8, 9}, {1, 3}},
  }};
}

}  // namespace

CBody* GArchiBodyBuilder::CylindricalPile(const CCoord3<double>& frame, double W, double L,
                                          double H, double R) {
  ErrorCode error;
  if (!(W - 2 * R > 1e-12)) {
    error.code = 2;
    error.subCode = 2;
    return nullptr;
  }
  // Within the modeling range; the check of the finished body decides the rest (a round pile
  // of L = 0, a fillet of R = 0).
  if (!IsModelFrame(frame) || !IsModelSize(W) || !IsModelLength(L) || !IsModelLength(H) ||
      !IsModelLength(R) || !IsModelSize(L + W) || !IsModelSize(H + R))
    return nullptr;
  const double a = W / 2, b = L / 2, c = a - R;  // c: the radius of the bottom's round ends
  const double h = H / 2, top = H + R;

  // Surfaces S1 to S10.
  CPlane* s1 = new CPlane(V3{0, 0, top}, kX, kY, {-(a + b), a + b}, {-a, a});
  CPlane* s2 = new CPlane(V3{0, 0, 0}, kX, kY, {-(b + c), b + c}, {-c, c});
  CPlane* s3 = new CPlane(V3{0, -a, R + h}, kX, kZ, {-b, b}, {-h, h});
  CPlane* s4 = new CPlane(V3{0, a, R + h}, kX, kZ, {-b, b}, {-h, h});
  CCylinder* s5 = Cylinder(kX, kY, kZ, V3{-b, 0, R}, 0, H, {0, 0}, a, kPi / 2, 3 * kPi / 2);
  CCylinder* s6 = Cylinder(kX, kY, kZ, V3{b, 0, R}, 0, H, {0, 0}, a, -kPi / 2, kPi / 2);
  CCylinder* s7 = Cylinder(kY, kZ, kX, V3{0, R - a, R}, -b, b, {0, 0}, R, kPi, 3 * kPi / 2);
  CCylinder* s8 = Cylinder(kY, kZ, kX, V3{0, a - R, R}, -b, b, {0, 0}, R, 3 * kPi / 2, 2 * kPi);
  CTorus* s9 = EndFillet(V3{-b, 0, R}, a, a * kPi / 2, a * 3 * kPi / 2, R);
  CTorus* s10 = EndFillet(V3{b, 0, R}, a, -a * kPi / 2, a * kPi / 2, R);

  // Edges 0 to 19, with the faces and coedge positions of their two sides.
  const std::array<PileEdge, 20> edges = PileEdges(a, b, c, h, top, R);

  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(m_faceTags, body); });
  m_faceTags.clear();
  auto addFace = [&](CSurface* surface, bool sense, int tag) {
    const int f = body->AddFace(surface, sense, false);
    AddFaceTag(m_faceTags, body, tag);
    return f;
  };
  // A face bounded by its parameter rectangle. The corners run (ua, va), (ub, va), (ub, vb),
  // (ua, vb) from the corner given by start (0 for (ua, va), 1 for (ub, va)).
  auto addRectangleFace = [&](CSurface* surface, bool sense, int start, int e0, int e1, int e2,
                              int e3, bool s0, bool s1, bool s2, bool s3) {
    const int f = addFace(surface, sense, kFaceTagSide);
    const double ua = surface->StartU(), ub = surface->EndU();
    const double va = surface->StartV(), vb = surface->EndV();
    const V2 ring[4] = {{ua, va}, {ub, va}, {ub, vb}, {ua, vb}};
    V2 corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = ring[(start + k) % 4];
    bool senses[4] = {s0, s1, s2, s3};
    int loopEdges[4] = {e0, e1, e2, e3};
    AddRectangleOutloop(body, f, corners, senses, loopEdges, 4);
  };

  // A stadium face: half width r, round ends about x = -b and x = +b, on the edges first
  // (the side y = -r), first + 1 (the end x >= b), first + 2, first + 3.
  auto addStadiumFace = [&](CPlane* plane, bool sense, int tag, double r, int first) {
    CFace* face = body->GetFace(addFace(plane, sense, tag));
    CLoopEx* loop = face->GetLoopEx(face->AddLoop());
    loop->AddCurve(new CLine2d(V2{-b, -r}, V2{b, -r}), first, true, false);
    loop->AddCurve(new CArc2d(V2{b, 0}, r, {-r * kPi / 2, r * kPi / 2}, 1), first + 1, true, false);
    loop->AddCurve(new CLine2d(V2{b, r}, V2{-b, r}), first + 2, false, false);
    loop->AddCurve(new CArc2d(V2{-b, 0}, r, {r * kPi / 2, r * 3 * kPi / 2}, 1), first + 3, true,
                   false);
    SetPlanarFaceBoxes(face);
  };

  // Face 0: the top stadium.
  addStadiumFace(s1, true, kFaceTagTop, a, 0);
  // Faces 1 to 8: the vertical sides and the fillet.
  addRectangleFace(s3, true, 0, 8, 5, 0, 4, true, true, false, false);
  addRectangleFace(s6, true, 0, 9, 6, 1, 5, true, true, false, false);
  addRectangleFace(s4, false, 0, 10, 6, 2, 7, true, true, false, false);
  addRectangleFace(s5, true, 0, 11, 4, 3, 7, true, true, false, false);
  addRectangleFace(s7, true, 0, 12, 16, 13, 8, true, true, false, false);
  addRectangleFace(s10, true, 1, 13, 17, 14, 9, true, true, true, false);
  addRectangleFace(s8, true, 0, 15, 10, 14, 18, true, true, false, false);
  addRectangleFace(s9, true, 1, 15, 19, 12, 11, false, true, false, false);
  // Face 9: the bottom stadium, inset by R.
  addStadiumFace(s2, false, kFaceTagBottom, c, 16);

  for (const PileEdge& e : edges) {
    CEdge* edge = body->GetEdge(body->AddEdge(e.curve, false));
    for (int side = 0; side < 2; ++side) edge->SetSide(side, e.face[side], 0, e.coedge[side]);
  }

  body->CalDisEpsilon();
  if (!body->IsValid(0x101F)) return nullptr;
  if (!body->Transform(frame.ToWorldMatrix())) return nullptr;
  releaseBody.Dismiss();
  return body;
}

}  // namespace ormo
