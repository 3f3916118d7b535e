/*
 * Forwards static calls to private functions of GPavement and reads its private fields, so that
 * tests can drive them one at a time. The pavement is passed in explicitly and no state is kept
 * here. Arguments and results go through unchanged, apart from one parameter that is fixed to
 * null.
 */
#pragma once

// The private members and fields of GPavement that the tests reach directly.
#include "ormo/road.h"

namespace ormo {

struct GPavementTestAccess {
  // out is a reference to the caller's pointer, so what the private function stores there reaches
  // the test directly.
  static bool CreatCoedgeListWithG1(GPavement& p, CCoedgeList* in, CCoedgeList*& out) {
    return p.CreatCoedgeListWithG1(in, out);
  }
  static bool BiArcFitting(GPavement& p, CVec2<double> p0, CVec2<double> t0, CVec2<double> p1,
                           CVec2<double> t1, CArc2d*& arc1, CArc2d*& arc2) {
    return p.BiArcFitting(p0, t0, p1, t1, arc1, arc2);
  }
  static bool Smooth2(GPavement& p, CCoedgeList* in, CCoedgeList** out, double tolerance) {
    return p.Smooth2(in, out, tolerance);
  }
  static bool IsClosedPath(GPavement& p) { return p.IsClosedPath(); }
  static CPolygon* GetConnectedPathPavement(GPavement& p, CCoedgeList* right, CCoedgeList* left) {
    return p.GetConnectedPathPavement(right, left);
  }
  static CPolygon* IsOnePathDegeneratePavement(GPavement& p, CCoedgeList* centre,
                                               CCoedgeList* survivor, CCoedge** startCap,
                                               CCoedge** endCap) {
    // The second argument is not offered to tests; it is null in every call made through here.
    return p.IsOnePathDegeneratePavement(centre, nullptr, survivor, startCap, endCap);
  }
  static bool RemoveSharpCorner(GPavement& p, CCoedgeList*& left, CCoedgeList*& right,
                                CLine2d* startCap, CLine2d* endCap) {
    return p.RemoveSharpCorner(left, right, startCap, endCap);
  }
  // Hands out the pavement's own list, not a copy.
  static const CCoedgeList* Path(const GPavement& p) { return p.m_path; }
  static double LeftWidth(const GPavement& p) { return p.m_leftWidth; }
  static double RightWidth(const GPavement& p) { return p.m_rightWidth; }
  static double Tolerance(const GPavement& p) { return p.m_tolerance; }
  static double AngleEpsilon(const GPavement& p) { return p.m_angleEpsilon; }
};

}  // namespace ormo
