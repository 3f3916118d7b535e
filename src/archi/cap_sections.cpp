// Column-cap section matching: sections cut into pieces by rays from the cap's axis, matched
// piece by piece between two layers and joined by ruled side surfaces.
#include "archi/cap_sections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A cursor (edge, piece) in a section.
struct Cursor {
  size_t edge = 0;
  size_t piece = 0;
};

// The next piece; false when a stopping cursor runs past the last piece (a wrapping one
// returns to edge 0 instead).
bool Advance(const GCapSection& section, Cursor& c, bool wrap) {
  if (c.piece + 1 < section.m_edges[c.edge].pieces.size()) {
    ++c.piece;
    return true;
  }
  // Past the last edge the cursor stands at edge 0, piece 0 in both modes; wrap only decides the
  // result. With edges of 2 and 1 pieces the walk is (0,0), (0,1), (1,0), then (0,0). The section
  // must have at least one edge.
  c.piece = 0;
  if (++c.edge < section.m_edges.size()) return true;
  c.edge = 0;
  return wrap;
}

// The direction of p from the origin, left as it is when too short to normalise.
V2 DirectionOf(V2 p) {
  CVec2TryNormalize(p);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sections

GCapSection::GCapSection(const GColumnCapBuilder::GLayer& layer)
    : m_elevation(layer.elevation), m_section(layer.section) {
  const double inf = std::numeric_limits<double>::infinity();
  m_box[0] = inf;
  m_box[1] = inf;
  m_box[2] = -inf;
  m_box[3] = -inf;
  if (!m_section) return;
  if (const CLoop* loop = m_section->GetLoop(0)) {
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCurve2d* curve = loop->GetCoedge(k)->Curve();
      if (!curve) continue;
      GCapEdge edge;
      // Two separate copies: the pieces are cut up later, while edge.curve stays whole and keeps
      // supplying the original corner for the cuts in MatchSectionsGeneral.
      edge.curve = curve->Clone();
      edge.pieces.push_back({curve->Clone(), {}});
      m_edges.push_back(std::move(edge));
    }
  }
  const CBox2<double> box = m_section->Box();
  if (box.IsEmpty()) return;
  m_box[0] = box.min.x;
  m_box[1] = box.min.y;
  m_box[2] = box.max.x;
  m_box[3] = box.max.y;
}

GCapSection::~GCapSection() {
  for (GCapEdge& edge : m_edges) {
    for (GCapPiece& piece : edge.pieces) ReleaseObject(piece.piece);
    ReleaseObject(edge.curve);
  }
}

size_t GCapSection::PieceCount() const {
  size_t count = 0;
  for (const GCapEdge& edge : m_edges) count += edge.pieces.size();
  return count;
}

// Looks along a ray from the origin, so direction should be a unit vector and the section is taken
// relative to the axis, before m_position is added. The parameter returned belongs to the piece,
// not the ray, which is why SplitPieceOnRay can cut with it directly. The outputs are untouched
// when nothing is hit.
bool GCapSection::FindPieceOnRay(const V2& direction, double& parameter, size_t& edgeIndex,
                                 size_t& pieceIndex) const {
  const double dx = m_box[2] - m_box[0], dy = m_box[3] - m_box[1];
  const double reach = 2 * std::sqrt(dx * dx + dy * dy);
  // A box of 6 by 8 gives a ray of length 20, twice its diagonal. The inverted infinite box of an
  // empty section gives an infinite reach and stops here, as does a box of no size.
  if (!(reach > 0) || !std::isfinite(reach)) return false;
  CLine2d ray(V2{0, 0}, direction, {0, reach});
  CIntCurve2d* rayCurve = buildIntCurve2d(&ray);
  if (!rayCurve) return false;
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  intersector.SetAngleEpsilon(g_AngleEpsilon);
  intersector.SetParallelEpsilon(g_ParallelEpsilon);
  bool hit = false;
  for (size_t e = 0; e < m_edges.size(); ++e) {
    const std::vector<GCapPiece>& pieces = m_edges[e].pieces;
    for (size_t p = 0; p < pieces.size(); ++p) {
      CIntCurve2d* pieceCurve = buildIntCurve2d(pieces[p].piece);
      CCurvCurvInt* list = nullptr;
      if (pieceCurve) intersector.Intersect(rayCurve, pieceCurve, &list);
      if (pieceCurve) pieceCurve->Release();
      if (!list) continue;
      // The first piece of an edge that is hit; a later edge overwrites the record.
      parameter = list->t2;
      edgeIndex = e;
      pieceIndex = p;
      hit = true;
      CCurvCurvIntersector::ClearCurvCurvInt(list);
      break;
    }
  }
  rayCurve->Release();
  return hit;
}

bool GCapSection::SplitPieceOnRay(const V2& direction) {
  double t = 0;
  size_t e = 0, p = 0;
  if (!FindPieceOnRay(direction, t, e, p)) return false;
  std::vector<GCapPiece>& pieces = m_edges[e].pieces;
  if (!pieces[p].piece->CanSubdivide(t)) return false;
  CCurve2d* rest = pieces[p].piece->Subdivide(t);
  if (!rest) return false;
  // The rest goes directly behind the piece it was cut from, so the pieces stay in curve order for
  // Advance. Later pieces of this edge move up by one, so all cutting must be done before matches
  // store piece indices.
  pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(p) + 1, GCapPiece{rest, {}});
  return true;
}

// ---------------------------------------------------------------------------------------------
// Segments

GCapSegment::GCapSegment(const V2& position, const GColumnCapBuilder::GLayer& lower,
                         const GColumnCapBuilder::GLayer& upper)
    : m_position(position), m_lower(new GCapSection(lower)), m_upper(new GCapSection(upper)) {}

GCapSegment::~GCapSegment() {
  delete m_lower;
  delete m_upper;
  for (GCapMatch& match : m_matches) ReleaseObject(match.surface);
  ReleaseAll(m_verticalEdges);
}

// The reference points into the edge's piece vector; a later split of that edge can invalidate it.
const GCapPiece& GCapSegment::LowerPiece(const GCapMatch& m) const {
  return m_lower->m_edges[m.lowerEdge].pieces[m.lowerPiece];
}

const GCapPiece& GCapSegment::UpperPiece(const GCapMatch& m) const {
  return m_upper->m_edges[m.upperEdge].pieces[m.upperPiece];
}

bool GCapSegment::BuildSegment() {
  // Edges exist only when the section does, so this test also covers the m_section pointers used
  // in MatchSections and the first piece used in MatchSectionsGeneral.
  if (m_lower->m_edges.empty() || m_upper->m_edges.empty()) return false;
  if (!MatchSections(m_matches)) return false;
  for (GCapMatch& match : m_matches) {
    const CCurve2d* lower = LowerPiece(match).piece;
    const CCurve2d* upper = UpperPiece(match).piece;
    match.surface = MakeCapSideSurface(lower, upper);
    // Surfaces and vertical edges made so far stay with the segment and are released by its
    // destructor.
    if (!match.surface) return false;
    const V2 a = lower->StartPoint() + m_position, b = upper->StartPoint() + m_position;
    // One vertical edge per match, at the start of its two pieces, so m_verticalEdges and
    // m_matches share their index. The far side of a match is the vertical edge of the next one.
    m_verticalEdges.push_back(
        new CLine3d(V3{a.x, a.y, m_lower->m_elevation}, V3{b.x, b.y, m_upper->m_elevation}));
  }
  return true;
}

// Two rectangles are paired without any cutting; if that fails, the general method isn't tried.
bool GCapSegment::MatchSections(std::vector<GCapMatch>& out) {
  if (m_lower->m_section->IsRectangle(g_AngleEpsilon) &&
      m_upper->m_section->IsRectangle(g_AngleEpsilon))
    return MatchRectangles(out);
  return MatchSectionsGeneral(out);
}

bool GCapSegment::MatchRectangles(std::vector<GCapMatch>& out) {
  // Rectangles have four edges of one piece each.
  if (m_lower->m_edges.size() != 4 || m_upper->m_edges.size() != 4) return false;
  // The lower edge 0 is compared with the upper edge 1.
  const size_t e = m_lower->m_edges[0].curve->Length() < m_upper->m_edges[1].curve->Length();
  // The comparison above yields 0 or 1 and serves as the edge index: with lengths 3 and 5 the walk
  // starts at lower edge 1, otherwise at edge 0.
  const CCurve2d* edge = m_lower->m_edges[e].curve;
  // Adding unit vectors bisects the angle between the corners whatever their distances. An edge
  // from (4, -3) to (4, 3) gives (0.8, -0.6) + (0.8, 0.6) = (1.6, 0), so the ray runs along (1,
  // 0).
  const V2 d = DirectionOf(DirectionOf(edge->StartPoint()) + DirectionOf(edge->EndPoint()));
  double t = 0;
  Cursor lower{e, 0}, upper;
  if (!m_upper->FindPieceOnRay(d, t, upper.edge, upper.piece)) return false;
  out.push_back({lower.edge, lower.piece, upper.edge, upper.piece, nullptr});
  // Both cursors wrap, since either may start away from edge 0: a lower start at edge 1 visits 1,
  // 2, 3, 0.
  for (int k = 0; k < 3; ++k) {
    Advance(*m_lower, lower, true);
    Advance(*m_upper, upper, true);
    out.push_back({lower.edge, lower.piece, upper.edge, upper.piece, nullptr});
  }
  return true;
}

bool GCapSegment::MatchSectionsGeneral(std::vector<GCapMatch>& out) {
  if (m_lower->m_edges.size() != m_upper->m_edges.size()) {
    // A corner direction that meets a corner of the other section cuts nothing.
    for (const GCapEdge& edge : m_upper->m_edges)
      m_lower->SplitPieceOnRay(DirectionOf(edge.curve->StartPoint()));
    // Uses the whole edges again, so the cuts just made in the lower section aren't carried back.
    // A triangle below a square with no corners in line gets 4 cuts and the square 3, which makes
    // 7 pieces each.
    for (const GCapEdge& edge : m_lower->m_edges)
      m_upper->SplitPieceOnRay(DirectionOf(edge.curve->StartPoint()));
  }
  // The walk pairs the pieces one to one; with other counts the sides would leave pieces of
  // one outline unmatched or matched twice, and the body could not close.
  if (m_lower->PieceCount() != m_upper->PieceCount()) return false;
  const CCurve2d* first = m_lower->m_edges[0].pieces[0].piece;
  // The middle of the piece is used because a ray through its end could meet two neighbouring
  // pieces.
  const V2 d = DirectionOf(first->GetPoint((first->StartT() + first->EndT()) / 2));
  double t = 0;
  Cursor lower, upper;
  if (!m_upper->FindPieceOnRay(d, t, upper.edge, upper.piece)) return false;
  out.push_back({0, 0, upper.edge, upper.piece, nullptr});
  // The lower cursor ends the walk and the upper one wraps. With 7 single-piece edges and a first
  // hit on upper edge 5, the upper order is 5, 6, 0, 1, 2, 3, 4, each used once.
  while (Advance(*m_lower, lower, false)) {
    Advance(*m_upper, upper, true);
    out.push_back({lower.edge, lower.piece, upper.edge, upper.piece, nullptr});
  }
  return true;
}

CNurbsSurface* GCapSegment::MakeCapSideSurface(const CCurve2d* lower, const CCurve2d* upper) const {
  CNurbsCurve2d* a = lower->NurbsCurve();
  CNurbsCurve2d* b = upper->NurbsCurve();
  CNurbsCurve2d* ca = nullptr;
  CNurbsCurve2d* cb = nullptr;
  const bool matched = a && b && MatchTwoNurbsCurve(a, b, ca, cb);
  ReleaseObject(a);
  ReleaseObject(b);
  if (!matched) {
    ReleaseObject(ca);
    ReleaseObject(cb);
    return nullptr;
  }
  // After matching, the degree, knots and control point count of ca serve for both rows.
  const int count = ca->CtrlPtCount();
  const double z0 = m_lower->m_elevation, z1 = m_upper->m_elevation;
  std::vector<NurbsCtrlPt3d> rows[2];
  double reach = 0;  // L: the largest distance between paired control points
  for (int j = 0; j < count; ++j) {
    const NurbsCtrlPt2d p = ca->GetCtrlPt(j), q = cb->GetCtrlPt(j);
    rows[0].push_back({p.x + m_position.x, p.y + m_position.y, z0, p.weight});
    rows[1].push_back({q.x + m_position.x, q.y + m_position.y, z1, q.weight});
    const V3 d{q.x - p.x, q.y - p.y, z1 - z0};
    reach = std::max(reach, d.Length());
  }
  CNurbsSurface* surface = nullptr;
  // The height difference counts in reach, so it is zero only when all paired points coincide; the
  // v knots would then collapse.
  if (reach > 0 && std::isfinite(reach)) {
    surface = new CNurbsSurface(ca->Degree(), 1, count, 2);
    const std::vector<double>& knots = ca->Knots();
    for (size_t i = 0; i < knots.size(); ++i) surface->SetKnotU(static_cast<int>(i), knots[i]);
    // Doubled end knots at degree 1 make v run straight from the lower row at 0 to the upper row
    // at reach. Paired points (0, 0) and (3, 0) with a height difference of 4 give a distance of
    // 5.
    const double vKnots[4] = {0, 0, reach, reach};
    for (int i = 0; i < 4; ++i) surface->SetKnotV(i, vKnots[i]);
    for (int j = 0; j < count; ++j) {
      surface->SetCtrlPt(j, 0, rows[0][j]);
      surface->SetCtrlPt(j, 1, rows[1][j]);
    }
    // A degenerate surface is dropped and null returned, which makes BuildSegment fail.
    if (surface->IsDegenerate()) ReleaseAndForget(surface);
  }
  ca->Free();
  cb->Free();
  return surface;
}

}  // namespace ormo
