// Coedge maps and offset intervals.

#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

// Keeps two tables of loop and coedge indices, one leading from initial coedges to offset ones and
// one leading back, and an interval object that owns the polygons and maps of its two ends. Resize
// gives the tables their shape and must come before the setters, which write only to existing
// slots. Setting a record in one table does not touch the other, so a caller fills both. A pair of
// -1 means no counterpart.
std::vector<std::vector<CoedgeIndexStru>> Side(const std::vector<int>& counts) {
  std::vector<std::vector<CoedgeIndexStru>> side;
  // A negative count gives an empty row instead of a huge size: counts 3, -1, 2 make rows of 3, 0
  // and 2.
  for (int n : counts) side.emplace_back(n > 0 ? n : 0, CoedgeIndexStru(-1, -1));
  return side;
}

std::vector<int> Counts(const CPolygon* polygon) {
  std::vector<int> counts;
  if (!polygon) return counts;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const CLoop* loop = polygon->GetLoop(l);
    // A null loop still takes a row, so the loops after it keep their indices.
    counts.push_back(loop ? loop->CoedgeCount() : 0);
  }
  return counts;
}

bool InRange(const std::vector<std::vector<CoedgeIndexStru>>& side, int loop, int coedge) {
  // The loop index is tested first, since side[loop] is read only once it is known to exist.
  return loop >= 0 && loop < static_cast<int>(side.size()) && coedge >= 0 &&
         coedge < static_cast<int>(side[loop].size());
}

bool Get(const std::vector<std::vector<CoedgeIndexStru>>& side, int loop, int coedge,
         CoedgeIndexStru& index) {
  if (!InRange(side, loop, coedge)) {
    index = {-1, -1};
    return false;
  }
  index = side[loop][coedge];
  // One negative half is enough to mean no counterpart: a stored (2, -1) is reported as (-1, -1)
  // with false.
  if (index.first < 0 || index.second < 0) {
    index = {-1, -1};
    return false;
  }
  return true;
}

}  // namespace

COffsetCoedgeMap::COffsetCoedgeMap() = default;
COffsetCoedgeMap::COffsetCoedgeMap(const COffsetCoedgeMap& other) = default;
COffsetCoedgeMap& COffsetCoedgeMap::operator=(const COffsetCoedgeMap& other) = default;
COffsetCoedgeMap::~COffsetCoedgeMap() = default;

void COffsetCoedgeMap::Resize(const CPolygon* initial, const CPolygon* offset) {
  Resize(Counts(initial), Counts(offset));
}

// Replaces both tables, so records set earlier are lost.
void COffsetCoedgeMap::Resize(const std::vector<int>& initialCounts,
                              const std::vector<int>& offsetCounts) {
  m_init = Side(initialCounts);
  m_offset = Side(offsetCounts);
}

void COffsetCoedgeMap::InitOneToOneMap(const CPolygon* polygon) {
  // Both sides take their shape from the same polygon, so the bounds of m_init also hold for
  // m_offset in the loop below.
  Resize(polygon, polygon);
  for (size_t l = 0; l < m_init.size(); ++l) {
    for (size_t c = 0; c < m_init[l].size(); ++c) {
      m_init[l][c] = m_offset[l][c] = {static_cast<int>(l), static_cast<int>(c)};
    }
  }
}

int COffsetCoedgeMap::InitCoedgeCount(int loop) const {
  // A loop index out of range gives 0, the same answer as an empty loop.
  return loop >= 0 && loop < InitLoopCount() ? static_cast<int>(m_init[loop].size()) : 0;
}

int COffsetCoedgeMap::OffsetCoedgeCount(int loop) const {
  return loop >= 0 && loop < OffsetLoopCount() ? static_cast<int>(m_offset[loop].size()) : 0;
}

bool COffsetCoedgeMap::SetCOffsetCoedge(int loop, int coedge, const CoedgeIndexStru& record) {
  if (!InRange(m_init, loop, coedge)) return false;
  // The record itself is not checked, so storing (-1, -1) clears the slot.
  m_init[loop][coedge] = record;
  return true;
}

bool COffsetCoedgeMap::SetInitCoedge(int loop, int coedge, const CoedgeIndexStru& record) {
  if (!InRange(m_offset, loop, coedge)) return false;
  m_offset[loop][coedge] = record;
  return true;
}

bool COffsetCoedgeMap::GetCOffsetCoedge(int loop, int coedge, CoedgeIndexStru& index) const {
  return Get(m_init, loop, coedge, index);
}

bool COffsetCoedgeMap::GetInitCoedge(int loop, int coedge, CoedgeIndexStru& index) const {
  return Get(m_offset, loop, coedge, index);
}

COffsetInterval::COffsetInterval(double s, double e, double w, CPolygon* startPolygon,
                                 CPolygon* endPolygon, COffsetCoedgeMap* startMap,
                                 COffsetCoedgeMap* endMap)
    : m_s(s),
      m_e(e),
      m_w(w),
      m_startPolygon(startPolygon),
      m_endPolygon(endPolygon),
      m_startMap(startMap),
      m_endMap(endMap) {}

// The interval owns all four objects and any may be null. Polygons go through Free and maps
// through delete, so one map must not serve as both start and end.
COffsetInterval::~COffsetInterval() {
  if (m_startPolygon) m_startPolygon->Free();
  if (m_endPolygon) m_endPolygon->Free();
  delete m_startMap;
  delete m_endMap;
}

}  // namespace ormo
