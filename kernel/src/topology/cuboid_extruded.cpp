/*
 * Defines two solids placed by a coordinate frame: a box with three extents, and a planar section
 * swept along the frame's Z. Each computes its volume directly and converts to a boundary body on
 * request; the extrusion also gets its box from such a temporary body. Transforms other than rigid
 * ones are refused, because only positions and axes are moved while extents, height and section
 * stay as they are. The extrusion's conversion makes two passes, first the faces with their loops
 * and then the edges, tied together by a fixed numbering.
 */
#include <algorithm>
#include <cmath>
#include <ostream>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "topology/brep_internal.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

// The origin moves as a point and the axes as vectors, so a translation leaves the axes unchanged.
CCoord3<double> TransformFrame(const CCoord3<double>& f, const CMatrix4<double>& m) {
  return CCoord3<double>(m.TransformPoint(f.origin), m.TransformVector(f.X), m.TransformVector(f.Y),
                         m.TransformVector(f.Z));
}

}  // namespace

// CCuboidBody

CCuboidBody::CCuboidBody(const CCoord3<double>& frame, const CVec3<double>& size)
    : m_frame(frame), m_size(size) {}

// Expects corners 0 to 3 around the base and 4 to 7 above them, since corners 1, 3 and 4 are read
// as the neighbours of corner 0. The given points are kept so that IsValid can compare all eight
// with the derived box.
CCuboidBody::CCuboidBody(const CVec3<double>* corners8) {
  if (!corners8) return;
  m_corners.assign(corners8, corners8 + 8);
  V3 x = corners8[1] - corners8[0];
  V3 y = corners8[3] - corners8[0];
  V3 z = corners8[4] - corners8[0];
  m_size = {x.Length(), y.Length(), z.Length()};
  // A zero-length edge keeps its zero vector instead of being divided by zero.
  auto unit = [](const V3& v) { return v.Length() > 0 ? v / v.Length() : v; };
  m_frame = CCoord3<double>(corners8[0], unit(x), unit(y), unit(z));
}

CCuboidBody::CCuboidBody(const CBox3<double>& box)
    : m_size(box.IsEmpty() ? V3() : box.max - box.min) {
  m_frame.origin = box.IsEmpty() ? V3() : box.min;
}

CCuboidBody* CCuboidBody::Clone() const { return new CCuboidBody(*this); }

// Lists the base around its outline, then the same four points raised by z. For size (2, 3, 4) in
// the world frame, corner 2 is (2, 3, 0) and corner 6 is (2, 3, 4).
std::vector<CVec3<double>> CCuboidBody::Corners() const {
  const CCoord3<double>& f = m_frame;
  V3 x = f.X * m_size.x, y = f.Y * m_size.y, z = f.Z * m_size.z;
  std::vector<V3> c{f.origin, f.origin + x, f.origin + x + y, f.origin + y};
  for (int i = 0; i < 4; ++i) c.push_back(c[i] + z);
  return c;
}

double CCuboidBody::Volume() const { return m_size.x * m_size.y * m_size.z; }

CBox3<double> CCuboidBody::Box() const {
  CBox3<double> box;
  for (const V3& p : Corners()) box.Add(p);
  return box;
}

bool CCuboidBody::IsValid(int mask, std::ostream* stream, void* reserved) const {
  auto fault = [&](const char* text) {
    if (stream) *stream << "cuboid: " << text << '\n';
    return false;
  };
  double tol = DistEpsilon();
  // The negated form also rejects NaN extents.
  if (!(m_size.x > tol && m_size.y > tol && m_size.z > tol)) return fault("extent not positive");
  const CCoord3<double>& f = m_frame;
  for (const V3* a : {&f.X, &f.Y, &f.Z})
    if (std::fabs(a->Length() - 1) > 1e-9) return fault("axis not unit");
  if (std::fabs(f.X * f.Y) > 1e-9 || std::fabs(f.Y * f.Z) > 1e-9 || std::fabs(f.Z * f.X) > 1e-9)
    return fault("axes not orthogonal");
  if (!m_corners.empty()) {
    std::vector<V3> c = Corners();
    for (int i = 0; i < 8; ++i)
      if ((c[i] - m_corners[i]).Length() > tol) return fault("corners do not form a box");
  }
  return CBody::IsValid(mask, stream, reserved);
}

bool CCuboidBody::Transform(const CMatrix4<double>& m) {
  if (!brep::IsRigid(m)) return false;
  m_frame = TransformFrame(m_frame, m);
  // The given corners move with the frame, otherwise the comparison in IsValid would fail after a
  // transform.
  for (V3& p : m_corners) p = m.TransformPoint(p);
  Touch();
  return true;
}

CBrepBody* CCuboidBody::CreateBrepBody(CTopolTrack* track) const {
  std::vector<V3> c = Corners();
  // A left-handed frame (after a reflection) sees its base clockwise from above.
  bool rightHanded = (m_frame.X ^ m_frame.Y) * m_frame.Z > 0;
  V3 bottom[4], top[4];
  for (int i = 0; i < 4; ++i) {
    // For a left-handed frame the corners are taken in the order 0, 3, 2, 1, which turns the
    // outline round while keeping corner 0 first.
    int k = rightHanded ? i : (4 - i) % 4;
    bottom[i] = c[k];
    top[i] = c[k + 4];
  }
  CPolyhedronBody poly(4, top, bottom);
  poly.SetDistEpsilon(DistEpsilon());
  CBrepBody* body = poly.CreateBrepBody(track);
  if (body) body->CopyPropertiesFrom(*this);
  return body;
}

// CExtrudedBody

CExtrudedBody::CExtrudedBody(const CCoord3<double>& frame, double height, CPolygon* polygon,
                             bool callerKeeps)
    : m_frame(frame), m_height(height) {
  // With callerKeeps the body holds its own clone; without it, the passed polygon itself is held.
  if (polygon) m_polygon.Assign(callerKeeps ? polygon->Clone() : polygon);
}

CExtrudedBody::CExtrudedBody(const CExtrudedBody& other)
    : CBody(other), m_frame(other.m_frame), m_height(other.m_height) {
  if (other.m_polygon) m_polygon.Assign(other.m_polygon->Clone());
}

CExtrudedBody* CExtrudedBody::Clone() const { return new CExtrudedBody(*this); }

bool CExtrudedBody::IsEmpty() const { return !m_polygon || m_polygon->IsEmpty(); }

// The triple product accounts for a slanted Z, which lowers the true height. Section area 6 and
// height -2 in an orthonormal frame give 12.
double CExtrudedBody::Volume() const {
  if (!m_polygon) return 0.0;
  return std::fabs(m_polygon->Area()) * std::fabs(m_height) *
         std::fabs(m_frame.Z * (m_frame.X ^ m_frame.Y));
}

CBox3<double> CExtrudedBody::Box() const {
  CBrepBody* body = CreateBrepBody(false);
  if (!body) return CBox3<double>();
  CBox3<double> box = body->Box();
  body->Free();
  return box;
}

bool CExtrudedBody::Transform(const CMatrix4<double>& m) {
  if (!brep::IsRigid(m)) return false;
  m_frame = TransformFrame(m_frame, m);
  Touch();
  return true;
}

// Face 0 is the base, face 1 the top and face 2 + g the side over coedge g, counted across all
// loops. Returns null for an empty section, for a rise that lies in the section plane and for a
// line of zero length.
CBrepBody* CExtrudedBody::CreateBrepBody(CTopolTrack* track) const {
  if (IsEmpty()) return nullptr;
  const CCoord3<double>& f = m_frame;
  V3 rise = f.Z * m_height;
  // Downward extrusions (or a frame whose Z points below its XY plane) turn every face over.
  double side = rise * (f.X ^ f.Y);
  if (!(std::fabs(side) > 0)) return nullptr;
  bool up = side > 0;
  CBrepBody* body = new CBrepBody();
  body->SetDistEpsilon(DistEpsilon());
  body->CopyPropertiesFrom(*this);
  CRefPtr<CPolygon> section(m_polygon->Clone());
  // The base and top planes share the normal X ^ Y, so exactly one of them needs the reversed
  // direction, and up decides which.
  int base =
      body->AddFace(new CPlane(f.origin, f.X, f.Y, {-1e100, 1e100}, {-1e100, 1e100}), !up, false);
  int top = body->AddFace(new CPlane(f.origin + rise, f.X, f.Y, {-1e100, 1e100}, {-1e100, 1e100}),
                          up, false);
  // Per coedge (global order): its bottom edge 3k, top edge 3k + 1, and the vertical at its
  // start 3k + 2.
  auto place = [&](const CVec2<double>& p) { return f.LocalToWorld(p); };
  std::vector<int> first(section->LoopCount());
  // Turns loop and position into the global number g. Loops of 4 and 3 coedges start at 0 and 4,
  // so coedge 2 of the second loop is g = 6, with edges 18, 19 and 20 and side face 8.
  for (int l = 0, g = 0; l < section->LoopCount(); g += section->GetLoop(l)->CoedgeCount(), ++l)
    first[l] = g;
  for (int l = 0; l < section->LoopCount(); ++l) {
    const CLoop* loop = section->GetLoop(l);
    int m = loop->CoedgeCount();
    body->GetFace(base)->AddLoop();
    body->GetFace(top)->AddLoop();
    for (int k = 0; k < m; ++k) {
      const CCurve2d* c = loop->GetCurve(k);
      int g = first[l] + k;
      // The end vertical belongs to the next coedge and wraps within the loop, so the last side
      // shares the first one's vertical.
      int gNext = first[l] + (k + 1) % m;
      int eb = 3 * g, et = 3 * g + 1, ev = 3 * g + 2, evNext = 3 * gNext + 2;
      // Edge numbers are written here before the edges exist; the second pass must add them in
      // exactly this order.
      body->GetFace(base)->GetLoopEx(l)->AddCurve(c->Clone(), eb, true, false);
      body->GetFace(top)->GetLoopEx(l)->AddCurve(c->Clone(), et, true, false);
      // The side: a plane through a line and the rise, or a cylinder over any other curve;
      // its loop runs bottom, end vertical, top, start vertical, counter-clockwise in (u, v).
      CVec2<double> p0, p1, p2, p3;
      CSurface* surface = nullptr;
      V3 a = place(c->StartPoint());
      V3 b = place(c->EndPoint());
      if (c->Type() == kCurve2dLine) {
        V3 d = b - a;
        double len = d.Length();
        if (!(len > 0)) {
          body->Free();
          return nullptr;
        }
        V3 u = d / len;
        // Removes the part of the rise along the line, giving perpendicular plane axes even for a
        // slanted sweep: u = (1, 0, 0) and rise = (1, 0, 2) give w = (0, 0, 2).
        V3 w = rise - u * (rise * u);
        CPlane* plane = new CPlane(a, u, w / w.Length(), {-1e100, 1e100}, {-1e100, 1e100});
        p0 = plane->GetProjectivePoint(a);
        p1 = plane->GetProjectivePoint(b);
        p2 = plane->GetProjectivePoint(b + rise);
        p3 = plane->GetProjectivePoint(a + rise);
        surface = plane;
      } else {
        double h = rise.Length();
        surface = new CCylinder(f.X, f.Y, rise / h, f.origin, {0, h}, c);
        // Here u is the section curve's own parameter and v the distance along the rise, so the
        // side is a rectangle in (u, v).
        p0 = {c->StartT(), 0};
        p1 = {c->EndT(), 0};
        p2 = {c->EndT(), h};
        p3 = {c->StartT(), h};
      }
      int fs = body->AddFace(surface, up, false);
      CFace* face = body->GetFace(fs);
      CLoopEx* sl = face->GetLoopEx(face->AddLoop());
      sl->AddCurve(new CLine2d(p0, p1), eb, true, false);
      sl->AddCurve(new CLine2d(p1, p2), evNext, true, false);
      // The top edge runs from start to end and the vertical upwards, while this loop passes both
      // the other way, hence false for the last two.
      sl->AddCurve(new CLine2d(p2, p3), et, false, false);
      sl->AddCurve(new CLine2d(p3, p0), ev, false, false);
    }
  }
  // The edges, with their sides: bottom (base, side), top (top, side), vertical (side of the
  // previous coedge, side of this one).
  for (int l = 0; l < section->LoopCount(); ++l) {
    const CLoop* loop = section->GetLoop(l);
    int m = loop->CoedgeCount();
    for (int k = 0; k < m; ++k) {
      const CCurve2d* c = loop->GetCurve(k);
      int g = first[l] + k;
      // Adding m before the modulo keeps the result from going negative: for k = 0 and m = 4 the
      // previous coedge is 3.
      int gPrev = first[l] + (k + m - 1) % m;
      V3 a = place(c->StartPoint());
      V3 b = place(c->EndPoint());
      CCurve3d* bottom = nullptr;
      CCurve3d* upper = nullptr;
      if (c->Type() == kCurve2dLine) {
        bottom = new CLine3d(a, b);
        upper = new CLine3d(a + rise, b + rise);
      } else {
        bottom = new CPlaneCurve3d(f.origin, f.X, f.Y, c);
        upper = new CPlaneCurve3d(f.origin + rise, f.X, f.Y, c);
      }
      // Bottom, top, vertical must be added in this order to receive the numbers 3g, 3g + 1 and 3g
      // + 2. The positions 0, 2, 1 and 3 match the order in which the side loops were filled.
      body->AddEdge(bottom, base, l, k, 2 + g, 0, 0, false);
      body->AddEdge(upper, top, l, k, 2 + g, 0, 2, false);
      body->AddEdge(new CLine3d(a, a + rise), 2 + gPrev, 0, 1, 2 + g, 0, 3, false);
    }
  }
  body->CalDisEpsilon();
  // Each face is recorded under its own index.
  std::vector<int> identity(body->FaceCount());
  for (int i = 0; i < body->FaceCount(); ++i) identity[i] = i;
  RecordConversion(track, identity);
  return body;
}

}  // namespace ormo
