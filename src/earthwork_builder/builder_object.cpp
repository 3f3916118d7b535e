// GEarthworkSlopeBuilder: construction with the per-loop slope and angle tables, release of the
// per-loop data and of everything the builder owns, and the insertion-ordered face map.

#include <algorithm>
#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

bool GEarthworkSlopeBuilder::FaceToSsFaceMap::Erase(const CFace* face) {
  auto found = m_index.find(face);
  if (found == m_index.end()) return false;
  const std::size_t position = found->second;
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
  m_index.erase(found);
  for (auto& entry : m_index)
    if (entry.second > position) --entry.second;
  return true;
}

GEarthworkSlopeBuilder::GEarthworkSlopeBuilder(CCoord3<double> frame, CPolygon* const polygon,
                                               std::vector<double> slopes, double height,
                                               CPlane* bottomPlane) {
  if (!polygon) {
    m_error = kNullPolygon;
    return;
  }
  // A destructor does not run for a constructor that throws: release the copies made so far.
  ScopeGuard releaseOnThrow([this] { ReleaseOwned(); });

  m_inputPolygon = polygon;
  m_polygon = new CPolygon(*polygon);
  m_height = height;
  m_givenHeight = height;
  if (bottomPlane) m_bottomPlane = new CPlane(*bottomPlane);

  std::size_t coedges = 0;
  for (int i = 0; i < m_polygon->LoopCount(); ++i)
    coedges += static_cast<std::size_t>(m_polygon->GetLoop(i)->CoedgeCount());

  if (coedges != slopes.size()) {
    m_error = kSlopeCountMismatch;
  } else if (!(0.0 < m_height) || !std::isfinite(m_height)) {
    // Not-a-number fails the comparison; +infinity passes it but would reach the skeleton.
    m_error = kHeightNotPositive;
  } else {
    std::size_t offset = 0;
    for (int i = 0; i < m_polygon->LoopCount(); ++i) {
      const std::size_t n = static_cast<std::size_t>(m_polygon->GetLoop(i)->CoedgeCount());
      std::vector<double> loopSlopes(slopes.begin() + static_cast<std::ptrdiff_t>(offset),
                                     slopes.begin() + static_cast<std::ptrdiff_t>(offset + n));
      std::vector<double> loopAngles;
      loopAngles.reserve(n);
      for (double value : loopSlopes) loopAngles.push_back(std::atan(std::fabs(value) / m_height));
      m_loopSlopes.push_back(std::move(loopSlopes));
      m_loopAngles.push_back(std::move(loopAngles));
      offset += n;
    }
    m_error = kNoError;
  }

  m_type = 0;
  m_localFrame = frame;
  m_maxElevation = 0;
  m_bottomZ = 0;
  m_minEdgeLength = DBL_MAX;
  m_reversed = false;
  releaseOnThrow.Dismiss();
}

GEarthworkSlopeBuilder::~GEarthworkSlopeBuilder() {
  // ClearData has emptied the per-loop lists after every finished loop; a loop left by an
  // exception still holds its records, and they go here, after the engine they were given to.
  delete m_skeleton;
  m_skeleton = nullptr;
  ClearData();
  for (CBrepBody*& body : m_loopBodies) ReleaseAndForget(body);
  ReleaseOwned();
}

void GEarthworkSlopeBuilder::ReleaseOwned() {
  ReleaseAndForget(m_polygon);
  ReleaseAndForget(m_bottomPlane);
  ReleaseAndForget(m_loop2d);
  ReleaseAndForget(m_workPlane);
  ReleaseAndForget(m_workPolygon);
  delete m_skeleton;
  m_skeleton = nullptr;
  ReleaseAndForget(m_topPolygon);
}

CBrepBody* GEarthworkSlopeBuilder::ClearData() {
  for (tLine*& record : m_tLines) {
    if (!record) continue;
    ReleaseObject(record->segment);
    delete record;
    record = nullptr;
  }
  m_tLines.clear();
  for (tPolygon*& ring : m_tPolygons) {
    if (!ring) continue;
    DestroyTLineVector(ring->ring);
    delete ring;
    ring = nullptr;
  }
  m_tPolygons.clear();
  m_supplyFaceInfos.clear();
  m_faceToSsFace.Clear();
  m_coneFaceToSsFace.Clear();
  for (smallConeInfo& cone : m_smallCones) ReleaseAndForget(cone.arc);
  m_smallCones.clear();
  ReleaseAndForget(m_loop2d);
  return nullptr;
}

}  // namespace ormo
