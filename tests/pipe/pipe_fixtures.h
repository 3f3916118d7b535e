#pragma once

// Sections and paths of the pipe tests (mm), and a builder that takes them.
#include <cmath>
#include <memory>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/pipe.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"

namespace ormo::test {


// A circle of radius r about centre as one loop of `pieces` equal counter-clockwise arcs, the
// first starting at angle start (radians).
Owned<CPolygon> CircleSection(double r, double start = 0, CVec2<double> centre = {0, 0},
                              int pieces = 1);
// The w x h rectangle about centre, counter-clockwise from its lower left corner.
Owned<CPolygon> RectangleSection(double w, double h, CVec2<double> centre = {0, 0});
// The straight path p -> q.
Owned<CCurve3d> LinePath(const CVec3<double>& p, const CVec3<double>& q);

// One flow segment as the tests give it; the builder clones what it takes.
struct Segment {
  const CPolygon* section = nullptr;
  const CCurve3d* path = nullptr;
  CVec3<double> refDir{0, 1, 0};
  int connectType = 0;
  CVec2<double> anchor{0, 0};
  double shrinkDis = 0;
  bool scaleBySize = true;
  double lengthFactor = 1;  // joint length = factor x section size
};

void Add(GPipeBodyBuilder& builder, const Segment& s);

// The caps of a joint body: face 0 on the main section plane, face 1 on the branch one.
const CPlane* Cap(const CBody* body, int face);

// A plain head of the section on the path: shrink distance 0, length factor 1, scaling by size.
std::unique_ptr<GPipeHead> Head(const CPolygon* section, const CCurve3d* path, int connectType,
                                const CVec3<double>& refDir = {0, 1, 0},
                                const CVec2<double>& anchor = {0, 0});

// Two collinear pipes along +z: the main one ending at the origin (type 1), the branch one
// starting gap further on (type 0), each 500 long.
struct CoaxialPair {
  Owned<CCurve3d> mainPath;
  Owned<CCurve3d> branchPath;
  explicit CoaxialPair(double gap);
};

// The two heads of a coaxial joint as CreatFlowFitting prepares them (the main head meets the
// joint at the end of its path, the branch head at the start of its path), with the helper
// of the joint; ruled transitions, two heads.
struct JointHeads {
  std::unique_ptr<GPipeHead> main;
  std::unique_ptr<GPipeHead> branch;
  GPipeJointHelper helper;
  JointHeads(const CPolygon* mainSection, const CPolygon* branchSection, double gap,
             const CVec3<double>& branchRefDir = {0, 1, 0});
  bool ok() const { return main && branch; }
};

}  // namespace ormo::test
