// GEarthworkSlopeBuilder: the final body and the bottom-to-top coedge map. The outer loop's body
// loses the bodies of the holes (holes whose boxes touch no other hole's box in one subtraction
// of their merged body, the others one at a time). The faces at the height make the top polygon;
// each side face reaching from the bottom to the top relates the input coedge under its bottom
// edge to the top-polygon coedge across its top edge.

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// Both comparisons allow a gap of g_DistEpsilon, so intervals that only touch count as meeting:
// [0, 1] and [1, 2] meet, as do two that one lies inside the other.
bool IntervalsMeet(double aLow, double aHigh, double bLow, double bHigh) {
  return aHigh >= bLow - g_DistEpsilon && bHigh + g_DistEpsilon >= aLow;
}

bool BoxesMeet(const CBox3<double>& a, const CBox3<double>& b) {
  return IntervalsMeet(a.min.x, a.max.x, b.min.x, b.max.x) &&
         IntervalsMeet(a.min.y, a.max.y, b.min.y, b.max.y) &&
         IntervalsMeet(a.min.z, a.max.z, b.min.z, b.max.z);
}

// Both ends must be at z, so a slanted side edge with one end there fails. Only the ends are
// tested, not the curve between them.
bool EdgeAtHeight(const CBrepBody& body, const CCoedgeEx& coedge, double z) {
  const CEdge* edge = body.GetEdge(coedge.GetEdgeIndex());
  if (!edge || !edge->Curve()) return false;
  return DoubleIsEqual(edge->Curve()->StartPoint().z, z, g_DistEpsilon) &&
         DoubleIsEqual(edge->Curve()->EndPoint().z, z, g_DistEpsilon);
}

}  // namespace

// Slot 0 holds the outer loop's body and is left out; null slots are skipped. The outputs hold the
// same pointers as loopBodies, not copies. Every hole is tested against all the others, so both
// partners of a touching pair land in overlapping: if holes 1 and 2 touch and 3 stands apart, the
// result is {1, 2} and {3}.
void SplitHoleBodies(const std::vector<CBrepBody*>& loopBodies,
                     std::vector<CBrepBody*>& overlapping, std::vector<CBrepBody*>& separate) {
  overlapping.clear();
  separate.clear();
  for (std::size_t k = 1; k < loopBodies.size(); ++k) {
    if (!loopBodies[k]) continue;
    const CBox3<double> box = loopBodies[k]->Box();
    bool meets = false;
    // A box meets itself, so without j != k every hole would count as overlapping.
    for (std::size_t j = 1; j < loopBodies.size() && !meets; ++j)
      meets = j != k && loopBodies[j] && BoxesMeet(box, loopBodies[j]->Box());
    (meets ? overlapping : separate).push_back(loopBodies[k]);
  }
}

// The two parameters may come in either order, but lo must not exceed hi.
bool CurveLiesWithin(double p1, double p2, double lo, double hi) {
  return p1 >= lo - g_DistEpsilon && p1 <= hi + g_DistEpsilon && p2 >= lo - g_DistEpsilon &&
         p2 <= hi + g_DistEpsilon;
}

// The caller owns the returned body. Either way the builder gives up its loop bodies, so this is a
// one-time step: after the single-body case the slot stays in the vector as null.
CBrepBody* GEarthworkSlopeBuilder::GenFinalBody() {
  if (m_loopBodies.empty()) return nullptr;
  if (m_loopBodies.size() == 1) {
    // The body itself is the result: its slot is cleared so that it has one owner.
    CBrepBody* only = m_loopBodies[0];
    m_loopBodies[0] = nullptr;
    return only;
  }
  // Set before the checks below, so the loop bodies are released on the early returns too. That is
  // also why the result starts as a clone of the outer body.
  ScopeGuard releaseLoopBodies([this] { ReleaseLoopBodies(); });
  if (m_loopBodies.size() != m_loopSlopes.size() || !m_loopBodies[0]) return nullptr;

  CBooleanOperate boolean(true, true, true, true);
  boolean.SetDistEpsilon(0.001);
  CBrepBody* result = m_loopBodies[0]->Clone();
  // The guard captures the variable by reference, so it covers whichever body result holds when a
  // later return fires.
  ScopeGuard releaseResult([&result] { ReleaseAndForget(result); });

  std::vector<CBrepBody*> overlapping;
  std::vector<CBrepBody*> separate;
  SplitHoleBodies(m_loopBodies, overlapping, separate);
  GBodyBuilder builder(true, true);
  CBrepBody* merged = separate.empty() ? nullptr : builder.MergeBody(separate);
  ScopeGuard releaseMerged([&merged] { ReleaseAndForget(merged); });
  // The merged body joins the list as one more operand and is subtracted last. With holes 1 and 2
  // touching and 3 and 4 apart, the loop subtracts 1, then 2, then 3 and 4 together.
  if (merged) overlapping.push_back(merged);

  for (CBrepBody* hole : overlapping) {
    CBrepBody* r = boolean.Subtract(result, hole, nullptr);
    ReleaseAndForget(result);
    if (!r) return nullptr;
    result = r->CreateBrepBody(false);
    ReleaseObject(r);
    if (!result) return nullptr;
  }
  releaseResult.Dismiss();
  return result;
}

void GEarthworkSlopeBuilder::getTopFaces(CBrepBody* body) {
  if (!body) return;
  for (int i = 0; i < body->FaceCount(); ++i) {
    CFace* face = body->GetFace(i);
    // Testing the lowest point requires the whole face to be at the height: with m_height 3, a
    // side face starting at z = 0 gives 3 and is passed over. The stored pointers belong to the
    // body.
    if (face && m_height - face->Box3d(true).min.z <= g_DistEpsilon) m_topLoops.push_back(face);
  }
}

void GEarthworkSlopeBuilder::HandleBottomUpCoedgeMap(CBrepBody* const body) {
  if (!body) return;
  getTopFaces(body);
  ReleaseAndForget(m_topPolygon);
  m_topPolygon = new CPolygon();
  // Loops are numbered face after face in m_topLoops order; TopPolygonCoedge counts on this
  // numbering.
  for (const CFace* face : m_topLoops)
    for (int l = 0; l < face->LoopCount(); ++l)
      m_topPolygon->AddLoop(face->GetLoop(l)->Clone(), true);

  for (int f = 0; f < body->FaceCount(); ++f) {
    const CFace* face = body->GetFace(f);
    if (!face || face->LoopCount() == 0) continue;
    const CBox3<double> box = face->Box3d(true);
    // This drops the top and bottom faces as well as side faces that end below the height.
    if (box.min.z > g_DistEpsilon || m_height - box.max.z > g_DistEpsilon) continue;
    const CLoopEx* loop = face->GetLoopEx(0);
    const CCoedgeEx* top = nullptr;
    const CCoedgeEx* bottom = nullptr;
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      const CCoedgeEx* coedge = loop->GetCoedgeEx(c);
      if (!top && EdgeAtHeight(*body, *coedge, m_height)) top = coedge;
      if (!bottom && EdgeAtHeight(*body, *coedge, 0)) bottom = coedge;
    }
    if (!top || !bottom) continue;
    // The twin's 2D curve is compared directly with the input polygon's curves, so the face below
    // must use the outline's coordinates.
    const CCoedgeEx* twin = bottom->GetTwinCoedge();
    if (!twin || !twin->Curve()) continue;
    CCoedge* topCoedge = TopPolygonCoedge(*top);
    // Several input coedges may share one top coedge. A null topCoedge is stored too, and
    // GetIndexMap passes over it.
    for (CCoedge* input : InputCoedgesOn(*twin->Curve())) m_bottomTopCoedgeMap[input] = topCoedge;
  }
}

// The top-polygon clone of the coedge across T's edge on a top face, or null.
CCoedge* GEarthworkSlopeBuilder::TopPolygonCoedge(const CCoedgeEx& side) const {
  const CCoedgeEx* twin = side.GetTwinCoedge();
  if (!twin || !m_topPolygon) return nullptr;
  const CLoopEx* loop = twin->Loop();
  const CFace* face = loop ? loop->Face() : nullptr;
  // Counts the loops of the top faces before the wanted one: if the first face has 2 loops, loop 0
  // of the second is polygon loop 2.
  int offset = 0;
  for (const CFace* top : m_topLoops) {
    if (top == face) {
      CLoop* clone = m_topPolygon->GetLoop(offset + loop->GetIndex());
      return clone ? clone->GetCoedge(twin->GetIndex()) : nullptr;
    }
    offset += top->LoopCount();
  }
  return nullptr;
}

// The input coedges whose curves have the type of c and lie on c: the same end points in either
// pairing, or both ends within g_DistEpsilon of c and their parameters within c's range.
std::vector<CCoedge*> GEarthworkSlopeBuilder::InputCoedgesOn(const CCurve2d& c) const {
  std::vector<CCoedge*> found;
  if (!m_inputPolygon) return found;
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  const auto same = [eps2](const CVec2<double>& a, const CVec2<double>& b) {
    return (a - b).SquareLength() <= eps2;
  };
  CCurve2dMindist nearest(&c, false);
  const CInterval<double> range = c.GetRange();
  for (int l = 0; l < m_inputPolygon->LoopCount(); ++l) {
    const CLoop* loop = m_inputPolygon->GetLoop(l);
    for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
      const CCurve2d* d = loop->GetCurve(k);
      if (!d || d->Type() != c.Type()) continue;
      const CVec2<double> s = d->StartPoint();
      const CVec2<double> e = d->EndPoint();
      bool lies = (same(s, c.StartPoint()) && same(e, c.EndPoint())) ||
                  (same(s, c.EndPoint()) && same(e, c.StartPoint()));
      // Catches an input coedge that covers only part of c. With a range of 0 to 10, ends at
      // parameters 2 and 5 lie on it, while 8 and 12 do not.
      if (!lies && nearest.SetQueryPoint(s) && nearest.GetDistance() <= g_DistEpsilon) {
        // Read now, because the query for e replaces the stored parameter.
        const double p1 = nearest.GetParam();
        lies = nearest.SetQueryPoint(e) && nearest.GetDistance() <= g_DistEpsilon &&
               CurveLiesWithin(p1, nearest.GetParam(), range.low, range.high);
      }
      if (lies) found.push_back(loop->GetCoedge(k));
    }
  }
  return found;
}

// Returns a new map for the caller to own, or null until both polygons exist.
COffsetCoedgeMap* GEarthworkSlopeBuilder::GetIndexMap() const {
  if (!m_topPolygon || !m_inputPolygon) return nullptr;
  COffsetCoedgeMap* map = new COffsetCoedgeMap();
  map->Resize(m_inputPolygon, m_topPolygon);
  for (int i = 0; i < m_inputPolygon->LoopCount(); ++i) {
    const CLoop* loop = m_inputPolygon->GetLoop(i);
    for (int j = 0; loop && j < loop->CoedgeCount(); ++j) {
      auto entry = m_bottomTopCoedgeMap.find(loop->GetCoedge(j));
      if (entry == m_bottomTopCoedgeMap.end() || !entry->second) continue;
      for (int ti = 0; ti < m_topPolygon->LoopCount(); ++ti) {
        const CLoop* topLoop = m_topPolygon->GetLoop(ti);
        for (int tj = 0; tj < topLoop->CoedgeCount(); ++tj) {
          // Coedges are found by pointer identity, so m_topPolygon must still be the polygon the
          // map was filled from.
          if (topLoop->GetCoedge(tj) != entry->second) continue;
          // Both directions are written together: if input coedge (0, 3) leads to top coedge (1,
          // 2), the first call stores {1, 2} under (0, 3) and the second {0, 3} under (1, 2).
          map->SetCOffsetCoedge(i, j, {ti, tj});
          map->SetInitCoedge(ti, tj, {i, j});
        }
      }
    }
  }
  return map;
}

}  // namespace ormo
