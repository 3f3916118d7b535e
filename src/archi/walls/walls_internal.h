#pragma once

// Helpers shared by the wall sources.
//
// Two kinds of offset. The creating methods take a wall's left offset and thickness as the
// caller measures them: perpendicular to the leaning faces (leftOffset, thickness). The bodies
// are built from horizontal ones, measured in the plan at one height across the wall's curve
// (HorizontalOffsets), each the perpendicular one divided by cos(lean). WallHorizontalOffsets
// is the one place where the first become the second; every builder below the entry points,
// and the layout of wall_layout.h, works on horizontal offsets only.

#include <cmath>
#include <cstddef>

#include "ormo/archi_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

class CFace;
class CPlane;

// A wall's side offsets in the plan (mm): horizontal, across the wall's curve.
struct HorizontalOffsets {
  double left;   // the left face's offset from the curve, positive to the left of its direction
  double right;  // the right face's offset: left - width
  double width;  // the distance between the two faces, positive
};

// The horizontal offsets of a wall whose faces lean by lean (radians from the vertical), from
// the caller's leftOffset and thickness measured perpendicular to the faces.
inline HorizontalOffsets WallHorizontalOffsets(double leftOffset, double thickness, double lean) {
  const double k = 1.0 / std::cos(lean);
  const double left = k * leftOffset;
  const double width = k * thickness;
  return {left, left - width, width};
}

// Fills the error record of rejected input (code 2 with a sub-code, or with a message) and gives
// the null result.
inline std::nullptr_t RejectInput(ErrorCode& error, int subCode) {
  error.code = 2;
  error.subCode = subCode;
  return nullptr;
}
inline std::nullptr_t RejectInput(ErrorCode& error, const char* message) {
  error.code = 2;
  error.message = message;
  return nullptr;
}

// The assembled body's tolerance computed (and, with repair, its indices and edge ends made
// consistent by FixBREP), then its validity checked with the mask 0x101F: the body, taken out of
// the variable that a release guard watches; null, the body left to that guard, when invalid.
inline CBrepBody* CheckedWallBody(CBrepBody*& body, bool repair = false) {
  body->CalDisEpsilon();
  if (repair) body->FixBREP();
  if (!body->IsValid(0x101F)) return nullptr;
  CBrepBody* result = body;
  body = nullptr;
  return result;
}

// The cone-apex test of a leaning arc wall: false when the wall leans toward the arcs' centre
// (signedLean > 1e-12, the lean times the arcs' clock sign) so far that the inner side's apex,
// at tan(pi/2 - signedLean) * innerRadius above its base, lies within the wall's height span.
bool CanBuildArcWallSlopeTest(double innerRadius, double signedLean, double startBottom,
                              double startTop, double endBottom, double endTop);

// The checks every wall shares before it is built, each a reason for a null result: a null
// curve, values outside the modeling range (the curve, the offset, the thickness, which must be
// a positive size, the heights, and the horizontal offsets and lean shift they give), no height
// at either end, a bottom above its top, a curve of (approximately) zero length, a lean outside
// (-pi/2, pi/2). leftOffset and thickness are the caller's, perpendicular to the faces. The
// only check of the thickness: the builders behind it take a positive horizontal width.
bool WallValuesAccepted(const CCurve2d* curve, double leftOffset, double thickness, double lean,
                        double startBottom, double startTop, double endBottom, double endTop);

// The face-role tag of a face of a wall along an arc, from its surface and outward normal: a
// cylinder or cone is a side (left when its normal points to the left of the wall's direction
// there), any other face is a bottom or top when its normal is more vertical than along the
// wall, else a start or end face. centre and clockSign are those of the wall's arcs.
int ArcWallFaceRole(const CFace* face, const CVec2<double>& centre, int clockSign);

// The plane cutting a wall's bottom (bottom true) or top: through point, its normal the given
// one oriented down (bottom) or up (top) with its component along the wall's unit direction
// removed. Null when nothing of the normal is left (a normal along the wall, a zero normal or
// a zero direction): that side is not cut. New plane, owned by the caller.
CPlane* CreateCuttingPlane(const CVec3<double>& along, const CVec3<double>& point,
                           CVec3<double> normal, bool bottom);

}  // namespace ormo
