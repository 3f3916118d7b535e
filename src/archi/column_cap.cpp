// GColumnCapBuilder::CreateBody and its loft builder GCapLoftBuilder: a column cap lofted
// through its layer sections face by face, optionally cut to the prisms over clip polygons.
#include <cmath>
#include <limits>

#include "archi/cap_loft.h"
#include "ormo/column_cap.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A section the loft can use: a first loop with at least one curve.
bool HasOutline(const CPolygon* section) {
  // CreateBody tests this before the two checks below, which use the section and its first loop
  // without testing for null.
  if (!section || section->LoopCount() < 1) return false;
  const CLoop* loop = section->GetLoop(0);
  return loop && loop->CoedgeCount() > 0;
}

// The section's first loop surrounds the position (the origin of the section's coordinates):
// otherwise some rays from the position miss the outline, and those that meet it meet it
// twice.
bool SurroundsPosition(const CPolygon* section) {
  // Just the first loop is judged, so holes in the section play no part. A position lying on the
  // outline does not count as inside, and the layer is refused.
  CPolygon outline;
  outline.AddLoop(section->GetLoop(0), false);
  return CPositionJudge().GetPointPolygonPosition({0, 0}, &outline) == kPtInside;
}

// A layer within the modeling range: its elevation, and its section's box.
bool LayerInRange(const GColumnCapBuilder::GLayer& layer) {
  return IsModelCoordinate(layer.elevation) && IsModelBox(layer.section->Box());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The loft builder

GCapLoftBuilder::GCapLoftBuilder(GColumnCapBuilder::GLayer* layers, int n, const V2& position)
    : m_position(position), m_layers(layers), m_count(n) {
  // This can write to the caller's layer array, so elevations read after construction may differ
  // from those passed in.
  SeparateEqualLayers();
  m_segments.assign(static_cast<size_t>(std::max(n - 1, 0)), nullptr);
  // One list for each inner layer: m_shared[j - 1] belongs to layer j. The first and last layers
  // need none, because one segment alone uses them.
  m_shared.resize(static_cast<size_t>(std::max(n - 2, 0)));
  const double inf = std::numeric_limits<double>::infinity();
  // The box starts inverted, so the first section that isn't empty replaces all four bounds.
  double box[4] = {inf, inf, -inf, -inf};
  for (int i = 0; i < n; ++i) {
    if (!m_layers[i].section) continue;
    const CBox2<double> b = m_layers[i].section->Box();
    if (b.IsEmpty()) continue;
    box[0] = std::min(box[0], b.min.x);
    box[1] = std::min(box[1], b.min.y);
    box[2] = std::max(box[2], b.max.x);
    box[3] = std::max(box[3], b.max.y);
  }
  // One plane serves every layer. Its ranges cover the union of the section boxes and its
  // directions are the world X and Y, so a section's plan coordinates are also the plane's
  // parameters. The elevation 0 is a placeholder until MovePlaneTo sets it.
  m_plane = new CPlane(V3{position.x, position.y, 0}, V3{1, 0, 0}, V3{0, 1, 0}, {box[0], box[2]},
                       {box[1], box[3]});
}

GCapLoftBuilder::~GCapLoftBuilder() {
  for (GCapSegment* segment : m_segments) delete segment;
  for (std::vector<CCurve2d*>& shared : m_shared) ReleaseAll(shared);
  ReleaseObject(m_plane);
}

// Two neighbouring layers at one elevation with equal areas would leave a side wall without
// height, so the second is raised by ten tolerances. Layers at one elevation whose areas differ
// stay as they are: the surface between them is a flat ring that still has width.
void GCapLoftBuilder::SeparateEqualLayers() {
  for (int i = 0; i + 1 < m_count; ++i) {
    GColumnCapBuilder::GLayer& a = m_layers[i];
    GColumnCapBuilder::GLayer& b = m_layers[i + 1];
    if (!a.section || !b.section) continue;
    if (DoubleIsEqual(b.elevation, a.elevation, g_DistEpsilon) &&
        DoubleIsEqual(a.section->Area(), b.section->Area(), g_DistEpsilon))
      b.elevation += 10 * g_DistEpsilon;
  }
}

// The order of steps is fixed. All segments must exist before shared layers are refined, since
// refining compares the segments on both sides of a layer. Numbering needs the refined counts.
// Edges go in before the side faces, which look them up by number to set their sides, and the
// faces must be added as bottom, sides, top to get the indices that ComputeNumbering foretold.
CBrepBody* GCapLoftBuilder::BuildCap() {
  m_body = new CBrepBody;
  for (int i = 0; i + 1 < m_count; ++i) {
    m_segments[i] = new GCapSegment(m_position, m_layers[i], m_layers[i + 1]);
    // The segments made so far stay in m_segments, where the destructor releases them.
    if (!m_segments[i]->BuildSegment()) {
      ReleaseAndForget(m_body);
      return nullptr;
    }
  }
  RefineSharedEdges();
  ComputeNumbering();
  AddCapEdges();
  AddCapBottomFace();
  AddCapSideFaces();
  AddCapTopFace();
  m_body->CalDisEpsilon();
  // Ownership passes to the caller, so the member is cleared.
  CBrepBody* body = m_body;
  m_body = nullptr;
  return body;
}

// An inner layer exists twice, as the upper section of the segment below and the lower section of
// the one above, and each copy was cut to suit its own segment. Merging both sets of cuts gives
// sub-curves that side faces above and below can share as edges. With two layers there is nothing
// to merge.
void GCapLoftBuilder::RefineSharedEdges() {
  for (int j = 1; j + 1 < m_count; ++j) {
    GCapSection* a = m_segments[j - 1]->m_upper;
    GCapSection* b = m_segments[j]->m_lower;
    const size_t edges = std::min(a->m_edges.size(), b->m_edges.size());
    for (size_t e = 0; e < edges; ++e)
      MergeEdgePieces(a->m_edges[e], b->m_edges[e], m_shared[j - 1]);
  }
}

// Walks both piece lists of one edge and cuts at each end point found in either. For an edge on
// [0, 1], with a cut at 0.4 and b at 0.6, the sub-curves are 0: [0, 0.4], 1: [0.4, 0.6] and 2:
// [0.6, 1]. The pieces of a then link to {0} and {1, 2}, those of b to {0, 1} and {2}.
void GCapLoftBuilder::MergeEdgePieces(GCapEdge& a, GCapEdge& b, std::vector<CCurve2d*>& shared) {
  CCurve2d* current = a.curve->Clone();
  size_t i = 0, k = 0;
  // Both piece lists end at the edge's end, so the walk ends on both at once; it stops when
  // either runs out all the same.
  while (i < a.pieces.size() && k < b.pieces.size() && current) {
    // The list is shared by all edges of the layer, so the index carries on from the edges merged
    // before.
    const int index = static_cast<int>(shared.size());
    const double ea = a.pieces[i].piece->EndT();
    const double eb = b.pieces[k].piece->EndT();
    const double m = std::min(ea, eb);
    // At the end of the edge nothing is left to cut off, and the null rest ends the loop.
    CCurve2d* rest = a.curve->EndT() > m ? current->Subdivide(m) : nullptr;
    shared.push_back(current);
    current = rest;
    a.pieces[i].links.push_back(index);
    b.pieces[k].links.push_back(index);
    // Cuts that agree within the tolerance count as one. Otherwise a sliver of an edge would
    // appear between them.
    if (DoubleIsEqual(ea, eb, g_DistEpsilon)) {
      ++i;
      ++k;
    } else if (eb < ea) {
      ++k;
    } else {
      ++i;
    }
  }
  ReleaseObject(current);
}

// Works out the index each face and edge will get from the order of adding. With three layers, 4
// matches in each segment and 5 shared curves, the bottom face is 0, the sides are 1 to 4 and 5 to
// 8, and the top is 9. Horizontal edges start at 0, 4 and 9 for the three layers, and vertical
// edges at 13 and 17, making 21 edges. A change to the order in which faces or edges are added
// must be matched here.
void GCapLoftBuilder::ComputeNumbering() {
  const int n = m_count;
  auto matches = [this](int s) { return static_cast<int>(m_segments[s]->m_matches.size()); };
  m_faceOffsets.assign(n + 1, 0);
  m_faceOffsets[0] = 1;
  for (int i = 0; i + 1 < n; ++i) m_faceOffsets[i + 1] = m_faceOffsets[i] + matches(i);
  m_faceOffsets[n] = m_faceOffsets[n - 1] + 1;
  m_horizontalOffsets.assign(n + 1, 0);
  m_horizontalOffsets[1] = matches(0);
  for (int k = 1; k + 1 < n; ++k)
    m_horizontalOffsets[k + 1] = m_horizontalOffsets[k] + static_cast<int>(m_shared[k - 1].size());
  m_horizontalOffsets[n] = m_horizontalOffsets[n - 1] + matches(n - 2);
  m_verticalOffsets.assign(n, 0);
  m_verticalOffsets[0] = m_horizontalOffsets[n];
  for (int i = 0; i + 1 < n; ++i) m_verticalOffsets[i + 1] = m_verticalOffsets[i] + matches(i);
}

// The plane is shared state: whoever places a curve or clones the plane must first move it to the
// right layer.
void GCapLoftBuilder::MovePlaneTo(double elevation) {
  m_plane->SetPos(V3{m_position.x, m_position.y, elevation});
}

// Edges are added layer by layer, then the vertical ones, which is the order m_horizontalOffsets
// and m_verticalOffsets assume.
void GCapLoftBuilder::AddCapEdges() {
  const int n = m_count;
  auto place = [this](const CCurve2d* curve) {
    return new CPlaneCurve3d(m_plane->Pos(), m_plane->DirU(), m_plane->DirV(), curve);
  };
  // The first layer: side 0 the bottom face at coedge j, side 1 side face j + 1 at coedge 0.
  const GCapSegment* first = m_segments.front();
  MovePlaneTo(m_layers[0].elevation);
  for (size_t j = 0; j < first->m_matches.size(); ++j) {
    const int match = static_cast<int>(j);
    // Both sides can be named now, although neither face exists yet: each first-layer piece bounds
    // exactly one side face, and its place in both loops is known.
    m_body->AddEdge(place(first->LowerPiece(first->m_matches[j]).piece), 0, 0, match,
                    m_faceOffsets[0] + match, 0, 0, false);
  }
  // Inner layers and the last layer: sides set by the side faces.
  for (int j = 1; j + 1 < n; ++j) {
    // An inner piece may consist of several sub-curves, so their places in the side loops are
    // known only once those loops are built.
    MovePlaneTo(m_layers[j].elevation);
    for (const CCurve2d* curve : m_shared[j - 1]) m_body->AddEdge(place(curve), false);
  }
  const GCapSegment* last = m_segments.back();
  MovePlaneTo(m_layers[n - 1].elevation);
  for (const GCapMatch& match : last->m_matches)
    m_body->AddEdge(place(last->UpperPiece(match).piece), false);
  // Clones are added because the segments keep and release their own vertical edges.
  for (const GCapSegment* segment : m_segments)
    for (const CCurve3d* edge : segment->m_verticalEdges) m_body->AddEdge(edge->Clone(), false);
}

// Coedge j uses edge j, since the first layer's edges are numbered from 0. The face is added with
// false where the top has true, as the plane's normal, X cross Y, points up for both.
void GCapLoftBuilder::AddCapBottomFace() {
  MovePlaneTo(m_layers[0].elevation);
  CFace* face = m_body->GetFace(m_body->AddFace(m_plane->Clone(), false, false));
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  const GCapSegment* first = m_segments.front();
  for (size_t j = 0; j < first->m_matches.size(); ++j)
    loop->AddCurve(first->LowerPiece(first->m_matches[j]).piece->Clone(), static_cast<int>(j), true,
                   false);
}

// Coedge j must be match j: AddSideUpperBoundary has already recorded that position as side 1 of
// the top edges.
void GCapLoftBuilder::AddCapTopFace() {
  const int n = m_count;
  MovePlaneTo(m_layers[n - 1].elevation);
  CFace* face = m_body->GetFace(m_body->AddFace(m_plane->Clone(), true, false));
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  const GCapSegment* last = m_segments.back();
  for (size_t j = 0; j < last->m_matches.size(); ++j)
    loop->AddCurve(last->UpperPiece(last->m_matches[j]).piece->Clone(),
                   m_horizontalOffsets[n - 1] + static_cast<int>(j), true, false);
}

// Each loop runs round the surface's parameter rectangle: along the lower edges, up the end
// vertical, back along the upper edges and down the start vertical. The four calls must stay in
// this order for the loop to close.
void GCapLoftBuilder::AddCapSideFaces() {
  for (size_t s = 0; s < m_segments.size(); ++s) {
    const GCapSegment* segment = m_segments[s];
    for (size_t j = 0; j < segment->m_matches.size(); ++j) {
      const int si = static_cast<int>(s), ji = static_cast<int>(j);
      CFace* face =
          m_body->GetFace(m_body->AddFace(segment->m_matches[j].surface->Clone(), true, false));
      CLoopEx* loop = face->GetLoopEx(face->AddLoop());
      std::vector<int> lower, upper;
      GetLowerEdgeNumbers(si, ji, lower);
      GetUpperEdgeNumbers(si, ji, upper);
      const int m = static_cast<int>(segment->m_matches.size());
      const int B = m_verticalOffsets[s];
      AddSideLowerBoundary(si, ji, loop, lower);
      // A match ends where the next one starts, so it borrows that match's vertical edge, and the
      // last match wraps to the first. With B = 13 and 4 matches, match 0 lies between edges 13
      // and 14, match 3 between 16 and 13.
      AddSideEndVertical(si, ji, loop, ji + 1 == m ? B : B + ji + 1);
      AddSideUpperBoundary(si, ji, loop, upper);
      AddSideStartVertical(si, ji, loop, B + ji);
    }
  }
}

// The lower layer of a segment has the segment's own number. The first layer was never refined, so
// a match there is its edge number. Elsewhere the links are offset: links {1, 2} on a layer
// starting at 4 give edges 5 and 6, in order along the piece.
void GCapLoftBuilder::GetLowerEdgeNumbers(int segment, int match, std::vector<int>& edges) const {
  edges.clear();
  if (segment == 0) {
    edges.push_back(match);
    return;
  }
  const GCapSegment* s = m_segments[segment];
  for (int link : s->LowerPiece(s->m_matches[match]).links)
    edges.push_back(m_horizontalOffsets[segment] + link);
}

// The upper layer is segment + 1, and the last segment reads its edges straight from the match
// number, as the last layer has no links.
void GCapLoftBuilder::GetUpperEdgeNumbers(int segment, int match, std::vector<int>& edges) const {
  edges.clear();
  if (segment + 2 == m_count) {
    edges.push_back(m_horizontalOffsets[m_count - 1] + match);
    return;
  }
  const GCapSegment* s = m_segments[segment];
  for (int link : s->UpperPiece(s->m_matches[match]).links)
    edges.push_back(m_horizontalOffsets[segment + 1] + link);
}

namespace {

// The surface's parameters (u only) of an edge curve's start and end.
void EndParameters(const CSurface* surface, const CCurve3d* curve, double& u0, double& u1) {
  // The v found is dropped, because the callers place their lines exactly on the surface's first
  // or last v.
  double v = 0;
  u0 = surface->StartU();
  u1 = surface->EndU();
  surface->GetNearestUV(curve->StartPoint(), u0, v, g_DistEpsilon);
  surface->GetNearestUV(curve->EndPoint(), u1, v, g_DistEpsilon);
}

}  // namespace

void GCapLoftBuilder::AddSideLowerBoundary(int segment, int, CLoopEx* loop,
                                           const std::vector<int>& edges) {
  CFace* face = loop->Face();
  const CSurface* surface = face->Surface();
  const double U0 = surface->StartU(), U1 = surface->EndU(), V0 = surface->StartV();
  if (segment == 0) {
    // The bottom edge, whose sides were given when it was added.
    loop->AddCurve(new CLine2d(V2{U0, V0}, V2{U1, V0}), edges.front(), true, false);
    return;
  }
  double u = U0;
  for (size_t k = 0; k < edges.size(); ++k) {
    CEdge* edge = m_body->GetEdge(edges[k]);
    double u0, u1;
    EndParameters(surface, edge->Curve(), u0, u1);
    // The outer ends are pinned to U0 and U1 when there are several edges, so projection error
    // doesn't open the corners. With joints found at 0.3 and 0.7 on [0, 1], the steps are 0.3, 0.4
    // and 0.3. Each line starts where the previous one stopped, which leaves no gaps.
    const double du = k == 0 ? u1 - U0 : k + 1 == edges.size() ? U1 - u0 : u1 - u0;
    const int position =
        loop->AddCurve(new CLine2d(V2{u, V0}, V2{u + du, V0}), edges[k], true, false);
    // For an inner edge, side 1 is the face above it. Side 0 is set by the segment below, in
    // AddSideUpperBoundary.
    edge->SetSide(1, face->GetIndex(), 0, position);
    u += du;
  }
}

void GCapLoftBuilder::AddSideUpperBoundary(int segment, int match, CLoopEx* loop,
                                           const std::vector<int>& edges) {
  CFace* face = loop->Face();
  const CSurface* surface = face->Surface();
  const double U0 = surface->StartU(), U1 = surface->EndU(), V1 = surface->EndV();
  if (segment + 2 == m_count) {
    // The upper boundary is walked against the direction of its edge, hence the line from U1 to U0
    // and the first false.
    const int position =
        loop->AddCurve(new CLine2d(V2{U1, V1}, V2{U0, V1}), edges.front(), false, false);
    CEdge* edge = m_body->GetEdge(edges.front());
    edge->SetSide(0, face->GetIndex(), 0, position);
    // The top face has not been added yet, so its index comes from the numbering.
    edge->SetSide(1, m_faceOffsets[m_count - 1], 0, match);
    return;
  }
  double u = U1;
  // The edges are taken last to first because the loop runs backwards here. The test comes before
  // the decrement, so the unsigned counter stops after 0 without wrapping.
  for (size_t k = edges.size(); k-- > 0;) {
    CEdge* edge = m_body->GetEdge(edges[k]);
    double u0, u1;
    EndParameters(surface, edge->Curve(), u0, u1);
    // The same steps as on the lower boundary, mirrored: with joints at 0.3 and 0.7, u goes 1,
    // 0.7, 0.3, 0.
    const double du = k + 1 == edges.size() ? U1 - u0 : k == 0 ? u1 - U0 : u1 - u0;
    const int position =
        loop->AddCurve(new CLine2d(V2{u, V1}, V2{u - du, V1}), edges[k], false, false);
    edge->SetSide(0, face->GetIndex(), 0, position);
    u -= du;
  }
}

void GCapLoftBuilder::AddSideStartVertical(int, int, CLoopEx* loop, int edge) {
  const CSurface* surface = loop->Face()->Surface();
  const double U0 = surface->StartU(), V0 = surface->StartV(), V1 = surface->EndV();
  const int position = loop->AddCurve(new CLine2d(V2{U0, V1}, V2{U0, V0}), edge, false, false);
  // Side 1 of a vertical edge is the face that starts at it. Side 0 is the face that ends there,
  // set by AddSideEndVertical.
  m_body->GetEdge(edge)->SetSide(1, loop->Face()->GetIndex(), 0, position);
}

void GCapLoftBuilder::AddSideEndVertical(int, int, CLoopEx* loop, int edge) {
  const CSurface* surface = loop->Face()->Surface();
  const double U1 = surface->EndU(), V0 = surface->StartV(), V1 = surface->EndV();
  const int position = loop->AddCurve(new CLine2d(V2{U1, V0}, V2{U1, V1}), edge, true, false);
  m_body->GetEdge(edge)->SetSide(0, loop->Face()->GetIndex(), 0, position);
}

// ---------------------------------------------------------------------------------------------
// The cap

CBody* GColumnCapBuilder::CreateBody(GLayer* layers, int n, const V2& position,
                                     CPolygon** clipPolygons, int clipCount) {
  if (!layers || n < 2 || clipCount < 0) return nullptr;
  if (!IsModelPoint(position)) return nullptr;
  for (int i = 0; i < n; ++i)
    if (!HasOutline(layers[i].section) || !LayerInRange(layers[i]) ||
        !SurroundsPosition(layers[i].section))
      return nullptr;
  if (!IsModelLength(layers[n - 1].elevation - layers[0].elevation)) return nullptr;
  for (int k = 0; k < clipCount && clipPolygons; ++k)
    if (!clipPolygons[k] || !IsModelBox(clipPolygons[k]->Box())) return nullptr;

  GCapLoftBuilder builder(layers, n, position);
  CBrepBody* body = builder.BuildCap();
  if (!body) return nullptr;
  // Read after the builder has run, so that an elevation it raised is included. H keeps its sign
  // and is negative for layers given top down.
  const double z0 = layers[0].elevation, z1 = layers[n - 1].elevation, H = z1 - z0;
  // Layers given top down: the sides and caps face inwards until turned over.
  if (H < 0)
    for (int f = 0; f < body->FaceCount(); ++f) body->GetFace(f)->Reverse();

  if (clipCount == 0) {
    if (body->IsValid(0x101F)) return body;
    body->Free();
    return nullptr;
  }
  // Clipping asked for without the outlines to clip to.
  if (!clipPolygons) {
    body->Free();
    return nullptr;
  }

  // The union of the vertical prisms over the clip outlines, half the cap's height longer
  // than the cap at each end (downwards when the layers run top down).
  const double low = z0 - H / 2, high = z1 + H / 2;
  // The frame stands at the world origin, not at position, so clip polygons are in world plan
  // coordinates while sections are relative to the cap. For a cap from 3 to 2.5, H is -0.5, low is
  // 3.25 and high is 2.25, so the extrusion length is -1 and the prisms run downwards past both
  // ends.
  CCoord3<double> frame;
  CCoord3FromOriginXY(frame, V3{0, 0, low}, V3{1, 0, 0}, V3{0, 1, 0});
  GBodyBuilder prisms(false, true);
  CBooleanOperate boolean(true, true, true, true);
  CBrepBody* prismUnion =
      prisms.ExtrudeBody(frame, clipPolygons[0], V3{0, 0, 1}, high - low, nullptr);
  // Each round replaces the union with a new body and releases both operands.
  for (int k = 1; k < clipCount; ++k) {
    CBrepBody* prism = prisms.ExtrudeBody(frame, clipPolygons[k], V3{0, 0, 1}, high - low, nullptr);
    CBrepBody* next = boolean.Unite(prismUnion, prism, 0);
    ReleaseObject(prism);
    ReleaseObject(prismUnion);
    prismUnion = next;
  }
  // Stays null when the prisms or the cap are missing or not valid, and the caller then gets null.
  CBrepBody* result = nullptr;
  if (prismUnion && prismUnion->IsValid(0x101F) && body->IsValid(0x101F))
    result = boolean.Intersect(prismUnion, body, 0);
  ReleaseObject(prismUnion);
  body->Free();
  // A clip outside the cap leaves nothing of it.
  if (result && (result->IsEmpty() || !result->IsValid(0x101F))) ReleaseAndForget(result);
  return result;
}

}  // namespace ormo
