/*
 * Lays out lines and arcs end to end for the smoothing tests, then measures the finished chains.
 * The builder carries a current point and heading from call to call, so each new curve starts
 * where the last one ended and, with no turn given, runs on along its tangent. ExpectG1Except
 * judges a chain through the readings of ReadJoints, while the other readers walk the curve list
 * themselves.
 */
#include "road/chain_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::test {

Vec2 Heading(double a) { return {std::cos(a), std::sin(a)}; }

ChainBuilder::ChainBuilder(const Vec2& start, double heading)
    : m_list(new CCoedgeList()), m_point(start), m_heading(heading) {}

ChainBuilder& ChainBuilder::Line(double length, double turn) {
  m_heading += turn;
  const Vec2 end = m_point + Heading(m_heading) * length;
  m_list->AddCurve(new CLine2d(m_point, end), false);
  m_point = end;
  return *this;
}

// From (0, 0) at heading 0, r = 1000 and sweep = pi/2 give the centre (0, 1000) and a start angle
// of -pi/2. The arc ends at angle 0, at (1000, 1000), and the heading becomes pi/2.
ChainBuilder& ChainBuilder::Arc(double r, double sweep, double turn) {
  m_heading += turn;
  const int sense = sweep > 0 ? 1 : -1;
  // The centre lies to the left of the heading for a counter-clockwise arc.
  const Vec2 centre = m_point + Heading(m_heading).Perp() * (sense * r);
  const double startAngle = std::atan2(m_point.y - centre.y, m_point.x - centre.x);
  auto* arc = new CArc2d(centre, r, startAngle, startAngle + sweep, sense);
  m_list->AddCurve(arc, false);
  m_point = arc->EndPoint();
  m_heading += sweep;
  return *this;
}

// Line and Arc write through m_list, so neither may be called after this.
Owned<CCoedgeList> ChainBuilder::Build() { return std::move(m_list); }

std::vector<JointReading> ReadJoints(const CCoedgeList& list) {
  std::vector<JointReading> joints;
  // n curves give n - 1 joints, and an empty or single-curve chain gives none. The last curve is
  // not compared with the first, even in a closed chain.
  for (int i = 0; i + 1 < list.CoedgeCount(); ++i) {
    const CCurve2d* a = list.GetCurve(i);
    const CCurve2d* b = list.GetCurve(i + 1);
    const Vec2 u = a->EndVt(), v = b->StartVt();
    joints.push_back(
        {(a->EndPoint() - b->StartPoint()).Length(), u.Cross(v), u * v, a->EndPoint()});
  }
  return joints;
}

std::vector<Vec2> JointPoints(const CCoedgeList& list, const std::vector<int>& after) {
  std::vector<Vec2> points;
  for (int i : after) points.push_back(list.GetCurve(i)->EndPoint());
  return points;
}

std::vector<int> CurveTypes(const CCoedgeList& list) {
  std::vector<int> types;
  for (int i = 0; i < list.CoedgeCount(); ++i) types.push_back(list.GetCurve(i)->Type());
  return types;
}

double ChainLength(const CCoedgeList& list) {
  double length = 0;
  for (int i = 0; i < list.CoedgeCount(); ++i) length += list.GetCurve(i)->Length();
  return length;
}

void ExpectG1Except(const CCoedgeList& list, const std::vector<Vec2>& corners, double limit) {
  const std::vector<JointReading> joints = ReadJoints(list);
  for (size_t i = 0; i < joints.size(); ++i) {
    const JointReading& j = joints[i];
    EXPECT_LE(j.gap, g_DistEpsilon)
        << "joint " << i << " at (" << j.at.x << ", " << j.at.y << ") is open";
    bool corner = false;
    // Corners are matched by place, not by index, so curves added or removed elsewhere in the
    // chain do not upset the list.
    for (const Vec2& c : corners) corner = corner || (c - j.at).Length() <= g_DistEpsilon;
    if (corner) {
      // The sine alone falls again past 90 degrees: a turn of 170 degrees has a sine of only 0.17,
      // so a cosine of zero or less counts as a corner whatever the limit.
      EXPECT_TRUE(j.cosine <= 0 || std::fabs(j.sine) > limit)
          << "joint " << i << " at (" << j.at.x << ", " << j.at.y << ") is no corner: sine "
          << j.sine;
    } else {
      EXPECT_LE(std::fabs(j.sine), 1e-9)
          << "joint " << i << " at (" << j.at.x << ", " << j.at.y << ") turns by sine " << j.sine;
      // A full reversal also has a sine near 0; only the cosine, -1 there, tells it from a smooth
      // joint.
      EXPECT_GT(j.cosine, 0) << "joint " << i << " turns back";
    }
  }
}

void ExpectSameChain(const CCoedgeList& a, const CCoedgeList& b, double tol) {
  // A fatal check, because the loop indexes both chains by the count of the first.
  ASSERT_EQ(a.CoedgeCount(), b.CoedgeCount());
  for (int i = 0; i < a.CoedgeCount(); ++i) {
    const CCurve2d* ca = a.GetCurve(i);
    const CCurve2d* cb = b.GetCurve(i);
    EXPECT_EQ(ca->Type(), cb->Type()) << "curve " << i;
    EXPECT_NEAR(ca->StartT(), cb->StartT(), tol) << "curve " << i;
    EXPECT_NEAR(ca->EndT(), cb->EndT(), tol) << "curve " << i;
    EXPECT_NEAR((ca->StartPoint() - cb->StartPoint()).Length(), 0, tol) << "curve " << i;
    EXPECT_NEAR((ca->EndPoint() - cb->EndPoint()).Length(), 0, tol) << "curve " << i;
  }
}

}  // namespace ormo::test
