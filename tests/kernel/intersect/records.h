#pragma once

// Result lists released at the end of a test's scope, and a check that a surface record's
// pcurves lie on its space curve.
#include <gtest/gtest.h>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/surface.h"

namespace ormo::test {

// A result list of type Record released by Clear.
template <class Record, void (*Clear)(Record*)>
struct ResultList {
  Record* head = nullptr;
  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;
  ~ResultList() { Clear(head); }
  int Count() const {
    int n = 0;
    for (Record* r = head; r; r = r->next) ++n;
    return n;
  }
};

using SurfList = ResultList<CSurfSurfInt, &CSurfSurfIntersector::ClearSurfSurfInt>;
using CurveSurfaceList = ResultList<CCurvSurfInt, &CCurvSurfIntersector::ClearCurvSurfInt>;
using FaceList = ResultList<CFaceFaceInt, &CFaceFaceIntersector::ClearFaceFaceInt>;
using List3 = ResultList<CCurve3dInt, &CCurvCurvIntersector::ClearCCurve3dInt>;

// The images of both pcurves, at matching fractions of their ranges, lie on the 3-D curve
// within tol.
inline void ExpectOnBoth(const CSurfSurfInt& r, const CSurface& s1, const CSurface& s2,
                         double tol) {
  ASSERT_NE(r.curve, nullptr);
  ASSERT_NE(r.pcurve1, nullptr);
  ASSERT_NE(r.pcurve2, nullptr);
  for (int i = 0; i <= 8; ++i) {
    double f = i / 8.0;
    CVec2<double> a =
        r.pcurve1->GetPoint(r.pcurve1->StartT() + f * (r.pcurve1->EndT() - r.pcurve1->StartT()));
    CVec2<double> b =
        r.pcurve2->GetPoint(r.pcurve2->StartT() + f * (r.pcurve2->EndT() - r.pcurve2->StartT()));
    for (CVec3<double> p : {s1.GetPoint(a), s2.GetPoint(b)}) {
      double t = r.curve->GetNearestT(p, 1e-12);
      EXPECT_LE((r.curve->GetPoint(t) - p).Length(), tol * (1 + p.Length() * 1e-9));
    }
  }
}

}  // namespace ormo::test
