// GEarthworkSlopeBuilder: joining consecutive coedges at the crossing of their curves (with or
// without extending them), the direction predicates of planar and space curves, and the refit
// of surface ranges and edge curves after a face's parameter curves changed.
//
// The coedges' curves are 2-D curves in their face's (u, v), or plan curves of an outline; b
// follows a. Point comparisons are squared distances against the squared tolerance.

#include <algorithm>
#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// The parameters at which two curves are joined.
struct Joint {
  double ta = 0;
  double tb = 0;
};

// The joint one intersection record offers: a crossing's own parameters, or the point of an
// overlap nearest to the reference (on a when byEnd, else on b), mapped to the other curve.
Joint JointOf(const CCurvCurvInt& hit, bool byEnd, double refA, double refB) {
  if (hit.kind == 0 || hit.t1End == hit.t1) return {hit.t1, hit.t2};
  const double slope = (hit.t2End - hit.t2) / (hit.t1End - hit.t1);
  if (byEnd) {
    const double ta = std::clamp(refA, hit.t1, hit.t1End);
    return {ta, hit.t2 + (ta - hit.t1) * slope};
  }
  const double tb = std::clamp(refB, std::min(hit.t2, hit.t2End), std::max(hit.t2, hit.t2End));
  return {hit.t1 + (tb - hit.t2) / slope, tb};
}

// Intersects the two (already extended) curves and picks the joint nearest to a's reference
// parameter (byEnd) or to b's; strictly nearer replaces, so the first wins ties.
bool NearestJoint(const CCurve2d& a, const CCurve2d& b, double tol, bool byEnd, double refA,
                  double refB, Joint& joint) {
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(tol);
  CCurvCurvInt* hits = nullptr;
  intersector.Intersect(&a, &b, &hits);
  ScopeGuard clearHits([&hits] { CCurvCurvIntersector::ClearCurvCurvInt(hits); });
  if (!hits) return false;
  double best = 0;
  bool found = false;
  for (const CCurvCurvInt* hit = hits; hit; hit = hit->next) {
    const Joint candidate = JointOf(*hit, byEnd, refA, refB);
    const double distance = byEnd ? std::fabs(candidate.ta - refA) : std::fabs(candidate.tb - refB);
    if (!found || distance < best) {
      joint = candidate;
      best = distance;
      found = true;
    }
  }
  return found;
}

// The extension that reaches the crossing of two ends a gap apart meeting at the given angle's
// sine (at most 100 times the gap for nearly tangent ends), and a margin beyond it. Within tol
// of each other two crossing curves look like an overlap over tol / sine on either side of the
// crossing; an extended end left inside that stretch would be taken for the joint, some way off
// the crossing and with the ends up to tol apart. So the margin takes both ends out of it: twice
// tol / sine, and never less than 0.0001.
double JoinExtension(const CCurve2d& a, const CCurve2d& b, double tol) {
  const double c = std::clamp(a.EndVt() * b.StartVt(), -1.0, 1.0);
  const double sine = std::fmax(0.01, std::sqrt(1 - c * c));
  return (a.EndPoint() - b.StartPoint()).Length() / sine + std::fmax(0.0001, 2 * tol / sine);
}

// A joint that leaves either curve without length would turn its range over.
bool KeepsBothCurves(const CCurve2d& a, const CCurve2d& b, const Joint& joint) {
  return joint.ta > a.StartT() && joint.tb < b.EndT();
}

// Clones of a and b extended by ext toward each other (the caller releases them) and the joint
// of their crossing nearest to a's end (byEnd) or b's start; false when there is none or when
// it would leave either curve without length.
bool ExtendedJoint(const CCurve2d& a, const CCurve2d& b, double ext, double tol, bool byEnd,
                   CCurve2d*& cloneA, CCurve2d*& cloneB, Joint& joint) {
  cloneA = a.Clone();
  cloneB = b.Clone();
  cloneA->Extend(ext, true);
  cloneB->Extend(ext, false);
  if (!NearestJoint(*cloneA, *cloneB, tol, byEnd, a.EndT(), b.StartT(), joint)) return false;
  return KeepsBothCurves(*cloneA, *cloneB, joint);
}

// The one joint of a's end and b's start among the records of their lines extended past
// endA and startB, or null. Beside a crossing near the ends, an extended end left within the
// tolerance of the other curve is met there too (inside the tolerance crossing curves lie
// together over tol / sine): of point records, one of which at most lies on the curves as they
// were, the one where the curves come closest is the joint. Two meetings on the curves as they
// were (a second crossing, an overlap beside a point) have no single joint.
const CCurvCurvInt* SingleJoint(const CCurvCurvInt* hits, double endA, double startB) {
  if (!hits || !hits->next) return hits;
  const CCurvCurvInt* best = nullptr;
  int onCurves = 0;
  for (const CCurvCurvInt* hit = hits; hit; hit = hit->next) {
    if (hit->kind != 0) return nullptr;
    if (hit->t1 <= endA && hit->t2 >= startB) ++onCurves;
    if (!best ||
        (hit->point1 - hit->point2).SquareLength() < (best->point1 - best->point2).SquareLength())
      best = hit;
  }
  return onCurves <= 1 ? best : nullptr;
}

// The comparison tolerance of two curves' ends: min(0.01, g_DistEpsilon x the shorter length).
template <class Curve>
double EndTolerance(const Curve& c1, const Curve& c2) {
  return std::fmin(0.01, g_DistEpsilon * std::fmin(c1.Length(), c2.Length()));
}

// 1 when both ends coincide in order, -1 when they coincide crosswise, 0 otherwise.
template <class Curve>
int EndsAgree(const Curve& c1, const Curve& c2, double tol) {
  const auto near = [tol](const auto& p, const auto& q) {
    return (p - q).SquareLength() <= tol * tol;
  };
  if (near(c1.StartPoint(), c2.StartPoint()) && near(c1.EndPoint(), c2.EndPoint())) return 1;
  if (near(c1.StartPoint(), c2.EndPoint()) && near(c1.EndPoint(), c2.StartPoint())) return -1;
  return 0;
}

// The first derivatives of both curves at their first intersection; false when they do not
// meet. Hit is the intersector's record of that kind of curve, cleared with clear.
template <class Hit, class Curve, class Vec>
bool TangentsAtCrossing(const Curve& c1, const Curve& c2, double tol, void (*clear)(Hit*), Vec& d1,
                        Vec& d2) {
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(tol);
  Hit* hits = nullptr;
  intersector.Intersect(&c1, &c2, &hits);
  ScopeGuard clearHits([&hits, clear] { clear(hits); });
  if (!hits) return false;
  d1 = c1.GetFirstDer(hits->t1);
  d2 = c2.GetFirstDer(hits->t2);
  return true;
}

// When two curves do not meet: the derivative of q at its point nearest to e's nearer end, and
// e's tangent at that end (the end point wins ties).
template <class Mindist, class Curve, class Vec>
void TangentsAtNearerEnd(const Curve& q, const Curve& e, Vec& dirQ, Vec& dirE) {
  Mindist nearest(&q, false);
  nearest.SetQueryPoint(e.StartPoint());
  const double fromStart = nearest.GetDistance();
  const double tStart = nearest.GetParam();
  nearest.SetQueryPoint(e.EndPoint());
  if (nearest.GetDistance() <= fromStart) {
    dirQ = q.GetFirstDer(nearest.GetParam());
    dirE = e.EndVt();
  } else {
    dirQ = q.GetFirstDer(tStart);
    dirE = e.StartVt();
  }
}

}  // namespace

// A fixed tolerance for short curves would take a gap as large as a short curve itself for a
// meeting; a looser crossing leaves the joint off the crossing by as much.
double MeetingTolerance(double shorter, double modelSize) {
  double cap = 0.01;
  if (modelSize > 0) cap = std::fmin(cap, std::fmax(g_DistEpsilon, g_DistEpsilon * modelSize));
  return std::clamp(g_DistEpsilon * shorter, g_DistEpsilon, cap);
}

bool GEarthworkSlopeBuilder::ConnectCoes(CCoedge* a, CCoedge* b) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CCurve2d* ca = a->Curve();
  CCurve2d* cb = b->Curve();
  if (CVec2IsEqual(ca->EndPoint(), cb->StartPoint(), g_DistEpsilon)) return true;
  // Parallel or opposite ends are not joined.
  const CVec2<double> ta = ca->EndVt();
  const CVec2<double> tb = cb->StartVt();
  if (CVec2IsEqual(ta, tb, g_DistEpsilon) || CVec2IsEqual(ta, tb * -1.0, g_DistEpsilon))
    return false;

  const double ext = JoinExtension(*ca, *cb, g_DistEpsilon);
  CCurve2d* cloneA = nullptr;
  CCurve2d* cloneB = nullptr;
  ScopeGuard releaseClones([&] {
    ReleaseObject(cloneA);
    ReleaseObject(cloneB);
  });
  Joint joint;
  if (!ExtendedJoint(*ca, *cb, ext, g_DistEpsilon, false, cloneA, cloneB, joint)) return false;
  ca->Extend(ext, true);
  cb->Extend(ext, false);
  ca->SetEndT(joint.ta);
  cb->SetStartT(joint.tb);
  return true;
}

bool GEarthworkSlopeBuilder::ConnectCoes(CCoedge* a, CCoedge* b, bool byEnd) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  const CCurve2d* ca = a->Curve();
  const CCurve2d* cb = b->Curve();
  if (CVec2IsEqual(ca->EndPoint(), cb->StartPoint(), g_DistEpsilon)) return true;

  const double tol = std::fmin(0.1, g_DistEpsilon * std::fmin(ca->Length(), cb->Length()));
  const double ext = JoinExtension(*ca, *cb, tol);
  CCurve2d* cloneA = nullptr;
  CCurve2d* cloneB = nullptr;
  ScopeGuard releaseClones([&] {
    ReleaseObject(cloneA);
    ReleaseObject(cloneB);
  });
  Joint joint;
  if (!ExtendedJoint(*ca, *cb, ext, tol, byEnd, cloneA, cloneB, joint)) return false;
  cloneA->SetEndT(joint.ta);
  cloneB->SetStartT(joint.tb);
  a->SetCurve(cloneA);
  b->SetCurve(cloneB);
  releaseClones.Dismiss();
  return true;
}

bool GEarthworkSlopeBuilder::ConnectCoesWithoutExt(CCoedge* a, CCoedge* b) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CCurve2d* ca = a->Curve();
  CCurve2d* cb = b->Curve();
  const CVec2<double> e = ca->EndPoint();
  const CVec2<double> s = cb->StartPoint();
  const double endA = ca->EndT();
  const double startB = cb->StartT();
  const double shorter = std::fmin(ca->Length(), cb->Length());
  const double model = m_curLoop ? m_curLoop->Box().Diagonal() : 0;
  const double tol = MeetingTolerance(shorter, model);

  if (CVec2IsEqual(e, s, tol)) return true;
  if (CVec2IsEqual(ca->StartPoint(), s, tol)) {
    // Both curves start together: b is trimmed onto a's end, unless they overlap whole.
    if (CVec2IsEqual(e, cb->EndPoint(), tol)) return false;
    if (!PointOnCurve(e, cb, tol)) return false;
    cb->SetStartT(cb->GetNearestT(e, g_DistEpsilon));
    return true;
  }
  if (CVec2IsEqual(e, cb->EndPoint(), tol)) {
    if (!PointOnCurve(s, ca, tol)) return false;
    ca->SetEndT(ca->GetNearestT(s, g_DistEpsilon));
    return true;
  }

  const double d = std::fmax(g_DistEpsilon, g_DistEpsilon * shorter);
  if (ca->Type() == kCurve2dLine) ca->Extend(d, true);
  if (cb->Type() == kCurve2dLine) cb->Extend(d, false);
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(tol);
  CCurvCurvInt* hits = nullptr;
  intersector.Intersect(ca, cb, &hits);
  ScopeGuard clearHits([&hits] { CCurvCurvIntersector::ClearCurvCurvInt(hits); });
  if (const CCurvCurvInt* joint = SingleJoint(hits, endA, startB)) {
    if (joint->kind == 0) {
      ca->SetEndT(joint->t1);
      cb->SetStartT(joint->t2);
    }
    return true;
  }
  ca->SetEndT(endA);
  cb->SetStartT(startB);
  return false;
}

bool GEarthworkSlopeBuilder::ConnectLoopWithoutExt(CLoop* loop) {
  if (!loop) return false;
  bool all = true;
  for (int i = 0; i < loop->CoedgeCount(); ++i) {
    CCoedge* coedge = loop->GetCoedge(i);
    if (!ConnectCoesWithoutExt(coedge, coedge->GetNextCoedge())) all = false;
  }
  return all;
}

bool GEarthworkSlopeBuilder::PointOnCurve(CVec2<double> p, CCurve2d* c, double tol) {
  if (!c) return false;
  const double t = c->GetNearestT(p, g_DistEpsilon);
  // The overshoot is measured in parameter units, the distance relative to the length.
  if (t < c->StartT() - tol || t > c->EndT() + tol) return false;
  return (p - c->GetPoint(t)).Length() / c->Length() < tol;
}

bool GEarthworkSlopeBuilder::SameDirs(CCurve2d* c1, CCurve2d* c2) {
  if (!c1 || !c2) return false;
  const double tol = EndTolerance(*c1, *c2);
  if (const int ends = EndsAgree(*c1, *c2, tol)) return ends > 0;
  CVec2<double> dir1;
  CVec2<double> dir2;
  if (!TangentsAtCrossing(*c1, *c2, tol, &CCurvCurvIntersector::ClearCurvCurvInt, dir1, dir2)) {
    // Apart: c2 at its point nearest to c1's nearer end.
    TangentsAtNearerEnd<CCurve2dMindist>(*c2, *c1, dir2, dir1);
  }
  return std::fabs(std::atan2(dir1.Cross(dir2), dir1 * dir2)) <= kPi / 2;
}

bool GEarthworkSlopeBuilder::SameDirs(CCurve3d* c1, CCurve3d* c2) {
  if (!c1 || !c2) return false;
  const double tol = EndTolerance(*c1, *c2);
  if (const int ends = EndsAgree(*c1, *c2, tol)) return ends > 0;
  CVec3<double> dir1;
  CVec3<double> dir2;
  if (!TangentsAtCrossing(*c1, *c2, tol, &CCurvCurvIntersector::ClearCCurve3dInt, dir1, dir2)) {
    // Apart: c1 at its point nearest to c2's nearer end.
    TangentsAtNearerEnd<CCurve3dMindist>(*c1, *c2, dir1, dir2);
  }
  return CVec3Angle(dir1, dir2) <= kPi / 2;
}

bool GEarthworkSlopeBuilder::SameUpDirs(CCurve3d* c1, CCurve3d* c2) {
  if (!c1 || !c2) return false;
  // Level curves count as rising.
  const bool up1 = c1->StartPoint().z <= c1->EndPoint().z;
  const bool up2 = c2->StartPoint().z <= c2->EndPoint().z;
  return up1 == up2;
}

void GEarthworkSlopeBuilder::UpdateFaceRange(CFace*& face) {
  if (!face) return;
  CSurface* surface = face->Surface();
  if (!surface) return;
  const CBox2<double> range = surface->GetRangeUV();
  CBox2<double> curves = range;
  for (int l = 0; l < face->LoopCount(); ++l) {
    const CLoop* loop = face->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c)
      if (const CCurve2d* curve = loop->GetCurve(c)) curves.Add(curve->Box());
  }
  // Widened only where the curves stick out by more than the tolerance.
  CBox2<double> grown = range;
  if (range.min.x - curves.min.x > g_DistEpsilon) grown.min.x = curves.min.x;
  if (range.min.y - curves.min.y > g_DistEpsilon) grown.min.y = curves.min.y;
  if (curves.max.x - range.max.x > g_DistEpsilon) grown.max.x = curves.max.x;
  if (curves.max.y - range.max.y > g_DistEpsilon) grown.max.y = curves.max.y;

  if (surface->Type() == kSurfacePlane) {
    surface->SetRangeU(grown.min.x, grown.max.x);
    surface->SetRangeV(grown.min.y, grown.max.y);
  } else if (surface->Type() == kSurfaceCone) {
    // A cone does not grow below the bottom of the slope.
    const double low =
        surface->GetPoint(grown.min.x, grown.min.y).z >= 0 ? grown.min.y : range.min.y;
    static_cast<CBevel*>(surface)->SetRangeV(CInterval<double>(low, grown.max.y));
  }
}

void GEarthworkSlopeBuilder::ShrinkFaceRange(CFace*& face) {
  UpdateFaceRange(face);
  if (!face || !face->Surface()) return;
  CSurface* surface = face->Surface();
  const CBox2<double> range = surface->GetRangeUV();
  const CBox2<double> box = face->Box();
  const double eps = g_DistEpsilon;
  const bool inside = box.min.x >= range.min.x - eps && box.max.x <= range.max.x + eps &&
                      box.min.y >= range.min.y - eps && box.max.y <= range.max.y + eps;
  if (!inside) return;
  surface->SubdivideU(box.min.x - eps, false);
  surface->SubdivideU(box.max.x + eps, true);
  surface->SubdivideV(box.min.y - eps, false);
  surface->SubdivideV(box.max.y + eps, true);
}

void GEarthworkSlopeBuilder::UpdateEdgeCurve(CCoedgeEx*& coedge) {
  if (!coedge || coedge->GetEdgeIndex() < 0 || !coedge->Curve()) return;
  CFace* face = coedge->Face();
  CBrepBody* body = face ? face->Body() : nullptr;
  CEdge* edge = body ? body->GetEdge(coedge->GetEdgeIndex()) : nullptr;
  if (!edge || !face->Surface()) return;

  // The surface lengthened up past the body's top and down below the bottom, so that the
  // image of a parameter curve that left the old range is still made.
  const CBox3<double> faceBox = face->Box3d(false);
  const CBox3<double> bodyBox = body->Box();
  CSurface* taller = face->Surface()->ExtendSurface(CSurface::kExtendVEnd,
                                                    2 * std::fabs(bodyBox.max.z - faceBox.max.z));
  if (!taller) return;
  CSurface* extended =
      taller->ExtendSurface(CSurface::kExtendVStart, std::fabs(-1 - faceBox.min.z));
  ReleaseObject(taller);
  ScopeGuard releaseExtended([&extended] { ReleaseObject(extended); });
  if (!extended) return;
  CCurve3d* image = CImageCurve3d::CreateImageCurve(coedge->Curve(), extended, false);
  if (!image) return;

  if (const CCurve3d* old = edge->Curve()) {
    CCurve3dMindist nearest(image, false);
    nearest.SetQueryPoint(old->StartPoint());
    const double fromStart = nearest.GetDistance();
    const double tStart = nearest.GetParam();
    nearest.SetQueryPoint(old->EndPoint());
    const double angle = nearest.GetDistance() <= fromStart
                             ? CVec3Angle(old->EndVt(), image->GetFirstDer(nearest.GetParam()))
                             : CVec3Angle(old->StartVt(), image->GetFirstDer(tStart));
    if (angle > kPi / 2) image->Reverse();
  }
  edge->SetCurve(image);
}

}  // namespace ormo
