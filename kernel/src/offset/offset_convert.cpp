// Conversions between kernel objects and the wavefront's value types.

#include "offset/offset_convert.h"

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace wavefront {

// Reads kernel curves into plain Piece values and builds new kernel objects from such values.
// ToPiece handles one curve; both ToPieces overloads call it per coedge and stop at the first
// failure, and ToPolygon goes the other way through ToCurve. A polygon that fails midway leaves
// its earlier loops in the output, so the output counts only when the result is true. What
// ToCurve, ToPolygon and ToMap return is newly allocated and belongs to the caller.
bool ToPiece(const CCurve2d* curve, Piece& piece) {
  if (!curve || curve->IsDegenerate()) return false;
  piece = Piece();
  piece.a = curve->StartPoint();
  piece.b = curve->EndPoint();
  if (curve->Type() == kCurve2dLine) {
    piece.dir = static_cast<const CLine2d*>(curve)->Dir();
    return true;
  }
  if (curve->Type() != kCurve2dArc) return false;
  const CArc2d* arc = static_cast<const CArc2d*>(curve);
  piece.arc = true;
  piece.c = arc->CenterPt();
  piece.r = arc->Radius();
  piece.s = arc->ClockSign() >= 0 ? 1 : -1;
  // Brings the start angle within half a turn of zero, so 3π/2 becomes -π/2.
  piece.a0 = std::remainder(arc->StartAngle(), kTwoPi);
  // The sweep is a magnitude; the sense of travel is held in s alone.
  piece.sweep = std::fabs(arc->RotateAngle());
  piece.full = arc->IsClosed();
  if (piece.full) piece.sweep = kTwoPi;
  // A NaN radius or sweep fails these comparisons too.
  return piece.r > 0 && piece.sweep > 0;
}

bool ToPieces(const CPolygon* polygon, std::vector<PieceLoop>& loops) {
  loops.clear();
  if (!polygon) return false;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const CLoop* loop = polygon->GetLoop(l);
    if (!loop || loop->CoedgeCount() == 0) return false;
    PieceLoop pieces;
    for (int i = 0; i < loop->CoedgeCount(); ++i) {
      Piece p;
      if (!ToPiece(loop->GetCurve(i), p)) return false;
      // A full circle is one only alone in its loop.
      if (p.full && loop->CoedgeCount() > 1) return false;
      pieces.push_back(p);
    }
    loops.push_back(pieces);
  }
  return true;
}

bool ToPieces(const CCoedgeList* list, std::vector<PieceLoop>& loops) {
  loops.clear();
  if (!list || list->CoedgeCount() == 0) return false;
  PieceLoop pieces;
  for (int i = 0; i < list->CoedgeCount(); ++i) {
    Piece p;
    if (!ToPiece(list->GetCurve(i), p)) return false;
    // In an open chain a closed arc is a piece like another.
    p.full = false;
    // Only the flag was cleared: the sweep of kTwoPi set by ToPiece stays, so the piece still goes
    // all the way round.
    pieces.push_back(p);
  }
  loops.push_back(pieces);
  return true;
}

CCurve2d* ToCurve(const Piece& piece) {
  if (!piece.arc) {
    Vec2 d = piece.b - piece.a;
    double len = d.Length();
    if (len > 0 && std::isfinite(len)) return new CLine2d(piece.a, piece.b);
    // Ends that coincide give no direction, so a collapsed line keeps the piece's own over an
    // empty interval.
    return new CLine2d(piece.a, piece.dir, CInterval<double>(0, 0));
  }
  if (!(piece.r > 0) || !std::isfinite(piece.r)) return nullptr;
  // Arc length from the angle 0 in the arc's sense, as the arc's own parameterisation has it.
  double t0 = piece.s * piece.a0 * piece.r;
  double sweep = piece.full ? kTwoPi : piece.sweep;
  // The interval runs upwards for either sense: r = 2, s = -1, a0 = π/2 and sweep = π give t0 = -π
  // and an end of π.
  return new CArc2d(piece.c, piece.r, CInterval<double>(t0, t0 + sweep * piece.r), piece.s);
}

CPolygon* ToPolygon(const std::vector<PieceLoop>& loops) {
  CPolygon* polygon = new CPolygon();
  for (const PieceLoop& loop : loops) {
    int li = polygon->AddLoop();
    for (const Piece& p : loop) {
      CCurve2d* c = ToCurve(p);
      if (!c) {
        polygon->Free();
        return nullptr;
      }
      polygon->AddCurve(c, li, false);
    }
  }
  return polygon;
}

COffsetCoedgeMap* ToMap(const MapData& data) {
  std::vector<int> ni, no;
  for (const auto& l : data.init) ni.push_back(static_cast<int>(l.size()));
  for (const auto& l : data.offset) no.push_back(static_cast<int>(l.size()));
  COffsetCoedgeMap* map = new COffsetCoedgeMap();
  // Sizing comes first, because the setters below refuse an index outside the tables and their
  // results are not checked here.
  map->Resize(ni, no);
  for (size_t l = 0; l < data.init.size(); ++l) {
    for (size_t c = 0; c < data.init[l].size(); ++c) {
      map->SetCOffsetCoedge(static_cast<int>(l), static_cast<int>(c), data.init[l][c]);
    }
  }
  for (size_t l = 0; l < data.offset.size(); ++l) {
    for (size_t c = 0; c < data.offset[l].size(); ++c) {
      map->SetInitCoedge(static_cast<int>(l), static_cast<int>(c), data.offset[l][c]);
    }
  }
  return map;
}

}  // namespace wavefront
}  // namespace ormo
