// The shrink distances of two pipes that turn: a stepping search in the plane of the two
// paths.
//
// Both centre paths are projected into the joint plane. Each section is a line segment there,
// across its path at the current parameter (the main one at the end of its path, the branch
// one at the start of its path to begin with). Step by step the main section moves back along
// its path and the branch section on along its path until neither line reaches over the
// other and the two stand far enough apart for the joint to turn; each step is a tenth of the
// other head's joint length, and the search takes at most as many steps as the longer path
// holds.
#include <algorithm>
#include <climits>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// The search plane's half extent (mm).
constexpr double kJointPlaneRange = 10000;

// One section on its projected path: the parameter, the point and unit tangent there, and the
// section line across the path (its direction the tangent turned to the left), s long.
class SectionOnPath {
 public:
  SectionOnPath(const CCurve2d& path, double t, double size)
      : m_path(path), m_t(t), m_line({0, 0}, {1, 0}, {-size / 2, size / 2}) {
    Evaluate();
  }

  double T() const { return m_t; }
  const CLine2d* Line() const { return &m_line; }
  // Moves the section to t + dt along its path.
  void MoveBy(double dt) {
    m_t += dt;
    Evaluate();
  }
  // The section line at the current point, across the path.
  void PlaceLine() {
    m_line.SetPos(m_point);
    m_line.SetDir({-m_tangent.y, m_tangent.x});
  }

 private:
  void Evaluate() {
    m_point = m_path.GetPoint(m_t);
    m_tangent = m_path.GetFirstDer(m_t);
    CVec2TryNormalize(m_tangent);
  }

  const CCurve2d& m_path;
  double m_t;
  CVec2<double> m_point, m_tangent;
  CLine2d m_line;
};

// The number of steps the search may take: as many as the longer projected path holds. False
// for a step that is not positive (a joint length of 0, as a default length factor gives) or
// a count that is not finite or beyond an int.
bool StepLimit(const CCurve2d& mainPath, double mainStep, const CCurve2d& branchPath,
               double branchStep, int& limit) {
  if (!(mainStep > 0) || !(branchStep > 0)) return false;
  const double steps = std::max(std::floor(mainPath.ApprLength() / mainStep),
                                std::floor(branchPath.ApprLength() / branchStep));
  if (!std::isfinite(steps) || steps > INT_MAX) return false;
  limit = static_cast<int>(steps);
  return true;
}

// The U and V axes of the plane a planar centre path lies on.
bool PlaneOfPath(const CCurve3d& path, CVec3<double>& x, CVec3<double>& y) {
  const CPlaneCurve3d* planar = AsPlanarCurve(path);
  if (!planar) return false;
  x = planar->XAxis();
  y = planar->YAxis();
  return true;
}

// The signed distance of p from the directed line (t is a unit vector), positive on its left.
// Points within the distance tolerance count as on the line: sections that stand on one
// carrier (a U-bend's, side by side in one plane) would otherwise be told apart by the
// rounding of a rotation.
double SideDistance(const CLine2d* line, const CVec2<double>& p) {
  const CVec2<double> s = line->StartPoint();
  const CVec2<double> t = line->StartVt();
  return (p.y - s.y) * t.x - (p.x - s.x) * t.y;
}

}  // namespace

const CPlaneCurve3d* AsPlanarCurve(const CCurve3d& curve) {
  const int type = curve.Type();
  if (type != kCurve3dPlaneCurve && type != kCurve3dArc) return nullptr;
  return static_cast<const CPlaneCurve3d*>(&curve);
}

bool LeftOfLine(const CLine2d* line, const CVec2<double>& p) {
  return SideDistance(line, p) > g_DistEpsilon;
}

bool RightOfLine(const CLine2d* line, const CVec2<double>& p) {
  return SideDistance(line, p) < -g_DistEpsilon;
}

int GPipeJointHelper::StepDecision(const CLine2d* mainLine, const CLine2d* branchLine,
                                   double /*mainT*/, double /*branchT*/, bool mainMayMove,
                                   bool branchMayMove) const {
  // The main line's left is the side its path comes from: a branch end there reaches behind
  // the main section.
  const bool behind = LeftOfLine(mainLine, branchLine->StartPoint()) ||
                      LeftOfLine(mainLine, branchLine->EndPoint());
  if (mainMayMove && behind) return 1;
  // The branch line's right is the side its path goes to: a main end there reaches into the
  // branch pipe.
  const bool past = RightOfLine(branchLine, mainLine->StartPoint()) ||
                    RightOfLine(branchLine, mainLine->EndPoint());
  if (branchMayMove && past) return 2;
  if (behind) return 1;
  if (past) return 2;
  // Clear of each other; a sharper turn (k, the cosine of the turn, lower) needs less room.
  const double d = (mainLine->Pos() - branchLine->Pos()).Length();
  const double big = std::max(m_pMainHead->m_jointLength, m_pBranchHead->m_jointLength);
  const double k = mainLine->StartVt() * branchLine->StartVt();
  return (k + 1) * big > d ? 3 : 0;
}

CPlane* GPipeJointHelper::GetJointPlane() const {
  const CPlane& mainPlane = *m_pMainHead->m_pSectionPlane;
  const CPlane& branchPlane = *m_pBranchHead->m_pSectionPlane;
  const CVec3<double> origin = (mainPlane.Pos() + branchPlane.Pos()) * 0.5;
  const CVec3<double> nM = mainPlane.GetNormal();
  const CVec3<double> nB = branchPlane.GetNormal();
  CVec3<double> c = nM ^ nB;
  CVec3<double> x = nM, y;
  if (c.SquareLength() >= g_AngleEpsilon * g_AngleEpsilon) {
    // The plane of the turn: both normals lie in it.
    CVec3TryNormalize(c, 1e-12);
    y = c ^ nM;
  } else {
    // Parallel normals: the offset between the centres across them, else the plane a planar
    // centre path lies on, else any plane through the main normal.
    const CVec3<double> offset = branchPlane.Pos() - mainPlane.Pos();
    const CVec3<double> across = offset - nM * (offset * nM);
    if (across.SquareLength() >= g_DistEpsilon * g_DistEpsilon) {
      y = across;
      CVec3TryNormalize(y, 1e-12);
    } else if (!PlaneOfPath(*m_pMainHead->m_pCenterPath, x, y) &&
               !PlaneOfPath(*m_pBranchHead->m_pCenterPath, x, y)) {
      y = CVec3<double>(-nM.y, nM.x, 0);
      if (y.SquareLength() < g_AngleEpsilon * g_AngleEpsilon) y = CVec3<double>(0, -nM.z, nM.y);
      CVec3TryNormalize(y, 1e-12);
    }
  }
  return new CPlane(origin, x, y, {-kJointPlaneRange, kJointPlaneRange},
                    {-kJointPlaneRange, kJointPlaneRange});
}

bool GPipeJointHelper::TurningShrinkDis(double& mainDis, double& branchDis) const {
  const GPipeHead& main = *m_pMainHead;
  const GPipeHead& branch = *m_pBranchHead;
  const RefPtr<CPlane> plane(GetJointPlane());
  const CCoord3<double> frame = plane->GetCoordinate();
  const RefPtr<CCurve2d> mainPath(
      OrientProjectCurve3d(main.m_pCenterPath.Get(), frame, frame.Z, false));
  const RefPtr<CCurve2d> branchPath(
      OrientProjectCurve3d(branch.m_pCenterPath.Get(), frame, frame.Z, false));
  if (!mainPath || !branchPath) return false;

  // Each section steps by a tenth of the other head's joint length.
  const double mainStep = branch.m_jointLength / 10;
  const double branchStep = main.m_jointLength / 10;
  int limit = 0;
  if (!StepLimit(*mainPath, mainStep, *branchPath, branchStep, limit)) return false;
  const double mainMiddle = 0.5 * (mainPath->StartT() + mainPath->EndT());
  const double branchMiddle = 0.5 * (branchPath->StartT() + branchPath->EndT());
  SectionOnPath m(*mainPath, mainPath->EndT(), main.m_sectionSize);
  SectionOnPath b(*branchPath, branchPath->StartT(), branch.m_sectionSize);

  bool clear = false;
  for (int step = 0; step < limit && !clear; ++step) {
    m.PlaceLine();
    b.PlaceLine();
    const bool mainMayMove = m.T() > mainMiddle;
    const bool branchMayMove = b.T() < branchMiddle;
    switch (StepDecision(m.Line(), b.Line(), m.T(), b.T(), mainMayMove, branchMayMove)) {
      case 0:
        clear = true;
        break;
      case 1:
        m.MoveBy(-mainStep);
        break;
      case 2:
        b.MoveBy(branchStep);
        break;
      default:
        // Too close: each section still before the middle of its path moves; when neither
        // may, the search ends here.
        if (!mainMayMove && !branchMayMove) clear = true;
        if (mainMayMove) m.MoveBy(-mainStep);
        if (branchMayMove) b.MoveBy(branchStep);
    }
  }
  if (!clear) return false;
  // Neither section may have left its path.
  if (!(m.T() > mainPath->StartT()) || !(b.T() < branchPath->EndT())) return false;
  mainDis = std::fabs(mainPath->EndT() - m.T());
  branchDis = std::fabs(b.T() - branchPath->StartT());
  return true;
}

}  // namespace ormo
