// GEarthworkSlopeBuilder: a new face joins the body. Each coedge's image on the face's surface
// is matched against the body's edges with a ladder of tolerances; a match shares the edge, a
// miss makes a new open edge.
//
// Faces of one loop meet on the bottom at z = 0 exactly (their ends come from the outline), so
// an end there must agree within g_DistEpsilon; ends higher up were made by the skeleton's
// events and get the looser tolerance of the try.

#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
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

int MatchEdge(const CBrepBody& body, const CCurve3d& image, double t) {
  const CurvePoints wanted = PointsOf(image);
  for (int i = 0; i < body.EdgeCount(); ++i) {
    const CEdge* edge = body.GetEdge(i);
    if (!edge || !edge->Curve()) continue;
    // An edge that two faces already share takes no third.
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    const CurvePoints found = PointsOf(*edge->Curve());
    if (!CVec3IsEqual(wanted.middle, found.middle, t)) continue;
    if (EndsMatch(wanted, found, t)) return i;
  }
  return -1;
}

bool GEarthworkSlopeBuilder::AddNewFaceToBody(CBrepBody*& body, CFace*& face,
                                              ssFace* skeletonFace) {
  if (!body || !face) return true;
  const int faceIndex = body->AddFace(face);
  const CSurface* surface = face->Surface();
  const double faceArea = face->Area();
  const double outlineArea = m_polygon ? m_polygon->Area() : 0.0;
  for (int l = 0; l < face->LoopCount(); ++l) {
    const CLoopEx* loop = face->GetLoopEx(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CCoedgeEx* coedge = loop->GetCoedgeEx(c);
      if (!coedge || !coedge->Curve() || !surface) continue;
      CCurve3d* image = CImageCurve3d::CreateImageCurve(coedge->Curve(), surface, false);
      if (!image) continue;
      ScopeGuard releaseImage([&image] { ReleaseObject(image); });

      int found = -1;
      for (double t : EdgeSearchTolerances(*image, skeletonFace, faceArea, outlineArea)) {
        found = MatchEdge(*body, *image, t);
        if (found >= 0) break;
      }
      if (found >= 0) {
        // The shared edge: the new coedge runs against the coedge already on it.
        CEdge* edge = body->GetEdge(found);
        const int side = edge->IsSideEmpty(0) ? 0 : 1;
        const CCoedgeEx* other = edge->GetCoedge(1 - side);
        edge->SetSide(side, faceIndex, l, c);
        coedge->SetEdgeIndex(found);
        bool sameDir = !(other ? other->GetEdgeSameDir() : true);
        if (!face->GetSameDir()) sameDir = !sameDir;
        coedge->SetEdgeSameDir(sameDir);
        continue;
      }
      CEdge* edge = new CEdge(image, false);
      image = nullptr;
      ScopeGuard releaseEdge([&edge] { ReleaseObject(edge); });
      edge->SetSide(0, faceIndex, l, c);
      edge->ClearSide(1);
      const int index = body->AddEdge(edge);
      edge = nullptr;
      coedge->SetEdgeIndex(index);
      coedge->SetEdgeSameDir(true);
    }
  }
  return true;
}

}  // namespace ormo
