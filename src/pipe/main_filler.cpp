// The filler piece of a fitting's main pipe.
//
// The joints of a fitting of three or more heads end at different distances along the main
// pipe; the host shortens the main pipe by the largest. Between the smallest and the largest
// the main section is carried along the main centre path: extruded along a straight path,
// swept along a planar curve. The head has been turned to meet the fitting at the start of its
// paths, so its plane normal points from the fitting into the main pipe and distances run
// along the path's parameter from its start.
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/polygon.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// The sections to carry, each a polygon of one loop: the head's section, or each circle of a
// twin head (the kernel reads a polygon's further loops as holes, so the two tubes are two
// pieces).
std::vector<RefPtr<CPolygon>> FillerSections(const GPipeHead& head, bool twin) {
  std::vector<RefPtr<CPolygon>> sections;
  auto addLoop = [&sections](const CurveList& curves, size_t count) {
    if (curves.empty()) return;
    RefPtr<CPolygon> polygon(new CPolygon());
    const int loop = polygon->AddLoop();
    for (size_t i = 0; i < count; ++i) polygon->AddCurve(curves[i]->Clone(), loop, false);
    sections.push_back(polygon);
  };
  if (twin) {
    addLoop(head.m_twinLoop0, 1);
    addLoop(head.m_twinLoop1, 1);
  } else {
    addLoop(head.m_sectionCurves, head.m_sectionCurves.size());
  }
  return sections;
}

// The planar centre path cut to [start + minDis, start + maxDis] in place (distances measured
// from the original start); a negative minDis continues the path before its start, so that
// the filler reaches a joint that lengthens the main pipe.
void TrimToFiller(CCurve3d& path, double minDis, double maxDis) {
  const double start = path.StartT();
  if (minDis < 0) path.Extend(-minDis, false);
  if (minDis > 0) path.Subdivide(start + minDis, false);
  if (path.EndT() - start - maxDis > 0) path.Subdivide(start + maxDis, true);
}

}  // namespace

CBrepBody* CreateMainFiller(GPipeHead& head, bool twin, double minDis, double maxDis) {
  const std::vector<RefPtr<CPolygon>> sections = FillerSections(head, twin);
  if (sections.empty() || !(maxDis > minDis)) return nullptr;
  const CPlane& plane = *head.m_pSectionPlane;
  CCurve3d& path = *head.m_pCenterPath;
  GBodyBuilder builder(false, true);

  // Each section placed in the frame of its plane, carried from minDis to maxDis.
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CCoord3<double> frame;
  if (path.Type() == kCurve3dLine) {
    const CVec3<double> n = plane.GetNormal();
    CCoord3FromOriginXY(frame, plane.Pos() + n * minDis, plane.DirU(), plane.DirV());
    for (const RefPtr<CPolygon>& section : sections)
      pieces.push_back(builder.ExtrudeBody(frame, section.Get(), n, maxDis - minDis, nullptr));
  } else if (AsPlanarCurve(path)) {
    TrimToFiller(path, minDis, maxDis);
    // The section stands across the trimmed path's start as the joint's cap stands there.
    const RefPtr<CPlane> start(plane.Clone());
    GPipeHead::StandAcrossPath(*start, path, path.StartT());
    CCoord3FromOriginXY(frame, start->Pos(), start->DirU(), start->DirV());
    const std::vector<CCurve3d*> along{&path};
    for (const RefPtr<CPolygon>& section : sections)
      pieces.push_back(builder.SweepBody(frame, section.Get(), along, nullptr));
  } else {
    return nullptr;
  }

  for (CBrepBody* piece : pieces)
    if (!piece) return nullptr;
  // The tubes of a twin head lie apart: the second is copied into the first.
  CBrepBody* filler = pieces.front();
  for (size_t i = 1; i < pieces.size(); ++i)
    if (!filler->MergeBody(pieces[i])) return nullptr;
  pieces.erase(pieces.begin());
  return filler;
}

}  // namespace ormo
