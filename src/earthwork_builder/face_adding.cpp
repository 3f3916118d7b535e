// GEarthworkSlopeBuilder: a new face joins the body. Each coedge's image on the face's surface
// is matched against the body's edges with a ladder of tolerances; a match shares the edge, a
// miss makes a new open edge.
//
// Faces of one loop meet on the bottom at z = 0 exactly (their ends come from the outline), so
// an end there must agree within g_DistEpsilon; ends higher up were made by the skeleton's
// events and get the looser tolerance of the try. Those looser tries can reach farther than
// the spacing of the nodes where many events meet (a small chorded corner's apex), so a face of
// the polyhedron, which knows the skeleton face across each of its coedges, takes there only an
// edge of that face.

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

struct CurvePoints {
  CVec3<double> start;
  CVec3<double> end;
  CVec3<double> middle;
};

CurvePoints PointsOf(const CCurve3d& curve) {
  const CInterval<double> range = curve.GetRange();
  return {curve.StartPoint(), curve.EndPoint(), curve.GetPoint((range.low + range.high) / 2)};
}

bool AtBottom(const CVec3<double>& p) { return DoubleIsEqual(p.z, 0.0, g_DistEpsilon); }

// The image's ends against an edge's, in either direction: an end at the bottom within
// g_DistEpsilon, the other within t.
bool EndsMatch(const CurvePoints& image, const CurvePoints& edge, double t) {
  const double eps = g_DistEpsilon;
  const auto near = [](const CVec3<double>& a, const CVec3<double>& b, double tol) {
    return CVec3IsEqual(a, b, tol);
  };
  const CVec3<double>& s = image.start;
  const CVec3<double>& e = image.end;
  const bool startLow = AtBottom(s);
  const bool endLow = AtBottom(e);
  if (startLow && ((near(s, edge.start, eps) && near(e, edge.end, t)) ||
                   (near(s, edge.end, eps) && near(e, edge.start, t))))
    return true;
  if (endLow && ((near(s, edge.start, t) && near(e, edge.end, eps)) ||
                 (near(s, edge.end, t) && near(e, edge.start, eps))))
    return true;
  if (startLow || endLow) return false;
  return (near(s, edge.start, t) && near(e, edge.end, t)) ||
         (near(s, edge.end, t) && near(e, edge.start, t));
}

}  // namespace

std::vector<double> EdgeSearchTolerances(const CCurve3d& image, const ssFace* source,
                                         double faceArea, double outlineArea) {
  const double length = image.Length();
  std::vector<double> tolerances{g_DistEpsilon, 0.001 * length};
  const tLine* record = source ? source->source : nullptr;
  if (record && record->vertical) {
    const double upper = std::fmax(image.StartPoint().z, image.EndPoint().z);
    tolerances.push_back(std::fmin(0.2 * length, std::tan(0.01) * upper + g_DistEpsilon));
  }
  // Chords of an arc strip and faces of curved images may meet farther apart.
  const bool arcSource =
      record && record->outlineCurve && record->outlineCurve->Type() != kCurve2dLine;
  if (image.Type() != kCurve3dLine || arcSource)
    tolerances.push_back(
        0.001 * std::fmin(std::sqrt(std::fabs(faceArea)), std::sqrt(std::fabs(outlineArea))));
  return tolerances;
}

int MatchEdge(const CBrepBody& body, const CCurve3d& image, double t,
              const std::function<bool(const CEdge&)>& accept) {
  const CurvePoints wanted = PointsOf(image);
  for (int i = 0; i < body.EdgeCount(); ++i) {
    const CEdge* edge = body.GetEdge(i);
    if (!edge || !edge->Curve()) continue;
    // An edge that two faces already share takes no third.
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    const CurvePoints found = PointsOf(*edge->Curve());
    if (!CVec3IsEqual(wanted.middle, found.middle, t)) continue;
    if (EndsMatch(wanted, found, t) && (!accept || accept(*edge))) return i;
  }
  return -1;
}

namespace {

// Gives every coedge of the face (already added to the body at faceIndex) an edge: the body's
// edge that find(loop, coedge, image) names, shared against the coedge already on it, or a new
// open edge on the image.
template <class Find>
void JoinFaceEdges(CBrepBody& body, CFace& face, int faceIndex, Find find) {
  const CSurface* surface = face.Surface();
  if (!surface) return;
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoopEx* loop = face.GetLoopEx(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CCoedgeEx* coedge = loop->GetCoedgeEx(c);
      if (!coedge || !coedge->Curve()) continue;
      CCurve3d* image = CImageCurve3d::CreateImageCurve(coedge->Curve(), surface, false);
      if (!image) continue;
      ScopeGuard releaseImage([&image] { ReleaseObject(image); });
      const int found = find(l, c, *image);
      if (found >= 0) {
        // The shared edge: the new coedge runs against the coedge already on it.
        CEdge* edge = body.GetEdge(found);
        const int side = edge->IsSideEmpty(0) ? 0 : 1;
        const CCoedgeEx* other = edge->GetCoedge(1 - side);
        edge->SetSide(side, faceIndex, l, c);
        coedge->SetEdgeIndex(found);
        bool sameDir = false;
        if (other) {
          sameDir = !other->GetEdgeSameDir();
          if (!face.GetSameDir()) sameDir = !sameDir;
        } else {
          // An edge left without coedges (its face was erased and is being put back): the
          // coedge runs with it when its image starts at the edge's start.
          const CCurve3d& along = *edge->Curve();
          sameDir = (image->StartPoint() - along.StartPoint()).SquareLength() <=
                    (image->StartPoint() - along.EndPoint()).SquareLength();
        }
        coedge->SetEdgeSameDir(sameDir);
        continue;
      }
      CEdge* edge = new CEdge(image, false);
      image = nullptr;
      edge->SetSide(0, faceIndex, l, c);
      edge->ClearSide(1);
      coedge->SetEdgeIndex(body.AddEdge(edge));
      coedge->SetEdgeSameDir(true);
    }
  }
}

}  // namespace

int MatchBottomEdge(const CBrepBody& body, const CCurve3d& image) {
  const CVec3<double> s = image.StartPoint();
  const CVec3<double> e = image.EndPoint();
  const double imageLength = image.Length();
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < body.EdgeCount(); ++i) {
      const CEdge* edge = body.GetEdge(i);
      if (!edge || !edge->Curve()) continue;
      if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
      const CVec3<double> a = edge->Curve()->StartPoint();
      const CVec3<double> b = edge->Curve()->EndPoint();
      if (a.z > 2 * g_DistEpsilon && b.z > 2 * g_DistEpsilon) continue;
      double t = g_DistEpsilon;
      if (pass == 1) {
        t = 0.0001 * std::fmin(imageLength, edge->Curve()->Length());
        if (t < g_DistEpsilon) continue;
      }
      if ((CVec3IsEqual(s, a, t) && CVec3IsEqual(e, b, t)) ||
          (CVec3IsEqual(s, b, t) && CVec3IsEqual(e, a, t)))
        return i;
    }
  }
  return -1;
}

bool GEarthworkSlopeBuilder::AddBottomFaceToBody(CBrepBody*& body, CFace*& face) {
  if (!body || !face) return true;
  const int faceIndex = body->AddFace(face);
  JoinFaceEdges(*body, *face, faceIndex,
                [&body](int, int, const CCurve3d& image) { return MatchBottomEdge(*body, image); });
  return true;
}

bool GEarthworkSlopeBuilder::AddNewFaceToBody(CBrepBody*& body, CFace*& face, ssFace* skeletonFace,
                                              const std::vector<const ssFace*>* across) {
  if (!body || !face) return true;
  const int faceIndex = body->AddFace(face);
  const double faceArea = face->Area();
  const double outlineArea = m_polygon ? m_polygon->Area() : 0.0;
  const CBrepBody& shell = *body;
  JoinFaceEdges(*body, *face, faceIndex, [&](int l, int c, const CCurve3d& image) {
    // The face across this coedge, when the skeleton names it.
    const ssFace* neighbour = nullptr;
    if (across && l == 0 && c >= 0 && static_cast<std::size_t>(c) < across->size())
      neighbour = (*across)[c];
    const auto onNeighbour = [&](const CEdge& edge) {
      const int side = edge.IsSideEmpty(0) ? 1 : 0;
      const CFace* owner =
          edge.IsSideEmpty(side) ? nullptr : shell.GetFace(edge.GetFaceIndex(side));
      return owner && m_faceToSsFace.Find(owner) == neighbour;
    };
    const std::vector<double> tolerances =
        EdgeSearchTolerances(image, skeletonFace, faceArea, outlineArea);
    for (std::size_t k = 0; k < tolerances.size(); ++k) {
      // The first two tries are near coincidence; the looser ones keep to the neighbour.
      const bool keepToNeighbour = neighbour && k >= 2;
      const int found = keepToNeighbour ? MatchEdge(*body, image, tolerances[k], onNeighbour)
                                        : MatchEdge(*body, image, tolerances[k]);
      if (found >= 0) return found;
    }
    return -1;
  });
  return true;
}

// The planar face through point with the normal, bounded by b, the line from b's end to a's
// end and a reversed (a and b start at one point), or null.
CFace* SupplyFaceOn(const CCurve3d& a, const CCurve3d& b, const CVec3<double>& point,
                    const CVec3<double>& normal) {
  CPlane* plane = new CPlane();
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  if (!plane->Create(point, normal)) return nullptr;
  CCurve2d* pa = CPreimageCurve2d::CreatePreimageCurve(plane, &a, g_DistEpsilon);
  CCurve2d* pb = CPreimageCurve2d::CreatePreimageCurve(plane, &b, g_DistEpsilon);
  ScopeGuard releasePreimages([&pa, &pb] {
    ReleaseObject(pa);
    ReleaseObject(pb);
  });
  if (!pa || !pb) return nullptr;
  CLoopEx* loop = new CLoopEx();
  ScopeGuard releaseLoop([&loop] { ReleaseObject(loop); });
  const CVec2<double> bEnd = pb->EndPoint();
  const CVec2<double> aEnd = pa->EndPoint();
  loop->AddCurve(pb, -1, true, false);
  pb = nullptr;
  if ((aEnd - bEnd).Length() > g_DistEpsilon)
    loop->AddCurve(new CLine2d(bEnd, aEnd), -1, true, false);
  pa->Reverse();
  loop->AddCurve(pa, -1, true, false);
  pa = nullptr;
  if (loop->ClockSign() == -1) loop->Reverse();
  CFace* face = new CFace(plane, false);
  plane = nullptr;
  face->AddLoop(loop, true);
  loop = nullptr;
  return face;
}

void GEarthworkSlopeBuilder::AddSupplyFace(CCurve3d* a, CCurve3d* b, CVec3<double> point,
                                           CVec3<double>& normal, CBrepBody*& body) {
  if (!a || !b || !body) return;
  const double t = body->Box().Diagonal() * g_DistEpsilon;
  CFace* face = SupplyFaceOn(*a, *b, point, normal);
  if (!face) return;
  AddNewFaceToBody(body, face, nullptr);
  body->CalDisEpsilon();
  if (body->DistEpsilon() > t) {
    // Facing the wrong way: rebuilt once on the plane turned over, running along a, across
    // from a's end to b's end and back along b.
    body->EraseFace(face->GetIndex());
    ReleaseAndForget(face);
    // The edges that face alone bounded go with it.
    for (int i = body->EdgeCount() - 1; i >= 0; --i)
      if (body->GetEdge(i)->IsOrphan()) body->DeleteEdge(i);
    face = SupplyFaceOn(*b, *a, point, -normal);
    if (!face) return;
    AddNewFaceToBody(body, face, nullptr);
  }
  ShrinkFaceRange(face);
  body->CalDisEpsilon();
}

}  // namespace ormo
