/*
 * Builds outlines as loops of lines and arcs, each curve starting where the last one ended, and
 * runs one loop of a polygon through the slope builder's steps. The constructor of StripRun stops
 * at the first step that fails, so ok() has to hold before CollectInfos and then EraseFacets work
 * on the body. Both read the face map and the body that the constructor left behind, and the
 * destructor releases what the run gathered.
 */
#include "strip_fixtures.h"

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"

namespace ormo::test {

CLoop* MakeRoundedSquareLoop(double x0, double size, double r) {
  const double a = x0;
  const double b = x0 + size;
  CLoop* loop = new CLoop();
  const auto line = [&](CVec2<double> p, CVec2<double> q) {
    loop->AddCurve(new CLine2d(p, q), false);
  };
  const auto arc = [&](CVec2<double> c, CVec2<double> p, CVec2<double> q) {
    loop->AddCurve(new CArc2d(c, p, q, 1), false);
  };
  // Each side has length size - 2r, so r must stay below size / 2: size 40 with r 6 leaves 28.
  line({a + r, a}, {b - r, a});
  arc({b - r, a + r}, {b - r, a}, {b, a + r});
  line({b, a + r}, {b, b - r});
  arc({b - r, b - r}, {b, b - r}, {b - r, b});
  line({b - r, b}, {a + r, b});
  arc({a + r, b - r}, {a + r, b}, {a, b - r});
  line({a, b - r}, {a, a + r});
  arc({a + r, a + r}, {a, a + r}, {a + r, a});
  return loop;
}

CPolygon* MakeNotchPolygon(double r) {
  CLoop* loop = new CLoop();
  const auto line = [&](CVec2<double> p, CVec2<double> q) {
    loop->AddCurve(new CLine2d(p, q), false);
  };
  const auto arc = [&](CVec2<double> c, CVec2<double> p, CVec2<double> q) {
    loop->AddCurve(new CArc2d(c, p, q, -1), false);
  };
  line({0, 0}, {20, 0});
  line({20, 0}, {20, 20});
  line({20, 20}, {12, 20});
  line({12, 20}, {12, 14 + r});
  arc({12 - r, 14 + r}, {12, 14 + r}, {12 - r, 14});
  // Length 4 - 2r, here 1 for r = 1.5; from r = 2 on the floor of the notch vanishes.
  line({12 - r, 14}, {8 + r, 14});
  arc({8 + r, 14 + r}, {8 + r, 14}, {8, 14 + r});
  line({8, 14 + r}, {8, 20});
  line({8, 20}, {0, 20});
  line({0, 20}, {0, 0});
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(loop);
  return polygon;
}

CPolygon* MakeSCurvePolygon() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {20, 0}), false);
  loop->AddCurve(new CLine2d({20, 0}, {20, 10}), false);
  loop->AddCurve(new CArc2d({15, 10}, {20, 10}, {15, 15}, 1), false);
  // Both arcs head in -x at (15, 15), so the bend changes side there without a corner.
  loop->AddCurve(new CArc2d({15, 20}, {15, 15}, {10, 20}, -1), false);
  loop->AddCurve(new CLine2d({10, 20}, {10, 25}), false);
  loop->AddCurve(new CLine2d({10, 25}, {0, 25}), false);
  loop->AddCurve(new CLine2d({0, 25}, {0, 0}), false);
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(loop);
  return polygon;
}

// Arc radii grow with the coordinates, but a run's height and values are separate arguments that
// the caller scales itself.
void ScalePolygon(CPolygon& polygon, double k) {
  CMatrix3<double> m;
  m(0, 0) = k;
  m(1, 1) = k;
  for (int i = 0; i < polygon.LoopCount(); ++i)
    for (int j = 0; j < polygon.GetLoop(i)->CoedgeCount(); ++j)
      polygon.GetLoop(i)->GetCurve(j)->Transform(m);
}

StripRun::StripRun(CPolygon* polygon, std::vector<double> values, double height, int loop)
    : m_builder(CCoord3<double>(), polygon, std::move(values), height, nullptr),
      m_access(m_builder) {
  // Returning here leaves m_body null, which is what ok() reports.
  if (!m_access.Prepare() || !m_access.RunLoopKeepingArcs(loop)) return;
  m_body = m_access.GenPolyhedron();
}

void StripRun::CollectInfos() {
  m_access.GenConeFaces(m_access.ConeFaceMap());
  m_access.PlaneInfos().clear();
  m_access.GetPlanarFaceInfos(m_body, m_access.FaceMap(), m_access.PlaneInfos());
  m_access.GetConeInfos(m_body, m_access.FaceMap(), m_infos);
}

void StripRun::EraseFacets() {
  // Gathered first, because erasing inside the index loop would change the face count it walks
  // over.
  std::vector<CFace*> facets;
  for (int i = 0; i < m_body->FaceCount(); ++i) {
    const CCurve2d* source = SourceCurveOf(m_access.FaceMap().Find(m_body->GetFace(i)));
    if (source && source->Type() == kCurve2dArc) facets.push_back(m_body->GetFace(i));
  }
  // The index is asked for at each erasure, since earlier ones may have shifted it.
  for (CFace* face : facets) m_body->EraseFace(face->GetIndex());
}

// Also runs after a failed constructor step, with m_body still null.
StripRun::~StripRun() {
  ReleaseConeInfoCurves(m_infos);
  m_access.PlaneInfos().clear();
  m_access.ReleaseDetachedConeFaces();
  ReleaseAndForget(m_body);
  m_access.EndLoop();
}

}  // namespace ormo::test
