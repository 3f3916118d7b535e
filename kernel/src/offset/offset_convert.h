#pragma once

// Conversions between the kernel's curves, polygons and maps and the wavefront's value types.

#include <vector>

#include "offset/offset_steps.h"
#include "offset/wavefront.h"

namespace ormo {

class CCurve2d;
class CCoedgeList;
class CPolygon;
class COffsetCoedgeMap;

namespace wavefront {

// A line or arc as a piece; false for any other curve (or a degenerate one).
bool ToPiece(const CCurve2d* curve, Piece& piece);
// The loops of a polygon (or the one chain of a list); false when a curve is not a line or arc.
bool ToPieces(const CPolygon* polygon, std::vector<PieceLoop>& loops);
bool ToPieces(const CCoedgeList* list, std::vector<PieceLoop>& loops);
// A new line or arc; null when it cannot be made.
CCurve2d* ToCurve(const Piece& piece);
// A new polygon of the loops; null when a curve cannot be made.
CPolygon* ToPolygon(const std::vector<PieceLoop>& loops);
// A new map holding the records.
COffsetCoedgeMap* ToMap(const MapData& data);

}  // namespace wavefront
}  // namespace ormo
