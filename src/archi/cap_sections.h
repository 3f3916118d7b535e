#pragma once

// The geometry of one pair of consecutive column-cap layers: the section record of a layer
// (its edges cut into pieces), the matching of the lower section's pieces to the upper
// section's, the ruled side surface of each matched pair and the vertical edge joining their
// start points.
//
// Sections are planar polygons in plan coordinates relative to the cap's position; the
// matching casts rays from that origin, so a section must surround it and be met once by
// every ray. Pieces keep the parameters of their edge curve (a piece is the edge curve over a
// sub-range). Cursors walk a section piece by piece: the next piece of the same edge, else
// piece 0 of the next edge; a wrapping cursor returns to edge 0 after the last edge, a
// stopping one ends there.
//
// Ownership: a section owns its edge and piece curves, a segment its two sections, its side
// surfaces and its vertical edges; all are released by the destructors. Matching that cannot
// pair the sections (a ray that meets no piece, pieces that do not pair one to one, a side
// surface that cannot be made) shows as BuildSegment returning false.

#include <cstddef>
#include <vector>

#include "ormo/column_cap.h"
#include "ormo/kernel/vec.h"

namespace ormo {

class CCurve2d;
class CCurve3d;
class CNurbsSurface;
class CPolygon;

// One piece of a section edge.
struct GCapPiece {
  CCurve2d* piece = nullptr;  // owned: the part of the edge curve it covers
  std::vector<int> links;     // indices into the layer's shared sub-curves (inner layers)
};

// One edge of a section.
struct GCapEdge {
  CCurve2d* curve = nullptr;      // owned: a clone of the coedge's curve
  std::vector<GCapPiece> pieces;  // in curve order; one whole-curve piece at first
};

// One layer as seen by one segment.
class GCapSection {
 public:
  explicit GCapSection(const GColumnCapBuilder::GLayer& layer);
  GCapSection(const GCapSection&) = delete;
  GCapSection& operator=(const GCapSection&) = delete;
  ~GCapSection();

  // The first piece of the last edge hit by the ray from the origin along direction (a
  // later edge wins at a corner): its edge, piece and the hit's parameter on the piece.
  bool FindPieceOnRay(const CVec2<double>& direction, double& parameter, size_t& edge,
                      size_t& piece) const;
  // Cuts the piece hit by the ray at the hit; false when nothing is hit or the hit lies at
  // an end of the piece.
  bool SplitPieceOnRay(const CVec2<double>& direction);

  double m_elevation = 0;
  CPolygon* m_section = nullptr;  // the layer's polygon, not owned
  std::vector<GCapEdge> m_edges;  // one per coedge of the first loop, in loop order
  double m_box[4];                // plan box: min x, min y, max x, max y

  size_t PieceCount() const;
};

// One matched pair of pieces.
struct GCapMatch {
  size_t lowerEdge = 0, lowerPiece = 0, upperEdge = 0, upperPiece = 0;
  CNurbsSurface* surface = nullptr;  // owned by the segment
};

// Two consecutive layers.
class GCapSegment {
 public:
  GCapSegment(const CVec2<double>& position, const GColumnCapBuilder::GLayer& lower,
              const GColumnCapBuilder::GLayer& upper);
  GCapSegment(const GCapSegment&) = delete;
  GCapSegment& operator=(const GCapSegment&) = delete;
  ~GCapSegment();

  // Matches the sections, then makes each match's side surface and vertical edge.
  bool BuildSegment();
  // The rectangle matching when both sections are rectangles, the general one otherwise.
  bool MatchSections(std::vector<GCapMatch>& out);
  // Four matches between two rectangles, from the lower edge facing the upper edge 1's way.
  bool MatchRectangles(std::vector<GCapMatch>& out);
  // Splits both sections at each other's corner directions (when their edge counts differ),
  // then walks them in step from the upper piece hit through the middle of lower piece 0.
  bool MatchSectionsGeneral(std::vector<GCapMatch>& out);
  // The ruled surface between two matched pieces: U along the pieces on [0, 1], V from the
  // lower piece (v = 0) to the upper one (v = L, the largest control-point distance).
  CNurbsSurface* MakeCapSideSurface(const CCurve2d* lower, const CCurve2d* upper) const;

  const GCapPiece& LowerPiece(const GCapMatch& m) const;
  const GCapPiece& UpperPiece(const GCapMatch& m) const;

  CVec2<double> m_position;
  GCapSection* m_lower = nullptr;
  GCapSection* m_upper = nullptr;
  std::vector<GCapMatch> m_matches;        // in walking order
  std::vector<CCurve3d*> m_verticalEdges;  // one per match, lower start to upper start
};

}  // namespace ormo
