/*
 * Builds the inputs for the pipe tests: section polygons and straight paths go either through a
 * Segment into a body builder, or straight into plain heads. JointHeads combines both steps for a
 * coaxial pair and wires the heads to a joint helper. Sections and paths come back in owning
 * handles.
 */
#include "pipe/pipe_fixtures.h"

namespace ormo::test {

Owned<CPolygon> CircleSection(double r, double start, CVec2<double> centre, int pieces) {
  Owned<CPolygon> section(new CPolygon());
  const int loop = section->AddLoop();
  const double step = 2 * kPi / pieces;
  // Arc parameters are arc lengths, radius times angle: r = 25, start = 0 and four pieces give the
  // first arc 0 to 12.5 pi.
  for (int i = 0; i < pieces; ++i)
    section->AddCurve(
        new CArc2d(centre, r,
                   CInterval<double>(r * (start + i * step), r * (start + (i + 1) * step)), 1),
        loop, false);
  return section;
}

Owned<CPolygon> RectangleSection(double w, double h, CVec2<double> centre) {
  const CVec2<double> corners[4] = {{centre.x - w / 2, centre.y - h / 2},
                                    {centre.x + w / 2, centre.y - h / 2},
                                    {centre.x + w / 2, centre.y + h / 2},
                                    {centre.x - w / 2, centre.y + h / 2}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

Owned<CCurve3d> LinePath(const CVec3<double>& p, const CVec3<double>& q) {
  return Owned<CCurve3d>(new CLine3d(p, q));
}

void Add(GPipeBodyBuilder& builder, const Segment& s) {
  builder.AddFlowSegment(s.section, s.anchor, s.path, s.refDir, s.connectType, s.shrinkDis,
                         s.lengthFactor, s.scaleBySize);
}

CoaxialPair::CoaxialPair(double gap)
    : mainPath(LinePath({0, 0, -500}, {0, 0, 0})),
      branchPath(LinePath({0, 0, gap}, {0, 0, gap + 500})) {}

const CPlane* Cap(const CBody* body, int face) {
  // Both casts are unchecked: body must be a non-null CBrepBody and the face's surface a plane.
  return static_cast<const CPlane*>(static_cast<const CBrepBody*>(body)->GetFace(face)->Surface());
}

std::unique_ptr<GPipeHead> Head(const CPolygon* section, const CCurve3d* path, int connectType,
                                const CVec3<double>& refDir, const CVec2<double>& anchor) {
  return GPipeHead::CreatePlainHead(section, anchor, path, refDir, connectType, 0, 1, true);
}

JointHeads::JointHeads(const CPolygon* mainSection, const CPolygon* branchSection, double gap,
                       const CVec3<double>& branchRefDir) {
  CoaxialPair paths(gap);
  main = Head(mainSection, paths.mainPath.get(), 1);
  branch = Head(branchSection, paths.branchPath.get(), 0, branchRefDir);
  // The helper only borrows the heads, which the unique_ptrs own; either pointer is null if its
  // head failed, so check ok() first.
  helper.m_pMainHead = main.get();
  helper.m_pBranchHead = branch.get();
}

}  // namespace ormo::test
