// Joints of a road path: the half-angle the road turns through there, the room its half width
// needs, and the segments too short to hold it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;
// pi/2 less 1e-12: a half-angle above it is a straight joint that needs no room.
constexpr double kStraightJoint = 1.5707963267938965;
constexpr double kMinTangent = 1e-12;

double ClampedAcos(double c) { return std::acos(std::max(-1.0, std::min(1.0, c))); }

}  // namespace

bool GetJointHalfAngle(const std::vector<CCurve3d*>& curves, int i, bool atStart, double& angle) {
  const int count = static_cast<int>(curves.size());
  const int j = atStart ? i - 1 : i + 1;
  if (i < 0 || i >= count || j < 0 || j >= count || !curves[i] || !curves[j]) return false;
  const CCurve3d& curve = *curves[i];
  CVec3<double> a = atStart ? curve.StartVt() : curve.EndVt();
  CVec3<double> b = atStart ? curves[j]->EndVt() : curves[j]->StartVt();
  if (CVec3Normalize(a, DBL_EPSILON) == 0.0 || CVec3Normalize(b, DBL_EPSILON) == 0.0) return false;
  double half = ClampedAcos(-(a * b)) / 2;
  // An end curve that bends on its own turns the section further: its turning phi adds to the
  // joint's half-angle when it bends the same way as the joint and takes from it otherwise.
  if ((i == 0 || i == count - 1) && !curve.IsLine()) {
    const CVec3<double> c = atStart ? curve.EndVt() : curve.StartVt();
    double phi = ClampedAcos(a * c);
    if (phi > kHalfPi - g_AngleEpsilon) {
      half = kQuarterPi;
    } else if (phi >= 1e-12) {
      if (!((a ^ (-b)) * (a ^ c) < 0)) phi = -phi;
      half = std::fabs(half + phi);
      if (half > kHalfPi) half = kPi - half;
    }
  }
  angle = half;
  return true;
}

bool JointRoom(const std::vector<CCurve3d*>& curves, int i, bool atStart, double halfWidth,
               double& room) {
  double angle = 0;
  if (!GetJointHalfAngle(curves, i, atStart, angle)) return false;
  if (angle > kStraightJoint) {
    room = 0.0;
    return true;
  }
  const double tangent = std::tan(angle);
  // A joint that turns (almost) right back leaves no room that a road could have.
  if (!(tangent >= kMinTangent)) return false;
  room = halfWidth / tangent;
  return true;
}

bool FindShortSegments(const std::vector<CCurve3d*>& curves, const RoadParams& params,
                       std::vector<int>& shortIndices) {
  shortIndices.clear();
  const double half = params.width * 0.5;
  const double minLength = params.width * 0.006;
  const int count = static_cast<int>(curves.size());
  for (int i = 0; i < count; ++i) {
    const CCurve3d* curve = curves[i];
    if (!curve) {
      shortIndices.clear();
      return false;
    }
    // The length of the parameter range: arc length for lines and arcs.
    const double len = std::fabs(curve->EndT() - curve->StartT());
    bool isShort = len < minLength;
    if (!isShort) {
      double roomStart = half * params.startSine;
      if (i > 0 && !JointRoom(curves, i, true, half, roomStart)) {
        shortIndices.clear();
        return false;
      }
      isShort = roomStart > len;
      if (!isShort) {
        double roomEnd = half * params.endSine;
        if (i < count - 1 && !JointRoom(curves, i, false, half, roomEnd)) {
          shortIndices.clear();
          return false;
        }
        isShort = roomEnd > len || roomStart + roomEnd > len;
      }
    }
    if (isShort) shortIndices.push_back(i);
  }
  return true;
}

bool MakeCubic(CNurbsCurve3d* curve) {
  if (!curve || curve->Degree() > 3) return false;
  // Each raise adds one degree, so three rounds reach 3 from any degree the record can have.
  for (int round = 0; round < 3 && curve->Degree() < 3; ++round)
    if (!curve->DegreeElevationSelf()) return false;
  return curve->Degree() == 3;
}

CNurbsCurve3d* CubicCopy(const CCurve3d* curve) {
  CNurbsCurve3d* nurbs = curve ? curve->NurbsCurve() : nullptr;
  if (nurbs && !MakeCubic(nurbs)) {
    nurbs->Free();
    return nullptr;
  }
  return nurbs;
}

}  // namespace ormo
