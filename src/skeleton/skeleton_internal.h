#pragma once

// Private helpers of the skeleton engine's files: kernel includes, the engine's fixed
// constants and a thin wrapper of the kernel's curve intersector.

#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "skeleton/skeleton.h"

namespace ormo {
namespace skeleton {

// Unit-direction normalisation floor of the engine: a vector shorter than this becomes zero.
constexpr double kNormalizeFloor = DBL_EPSILON;
// Lines that stand for rays or unbounded carriers are lengthened by this much (mm).
constexpr double kFar = 1e+100;
// Queue keys closer than this compare equal.
constexpr double kQueueTolerance = 1e-4;
// Heights below this count as an event at the start (mm).
constexpr double kNearZeroHeight = 1e-6;
// Margin of the initial height-limit test (mm).
constexpr double kInitialCapMargin = 1e-12;
// Lift of the events queued while the loop runs (mm).
constexpr double kLoopEventLift = 5e-11;
// Bias of an event per input vertex among its two vertices (mm).
constexpr double kInputNeighbourBias = 5e-12;
// Bias step per unit of slope angle and of swept arc angle (mm per radian).
constexpr double kAngleBiasStep = 0.1 * 1e-6;
// Bias of a split event below an edge event of the same geometry (mm).
constexpr double kSplitBias = 5 * 1e-6;
// The angle of a fresh tLine record, the reference of the slope term.
constexpr double kReferenceAngle = 45.0;
// Parameter margin of the piece of an opposite edge that holds a split point.
constexpr double kSplitRangeMargin = 1e-12;

// A normalised copy of v (CVec2Normalize with the engine's floor).
inline CVec2<double> Unit(CVec2<double> v) {
  CVec2Normalize(v, kNormalizeFloor);
  return v;
}

// |a x b|^2 <= |a|^2 |b|^2 tol^2: the sine of the angle between a and b is at most tol.
inline bool Parallel2d(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  double c = a.Cross(b);
  return c * c <= a.SquareLength() * b.SquareLength() * tol * tol;
}

inline bool Near2d(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

// The first intersection of two planar curves through the kernel's intersector with distance
// tolerance tol: its point and its parameters on c1 and on c2. False when they do not meet.
inline bool FirstCrossing(const CCurve2d* c1, const CCurve2d* c2, double tol, CVec2<double>* X,
                          double* t1, double* t2) {
  CCurvCurvIntersector inter;
  inter.SetDistEpsilon(tol);
  CCurvCurvInt* list = nullptr;
  inter.Intersect(c1, c2, &list);
  if (!list) return false;
  if (X) *X = list->point1;
  if (t1) *t1 = list->t1;
  if (t2) *t2 = list->t2;
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  return true;
}

}  // namespace skeleton
}  // namespace ormo
