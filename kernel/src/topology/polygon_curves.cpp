// The parts of planar topology that build or inspect concrete curves: point constructors,
// repair, circle and rectangle tests, affine maps and projections.
#include <algorithm>
#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

using Pt = CVec2<double>;

// Newton's method on a(s) = b(t) from (s, t): false when it does not settle.
bool IntersectNear(const CCurve2d& a, const CCurve2d& b, double& s, double& t) {
  for (int i = 0; i < 30; ++i) {
    Pt f = a.GetPoint(s) - b.GetPoint(t);
    Pt da = a.GetFirstDer(s);
    Pt db = b.GetFirstDer(t);
    double det = -da.x * db.y + db.x * da.y;
    double scale = da.Length() * db.Length();
    if (!(std::fabs(det) > 1e-9 * scale)) return false;
    // Solve [da, -db] (ds, dt) = -f.
    double ds = (-f.x * -db.y - -db.x * -f.y) / det;
    double dt = (da.x * -f.y - -f.x * da.y) / det;
    s += ds;
    t += dt;
    if (!std::isfinite(s) || !std::isfinite(t)) return false;
    if (std::fabs(ds) + std::fabs(dt) <= 1e-15 * (1 + std::fabs(s) + std::fabs(t))) return true;
  }
  return (a.GetPoint(s) - b.GetPoint(t)).Length() <= 1e-12 * (1 + a.GetPoint(s).Length());
}

// Moves the end of line a to p, keeping its start point and start parameter.
void MoveLineEnd(CLine2d& a, const Pt& p) {
  a.Reverse();
  a.SetStartPt(p);
  a.Reverse();
}

// Closes the joint between a's end and b's start.
void CloseJoint(CCurve2d& a, CCurve2d& b) {
  Pt ea = a.EndPoint();
  Pt sb = b.StartPoint();
  double gap = (ea - sb).Length();
  double s = a.EndT();
  double t = b.StartT();
  if (IntersectNear(a, b, s, t)) {
    Pt x = a.GetPoint(s);
    double reach = 10 * gap + 1e-9 * (1 + x.Length());
    bool near = (x - ea).Length() <= reach && (x - sb).Length() <= reach;
    // The trimmed curves must keep a positive length.
    if (near && s > a.StartT() && t < b.EndT()) {
      a.SetEndT(s);
      b.SetStartT(t);
      if ((a.EndPoint() - b.StartPoint()).Length() <= 1e-12 * (1 + x.Length())) return;
    }
  }
  auto lb = dynamic_cast<CLine2d*>(&b);
  auto la = dynamic_cast<CLine2d*>(&a);
  if (lb && lb->Length() > 0) {
    lb->SetStartPt(a.EndPoint());
  } else if (la && la->Length() > 0) {
    MoveLineEnd(*la, b.StartPoint());
  }
}

}  // namespace

// The exact image of a curve under an affine map that the curve's own Transform refuses (an arc
// or ellipse under a map that is not a similarity): its NURBS form, mapped. Null when there is
// none.
static CCurve2d* AffineImage(const CCurve2d& curve, const CMatrix3<double>& m) {
  CNurbsCurve2d* nurbs = curve.NurbsCurve();
  if (!nurbs) return nullptr;
  if (!nurbs->Transform(m)) {
    nurbs->Free();
    return nullptr;
  }
  return nurbs;
}

// The image of an arc or ellipse under an affine map as an ellipse with the same parameter
// direction; null for other curves or a map that flattens it. The conic is c + cos φ P + sin φ Q
// with φ = φs + k t; its image has the principal axes of the mapped P and Q.
static CCurve2d* ConicImage(const CCurve2d& curve, const CMatrix3<double>& m) {
  Pt c, p0, q0;
  double phiStart = 0, k = 0;
  if (auto arc = dynamic_cast<const CArc2d*>(&curve)) {
    double r = arc->Radius();
    c = arc->CenterPt();
    p0 = {r, 0};
    q0 = {0, r};
    phiStart = arc->RefAngle();
    k = arc->ClockSign() / r;
  } else if (auto e = dynamic_cast<const CEllipse2d*>(&curve)) {
    c = e->CenterPt();
    Pt u = e->XAxis();
    p0 = u * e->MajorRadius();
    q0 = u.Perp() * e->MinorRadius();
    k = e->ClockSign() / e->MajorRadius();
  } else {
    return nullptr;
  }
  Pt centre = m.TransformPoint(c);
  Pt p = m.TransformVector(p0);
  Pt q = m.TransformVector(q0);
  double phi0 = 0.5 * std::atan2(2 * (p * q), p.SquareLength() - q.SquareLength());
  Pt av = p * std::cos(phi0) + q * std::sin(phi0);
  Pt bv = q * std::cos(phi0) - p * std::sin(phi0);
  double a = av.Length();
  double b = bv.Length();
  if (!(a > 0) || !(b > 1e-12 * a)) return nullptr;
  Pt u = av / a;
  int sigma = bv * u.Perp() >= 0 ? 1 : -1;
  int sense = sigma * (k >= 0 ? 1 : -1);
  double t0 = a * sigma * sense * (phiStart - phi0) + a * std::fabs(k) * curve.StartT();
  double t1 = a * sigma * sense * (phiStart - phi0) + a * std::fabs(k) * curve.EndT();
  return new CEllipse2d(centre, u, a, b, CInterval<double>(t0, t1), sense);
}

// Point constructors

CCoedgeList::CCoedgeList(const CVec2<double>* points, int n) {
  if (!points) return;
  for (int i = 0; i + 1 < n; ++i) AddCurve(new CLine2d(points[i], points[i + 1]), false);
}

CLoop::CLoop(const CVec2<double>* points, int n) {
  if (!points) return;
  for (int i = 0; i < n; ++i) AddCurve(new CLine2d(points[i], points[(i + 1) % n]), false);
}

CPolygon::CPolygon(const CVec2<double>* points, int n) {
  if (!points || n <= 0) return;
  CLoopEx* loop = new CLoopEx();
  for (int i = 0; i < n; ++i) loop->AddCurve(new CLine2d(points[i], points[(i + 1) % n]), false);
  AddLoop(loop, true);
}

// Repair and shape tests

bool CLoop::Repair(double tol) {
  int n = CoedgeCount();
  for (int k = 0; k < n; ++k) {
    CCurve2d* a = GetCurve(k);
    CCurve2d* b = GetCurve((k + 1) % n);
    if (!a || !b) continue;
    double gap = (a->EndPoint() - b->StartPoint()).Length();
    if (!(gap > 0) || !std::isfinite(gap)) continue;
    if (a == b) continue;
    CloseJoint(*a, *b);
  }
  Touch();
  double worst = 0.0;
  for (int k = 0; k < n; ++k) {
    CCurve2d* a = GetCurve(k);
    CCurve2d* b = GetCurve((k + 1) % n);
    if (!a || !b) return false;
    worst = std::max(worst, (a->EndPoint() - b->StartPoint()).Length());
  }
  CalDistEpsilon();
  return n > 0 && worst <= std::max(tol, g_DistEpsilon) * (1 + 1e-12);
}

bool CLoop::IsCircle() const {
  int n = CoedgeCount();
  if (n == 0 || !IsClosed()) return false;
  auto first = dynamic_cast<const CArc2d*>(GetCurve(0));
  if (!first) return false;
  double sweep = 0.0;
  for (int k = 0; k < n; ++k) {
    auto arc = dynamic_cast<const CArc2d*>(GetCurve(k));
    if (!arc || arc->ClockSign() != first->ClockSign()) return false;
    if ((arc->CenterPt() - first->CenterPt()).Length() > g_DistEpsilon) return false;
    if (std::fabs(arc->Radius() - first->Radius()) > g_DistEpsilon) return false;
    sweep += arc->RotateAngle();
  }
  return std::fabs(sweep - 2 * kPi) <= std::max(g_AngleEpsilon, 1e-12) * n;
}

bool CLoop::IsRectangle(double angleTol) const {
  if (CoedgeCount() != 4 || !IsClosed()) return false;
  Pt dirs[4];
  for (int k = 0; k < 4; ++k) {
    auto line = dynamic_cast<const CLine2d*>(GetCurve(k));
    if (!line || !(line->Length() > g_DistEpsilon)) return false;
    dirs[k] = line->Dir();
  }
  int turn = 0;
  for (int k = 0; k < 4; ++k) {
    const Pt& a = dirs[k];
    const Pt& b = dirs[(k + 1) % 4];
    double angle = std::atan2(a.Cross(b), a * b);
    if (std::fabs(std::fabs(angle) - kPi / 2) > angleTol) return false;
    int sign = angle > 0 ? 1 : -1;
    if (turn != 0 && sign != turn) return false;
    turn = sign;
  }
  return true;
}

// Projections

namespace {

// The 2-D affine map (row-vector convention) that places a point of the source frame's XY
// plane, projected along the target's Z, in the target's 2-D coordinates. False when the
// target frame is singular.
bool ProjectionMap(const CCoord3<double>& src, const CCoord3<double>& tgt, CMatrix3<double>& m) {
  // Solve P = o + a X + b Y + c Z for (a, b) with Cramer's rule on the target axes.
  const CVec3<double>& X = tgt.X;
  const CVec3<double>& Y = tgt.Y;
  const CVec3<double>& Z = tgt.Z;
  double det = X * (Y ^ Z);
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
  auto coords = [&](const CVec3<double>& d) {
    return CVec2<double>((d * (Y ^ Z)) / det, (X * (d ^ Z)) / det);
  };
  CVec2<double> o = coords(src.origin - tgt.origin);
  CVec2<double> ex = coords(src.X);
  CVec2<double> ey = coords(src.Y);
  m = CMatrix3<double>();
  m(0, 0) = ex.x;
  m(0, 1) = ex.y;
  m(1, 0) = ey.x;
  m(1, 1) = ey.y;
  m(2, 0) = o.x;
  m(2, 1) = o.y;
  return true;
}

bool ExtentAlong(const CPolygon* polygon, CInterval<double>& extent, bool alongX) {
  if (!polygon || polygon->IsEmpty()) return false;
  CBox2<double> box;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const CLoop* loop = polygon->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k)
      if (const CCurve2d* c = loop->GetCurve(k)) box.Add(c->Box());
  }
  if (box.IsEmpty()) return false;
  extent =
      alongX ? CInterval<double>(box.min.x, box.max.x) : CInterval<double>(box.min.y, box.max.y);
  return std::isfinite(extent.low) && std::isfinite(extent.high);
}

}  // namespace

CPolygon* ProjectPolygon(const CCoord3<double>& source, const CPolygon* polygon,
                         const CCoord3<double>& target) {
  if (!polygon) return nullptr;
  CVec3<double> ns = source.X ^ source.Y;
  CVec3<double> nt = target.X ^ target.Y;
  double ls = ns.Length();
  double lt = nt.Length();
  if (!(ls > 0) || !(lt > 0)) return nullptr;
  // The source plane seen along the target's Z collapses when it contains that direction.
  CVec3<double> zt = target.Z / target.Z.Length();
  if (std::fabs(ns * zt) / ls <= g_ParallelEpsilon) return nullptr;
  CMatrix3<double> m;
  if (!ProjectionMap(source, target, m)) return nullptr;
  // The clone's curves are its own: map them in place, and replace the conics that the map
  // does not keep circular by ellipses.
  CPolygon* result = polygon->Clone();
  for (int l = 0; l < result->LoopCount(); ++l) {
    CLoop* loop = result->GetLoop(l);
    for (int i = 0; i < loop->CoedgeCount(); ++i) {
      CCurve2d* c = loop->GetCurve(i);
      if (!c || c->Transform(m)) continue;
      CCurve2d* image = ConicImage(*c, m);
      if (!image) image = AffineImage(*c, m);
      if (!image) {
        result->Free();
        return nullptr;
      }
      loop->GetCoedge(i)->SetCurve(image);
    }
    loop->Touch();
  }
  return result;
}

bool ProjectPolygonToXAxis(const CPolygon* polygon, CInterval<double>& extent) {
  return ExtentAlong(polygon, extent, true);
}

bool ProjectPolygonToYAxis(const CPolygon* polygon, CInterval<double>& extent) {
  return ExtentAlong(polygon, extent, false);
}

}  // namespace ormo

namespace ormo {

bool CPolygon::Transform(const CMatrix3<double>& m) {
  double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
  if (!std::isfinite(det) || det == 0.0 || m(0, 2) != 0.0 || m(1, 2) != 0.0 || m(2, 2) != 1.0)
    return false;
  // First find what each curve becomes, so that a failure changes nothing.
  struct Plan {
    CCoedge* coedge;
    CRefPtr<CCurve2d> replacement;  // null: transform in place
  };
  std::vector<Plan> plans;
  for (auto& l : m_loops) {
    for (int i = 0; i < l->CoedgeCount(); ++i) {
      CCoedge* c = l->GetCoedge(i);
      CCurve2d* curve = c->Curve();
      if (!curve) continue;
      Plan plan{c, CRefPtr<CCurve2d>()};
      if (curve->Type() != kCurve2dLine) {
        CRefPtr<CCurve2d> trial(curve->Clone());
        if (!trial || !trial->Transform(m)) {
          CRefPtr<CCurve2d> exact(AffineImage(*curve, m));
          if (!exact) return false;
          plan.replacement = exact;
        }
      }
      plans.push_back(plan);
    }
  }
  for (auto& p : plans) {
    if (p.replacement)
      p.coedge->SetCurve(p.replacement.Get());
    else
      p.coedge->Curve()->Transform(m);
  }
  for (auto& l : m_loops) l->Touch();
  return true;
}

}  // namespace ormo
