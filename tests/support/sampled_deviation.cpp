/*
 * Measures the gap between each coedge's pcurve, mapped through its face's surface, and the 3D
 * curve of its edge, and uses it to judge the kernel's own checks. ForEachCoedge feeds two
 * measures: the worst deviation as a number, and a yes or no against a given tolerance.
 * ChecksAgreeWithSampling clones the body, disturbs one edge of the clone, and compares both
 * measures with what the kernel reports for that same clone. The tolerance of the undisturbed body
 * is the yardstick throughout.
 */
#include "support/sampled_deviation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/tolerance.h"
#include "support/owned.h"

namespace ormo::test {

namespace {

using V3 = CVec3<double>;

V3 Image(const CSurface& s, const CCurve2d& c, double t) {
  CVec2<double> uv = c.GetPoint(t);
  return s.GetPoint(uv.x, uv.y);
}

double NearestDistance(const CCurve3d& c, const V3& p, double tol, double* at = nullptr) {
  // A search that yields no finite parameter falls back to the curve's start, and the clamp keeps
  // the foot point on the edge, so a point past an end is measured to that end.
  double t = c.GetNearestT(p, tol);
  if (!std::isfinite(t)) t = c.StartT();
  t = std::clamp(t, c.StartT(), c.EndT());
  if (at) *at = t;
  return (c.GetPoint(t) - p).Length();
}

// The slack covers rounding, which grows with the coordinates: at a coordinate of 1e4 it adds 1e-8
// to the tolerance. A NaN distance compares false and so counts as outside.
bool Within(double d, double tol, const V3& p) {
  double size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0});
  return d <= tol * (1 + 1e-9) + 1e-12 * size;
}

// Every coedge with its face, loop position and edge.
void ForEachCoedge(const CBrepBody& b,
                   const std::function<void(const CFace&, const CLoopEx&, int, const CCoedgeEx&,
                                            const CEdge&)>& visit) {
  for (int f = 0; f < b.FaceCount(); ++f) {
    const CFace& face = *b.GetFace(f);
    for (int l = 0; l < face.LoopCount(); ++l) {
      const CLoopEx& loop = *face.GetLoopEx(l);
      for (int k = 0; k < loop.CoedgeCount(); ++k) {
        const CCoedgeEx& c = *loop.GetCoedgeEx(k);
        const CEdge* e = b.GetEdge(c.GetEdgeIndex());
        // Coedges without an edge, an edge curve or a pcurve are passed over, so the visitors may
        // dereference all three.
        if (e && e->Curve() && c.Curve()) visit(face, loop, k, c, *e);
      }
    }
  }
}

V3 Start(const CEdge& e, const CCoedgeEx& c) {
  return c.GetEdgeSameDir() ? e.Curve()->StartPoint() : e.Curve()->EndPoint();
}
V3 End(const CEdge& e, const CCoedgeEx& c) {
  return c.GetEdgeSameDir() ? e.Curve()->EndPoint() : e.Curve()->StartPoint();
}

}  // namespace

double SampledTolerance(const CBrepBody& b) {
  double worst = 0;
  auto note = [&](double d) {
    // A non-finite distance is dropped here, unlike in Within, where it fails.
    if (std::isfinite(d)) worst = std::max(worst, d);
  };
  ForEachCoedge(
      b, [&](const CFace& face, const CLoopEx& loop, int k, const CCoedgeEx& c, const CEdge& e) {
        const CSurface& s = *face.Surface();
        const CCurve2d& pc = *c.Curve();
        note((Image(s, pc, pc.StartT()) - Start(e, c)).Length());
        note((Image(s, pc, pc.EndT()) - End(e, c)).Length());
        // The ends are noted above against the flagged end points; these are the interior points
        // at 1/24 to 23/24 of the range.
        for (int i = 1; i <= 23; ++i)
          note(NearestDistance(*e.Curve(),
                               Image(s, pc, pc.StartT() + (pc.EndT() - pc.StartT()) * i / 24),
                               g_DistEpsilon));
        // The modulo joins the last coedge to the first; in a loop of one coedge, the edge's end
        // is compared with its own start.
        const CCoedgeEx& next = *loop.GetCoedgeEx((k + 1) % loop.CoedgeCount());
        const CEdge* en = b.GetEdge(next.GetEdgeIndex());
        if (en && en->Curve()) note((End(e, c) - Start(*en, next)).Length());
        // The joint in (u, v), mapped through the longer derivative as the closure check maps it.
        if (const CCurve2d* npc = next.Curve()) {
          const CVec2<double> q = npc->StartPoint();
          const double m = std::max(s.GetDerU(q.x, q.y).Length(), s.GetDerV(q.x, q.y).Length());
          note((pc.EndPoint() - q).Length() * m);
        }
      });
  return std::max(g_DistEpsilon, worst);
}

// A failing coedge ends only its own visit; ok never returns to true, so later coedges cannot hide
// the failure.
bool SampledCoedgesOnEdges(const CBrepBody& b, double tol) {
  bool ok = true;
  ForEachCoedge(b, [&](const CFace& face, const CLoopEx&, int, const CCoedgeEx& c, const CEdge& e) {
    const CSurface& s = *face.Surface();
    const CCurve2d& pc = *c.Curve();
    const CCurve3d& ec = *e.Curve();
    bool simple =
        pc.Type() == kCurve2dLine && s.Type() == kSurfacePlane && ec.Type() == kCurve3dLine;
    // With a straight image and a straight edge, the gap between the ends cannot exceed the larger
    // gap at the ends, so the midpoint is enough.
    int samples = simple ? 1 : 5;
    double t0 = pc.StartT(), t1 = pc.EndT();
    // An edge no longer than tol has no usable direction or nearest point, so the whole image,
    // both ends included, must stay near its start point. The negated test also takes a NaN length
    // this way.
    if (!(ec.Length() > tol)) {
      for (int i = 0; i <= samples + 1; ++i) {
        V3 p = Image(s, pc, t0 + (t1 - t0) * i / (samples + 1));
        ok = ok && Within((p - ec.StartPoint()).Length(), tol, p);
      }
      return;
    }
    V3 p0 = Image(s, pc, t0), p1 = Image(s, pc, t1);
    if (!Within((p0 - Start(e, c)).Length(), tol, p0) ||
        !Within((p1 - End(e, c)).Length(), tol, p1)) {
      ok = false;
      return;
    }
    // On a closed edge the start and end coincide, so the end tests above pass for either
    // direction and the tangent has to decide.
    bool closed = (ec.StartPoint() - ec.EndPoint()).Length() <= tol;
    for (int i = 1; i <= samples; ++i) {
      double t = t0 + (t1 - t0) * i / (samples + 1), at = 0;
      V3 p = Image(s, pc, t);
      if (!Within(NearestDistance(ec, p, tol, &at), tol, p)) {
        ok = false;
        return;
      }
      // The middle sample is i = 3 of 5, or i = 1 of 1, which is t halfway through the range in
      // both cases.
      if (i == (samples + 1) / 2 && closed) {
        CVec2<double> uv = pc.GetPoint(t), d2 = pc.GetFirstDer(t);
        // The chain rule turns the pcurve's derivative into the image's 3D tangent; a positive dot
        // product with the edge's tangent means they run the same way.
        V3 image = s.GetDerU(uv.x, uv.y) * d2.x + s.GetDerV(uv.x, uv.y) * d2.y;
        if ((image * ec.GetFirstDer(at) > 0) != c.GetEdgeSameDir()) ok = false;
      }
    }
  });
  return ok;
}

namespace {

// The rotation by angle about the vertical line through (x, y), as a map of the row-vector
// convention.
CMatrix4<double> TurnAbout(double x, double y, double angle) {
  // Only the rotation block is written, so the rest relies on a default matrix being the identity.
  CMatrix4<double> r;
  double c = std::cos(angle), s = std::sin(angle);
  r(0, 0) = c;
  r(0, 1) = s;
  r(1, 0) = -s;
  r(1, 1) = c;
  // With row vectors the leftmost factor acts first: the axis moves to the origin, the turn
  // follows, and the axis moves back.
  return CMatrix4<double>::Translation(V3(-x, -y, 0)) * r *
         CMatrix4<double>::Translation(V3(x, y, 0));
}

CMatrix4<double> ScaleAbout(const V3& p, double k) {
  CMatrix4<double> s;
  for (int i = 0; i < 3; ++i) s(i, i) = k;
  return CMatrix4<double>::Translation(p * -1.0) * s * CMatrix4<double>::Translation(p);
}

// What a perturbation does to one edge's curve or one coedge's pcurve of a copy.
struct Perturbation {
  const char* name;
  std::function<void(CBrepBody&, int edge, const V3& axis, double tol)> apply;
};

// Each factory takes a displacement as a multiple of tol. The names state the intended size only:
// a circle turned about its own axis stays in place however far it turns, so the expected verdict
// comes from sampling, not from the name.
std::vector<Perturbation> Perturbations() {
  auto turn = [](double times) {
    return [times](CBrepBody& b, int e, const V3& axis, double tol) {
      CCurve3d* c = b.GetEdge(e)->Curve();
      // The horizontal distance from the axis turns a displacement into an angle: at r = 50 and
      // times = 20, the angle 20 * tol / 50 moves the start by about 20 * tol. The floor of 1
      // avoids dividing by zero on the axis.
      double r = std::max(1.0, (c->StartPoint() - V3(axis.x, axis.y, c->StartPoint().z)).Length());
      c->Transform(TurnAbout(axis.x, axis.y, times * tol / r));
    };
  };
  auto lift = [](double times) {
    return [times](CBrepBody& b, int e, const V3&, double tol) {
      b.GetEdge(e)->Curve()->Translate(V3(0, 0, times * tol));
    };
  };
  auto scale = [](double times) {
    return [times](CBrepBody& b, int e, const V3& axis, double tol) {
      CCurve3d* c = b.GetEdge(e)->Curve();
      double r = std::max(1.0, (c->StartPoint() - V3(axis.x, axis.y, c->StartPoint().z)).Length());
      // Scaling about the axis point at the start's own height moves the start radially, by times
      // * tol when r is at least 1.
      c->Transform(ScaleAbout(V3(axis.x, axis.y, c->StartPoint().z), 1 + times * tol / r));
    };
  };
  auto shiftPcurve = [](double times) {
    return [times](CBrepBody& b, int e, const V3&, double tol) {
      const CEdge* edge = b.GetEdge(e);
      // With no coedge on side 0 the copy stays undisturbed and is still judged.
      if (edge->IsSideEmpty(0)) return;
      CCoedgeEx* c = const_cast<CCoedgeEx*>(edge->GetCoedge(0));
      if (c) c->Curve()->Move({0, times * tol});
    };
  };
  return {{"Unchanged", [](CBrepBody&, int, const V3&, double) {}},
          {"TurnedWithin", turn(0.4)},
          {"TurnedBeyond", turn(20)},
          {"LiftedWithin", lift(0.4)},
          {"LiftedBeyond", lift(20)},
          {"ScaledWithin", scale(0.4)},
          {"ScaledBeyond", scale(20)},
          {"PcurveShiftedBeyond", shiftPcurve(20)}};
}

}  // namespace

::testing::AssertionResult ChecksAgreeWithSampling(const CBrepBody& body, const V3& axis,
                                                   int stride) {
  if (!body.IsValid(0x101F)) return ::testing::AssertionFailure() << "the body is invalid";
  const double tol = body.DistEpsilon();
  const CBox3<double> box = body.Box();
  const double size =
      std::max({1.0, std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
  int judged = 0, invalid = 0;
  for (const Perturbation& p : Perturbations()) {
    // The stride must be positive, or the loop would not advance.
    for (int e = 0; e < body.EdgeCount(); e += stride) {
      // A fresh clone for each case keeps disturbances from adding up.
      Owned<CBrepBody> copy(static_cast<CBrepBody*>(body.Clone()));
      p.apply(*copy, e, axis, tol);
      bool expected = SampledCoedgesOnEdges(*copy, tol);
      if (copy->IsValid(0x0004) != expected)
        return ::testing::AssertionFailure() << p.name << ", edge " << e << ": the check says "
                                             << !expected << ", the samples " << expected;
      invalid += !expected;
      ++judged;
      double sampled = SampledTolerance(*copy), measured = copy->CalDisEpsilon();
      // Equal but for the rounding of coordinates of the body's size.
      if (!(std::fabs(measured - sampled) <= 1e-9 * sampled + 1e-15 * size))
        return ::testing::AssertionFailure()
               << p.name << ", edge " << e << ": tolerance " << measured << ", sampled " << sampled;
    }
  }
  // If every verdict were the same, a check that answers a constant would pass. A body without
  // edges fails here too, with 0 of 0.
  if (invalid == 0 || invalid == judged)
    return ::testing::AssertionFailure() << invalid << " of " << judged << " copies invalid";
  return ::testing::AssertionSuccess();
}

}  // namespace ormo::test
