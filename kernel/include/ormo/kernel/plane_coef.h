#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/vec.h"

namespace ormo {

// Side of a point relative to a plane: the sign of its signed distance.
enum class PlaneSide : int {
  Negative = -1,  // against the normal
  On = 0,         // within the tolerance
  Positive = 1,   // on the normal's side
};

// A plane as a·x + b·y + c·z + d = 0 with a unit normal (a, b, c), so that
// a·x + b·y + c·z + d is the signed distance of (x, y, z), positive on the normal's side.
// A default record (all zero) stands for no plane.
struct ORMO_KERNEL_API CPlaneCoef {
  double a = 0;
  double b = 0;
  double c = 0;
  double d = 0;

  CVec3<double> Normal() const { return {a, b, c}; }
  // False for the all-zero record (no plane).
  bool IsValid() const { return a != 0 || b != 0 || c != 0; }

  // The signed distance of p; tol is not applied to the value (the caller compares), it is
  // accepted for symmetry with Side.
  static double SideOfPlane(const CPlaneCoef& coefs, const CVec3<double>& p, double tol);
  // The side of p: On within tol (a tol of 0 means 1e-12 relative to the distance).
  static PlaneSide Side(const CPlaneCoef& coefs, const CVec3<double>& p, double tol);

  // The least-squares plane of count points (smallest principal axis of their scatter through
  // their centroid). The normal is oriented so that the points, taken in order, turn
  // counter-clockwise about it; when they enclose no area, its largest component is positive.
  // maxDeviation gets the largest distance of a point from the fitted plane. Fewer than three
  // points or coincident points give the all-zero record and maxDeviation 0.
  static CPlaneCoef CalPlaneCoef(const CVec3<double>* points, int count, double& maxDeviation);
};

}  // namespace ormo
