#pragma once

// GCapLoftBuilder: the face-by-face assembly of a column cap lofted through its layers.
//
// Layer i and i + 1 form segment i (see cap_sections.h). Every edge and face is numbered in
// advance, so that each edge can name the two faces and coedge positions that use it:
//  - faces: 0 the first layer's face, then the side faces segment by segment in match order,
//    the last layer's face last. C[i] is the first side face of segment i, C[n - 1] the last
//    layer's face and C[n] the face count;
//  - horizontal edges, layer by layer: layer 0 one per match of segment 0 (its lower piece),
//    inner layer j one per shared sub-curve (the common refinement of its pieces in the two
//    segments that meet there), layer n - 1 one per match of the last segment (its upper
//    piece). A[k] is layer k's first edge and A[n] the number of horizontal edges;
//  - vertical edges, segment by segment, one per match: B[i] is segment i's first.
// A horizontal edge has the face below it on side 0 and the face above on side 1; vertical
// edge j of a segment has side face j - 1 (wrapping) on side 0 and side face j on side 1.
//
// Ownership: the builder owns its segments, the shared sub-curves and the aided plane (the
// horizontal plane through the position spanning every section's plan box, moved to each
// layer's elevation in turn); the body it builds is the caller's. The layers are the caller's
// array, which SeparateEqualLayers may change.

#include <vector>

#include "archi/cap_sections.h"
#include "ormo/column_cap.h"

namespace ormo {

class CBrepBody;
class CCurve2d;
class CLoopEx;
class CPlane;

class GCapLoftBuilder {
 public:
  GCapLoftBuilder(GColumnCapBuilder::GLayer* layers, int n, const CVec2<double>& position);
  GCapLoftBuilder(const GCapLoftBuilder&) = delete;
  GCapLoftBuilder& operator=(const GCapLoftBuilder&) = delete;
  ~GCapLoftBuilder();

  // The assembled cap, owned by the caller; null when a segment cannot be matched or a face
  // cannot be made.
  CBrepBody* BuildCap();

  // Raises a layer by 10 g_DistEpsilon (in the caller's array) when its elevation and its
  // section's area equal the layer before it.
  void SeparateEqualLayers();
  // The common refinement of each inner layer's pieces in its two segments.
  void RefineSharedEdges();
  // The common refinement of the piece lists of one edge in its two copies: appends the
  // sub-curves to shared and links every piece to the sub-curves it covers.
  void MergeEdgePieces(GCapEdge& a, GCapEdge& b, std::vector<CCurve2d*>& shared);
  void ComputeNumbering();

  const std::vector<GCapSegment*>& Segments() const { return m_segments; }
  const std::vector<std::vector<CCurve2d*>>& SharedCurves() const { return m_shared; }
  const std::vector<int>& FaceOffsets() const { return m_faceOffsets; }
  const std::vector<int>& HorizontalEdgeOffsets() const { return m_horizontalOffsets; }
  const std::vector<int>& VerticalEdgeOffsets() const { return m_verticalOffsets; }

 private:
  void AddCapEdges();
  void AddCapBottomFace();
  void AddCapSideFaces();
  void AddCapTopFace();
  // The edge numbers of the match's lower (upper) boundary, in curve order.
  void GetLowerEdgeNumbers(int segment, int match, std::vector<int>& edges) const;
  void GetUpperEdgeNumbers(int segment, int match, std::vector<int>& edges) const;
  void AddSideLowerBoundary(int segment, int match, CLoopEx* loop, const std::vector<int>& edges);
  void AddSideUpperBoundary(int segment, int match, CLoopEx* loop, const std::vector<int>& edges);
  void AddSideStartVertical(int segment, int match, CLoopEx* loop, int edge);
  void AddSideEndVertical(int segment, int match, CLoopEx* loop, int edge);
  // The aided plane moved to the layer's elevation.
  void MovePlaneTo(double elevation);

  CBrepBody* m_body = nullptr;
  CVec2<double> m_position;
  GColumnCapBuilder::GLayer* m_layers = nullptr;
  int m_count = 0;
  std::vector<GCapSegment*> m_segments;          // n - 1
  std::vector<std::vector<CCurve2d*>> m_shared;  // n - 2, for layers 1 ... n - 2
  CPlane* m_plane = nullptr;
  std::vector<int> m_horizontalOffsets;  // A, n + 1 entries
  std::vector<int> m_verticalOffsets;    // B, n entries
  std::vector<int> m_faceOffsets;        // C, n + 1 entries
};

}  // namespace ormo
