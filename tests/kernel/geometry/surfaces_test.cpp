/*
 * Checks surface classes through one common set of tests and then through tests of their own. A
 * table row builds a surface and lists points known by closed form; the fixture makes that surface
 * anew for each test and frees it afterwards, and the tests reach its parameter box by fractions,
 * so the same body fits every range. Evaluation, inversion, flipping, extension, splitting and
 * transforms are compared with the untouched surface at the same parameters. A second table holds
 * inputs that must still give an object, one that reports itself degenerate. The closing tests
 * cover what belongs to one class: apex limits, ownership of the base curve, close turns and edits
 * of control points and knots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/torus.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A point of the surface at (u, v), by closed form.
struct Sample {
  // In the surface's own units. Over an arc, u is radius times angle: kR * kPi / 2 = 3.14 is a
  // quarter turn at radius 2.
  double u, v;
  V3 point;
  V3 normal{0, 0, 0};  // expected unit normal; zero when the case does not state one
};

// One row of the table. The tests read the surface only through the base class, so a new class
// joins the whole set by adding a row.
struct SurfaceCase {
  const char* name;
  int type;
  // Returns a new object that the caller must release with Free. The makers build their curves as
  // locals and pass the addresses, so a surface that kept such a pointer instead of its own curve
  // would dangle as soon as the maker returned.
  std::function<CSurface*()> make;
  std::vector<Sample> samples;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the bytes of the struct.
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

// Holds a fresh surface for each pair of test and row, so a test that calls modifying methods on
// m_s cannot disturb another.
class SurfaceTest : public ::testing::TestWithParam<SurfaceCase> {
 protected:
  void SetUp() override {
    m_s = GetParam().make();
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks the
    // pointer before freeing.
    ASSERT_NE(m_s, nullptr);
  }
  void TearDown() override {
    if (m_s) m_s->Free();
  }
  // Interior parameters at fractions of the box.
  V2 At(double fu, double fv) const {
    // Maps 0 to the start and 1 to the end of each range. For the plane row, u in [0, 4] and v in
    // [-1, 2], At(0.2, 0.3) is (0.8, -0.1).
    return {m_s->StartU() + fu * (m_s->EndU() - m_s->StartU()),
            m_s->StartV() + fv * (m_s->EndV() - m_s->StartV())};
  }
  CSurface* m_s = nullptr;
};

TEST_P(SurfaceTest, PointsAndNormalsFollowTheClosedForms) {
  EXPECT_EQ(m_s->Type(), GetParam().type);
  EXPECT_FALSE(m_s->IsDegenerate());
  for (const Sample& s : GetParam().samples) {
    EXPECT_VEC_NEAR(m_s->GetPoint(s.u, s.v), s.point, 1e-12) << s.u << ", " << s.v;
    // A unit normal cannot have zero length, so the zero default serves as the mark for "not
    // stated".
    if (s.normal.SquareLength() > 0) {
      EXPECT_VEC_NEAR(m_s->GetNormal(s.u, s.v), s.normal, 1e-12);
    }
  }
}

TEST_P(SurfaceTest, DerivativesAndNormalAgreeWithDifferences) {
  for (double fu : {0.2, 0.7})
    for (double fv : {0.3, 0.9}) {
      V2 p = At(fu, fv);
      // The step grows with the range to keep rounding small against the difference: a range of 4
      // gives 4e-5. The fractions 0.2 to 0.9 leave room for a step to both sides inside the range.
      double hu = 1e-5 * std::max(1.0, m_s->EndU() - m_s->StartU());
      double hv = 1e-5 * std::max(1.0, m_s->EndV() - m_s->StartV());
      V3 du = (m_s->GetPoint(p.x + hu, p.y) - m_s->GetPoint(p.x - hu, p.y)) / (2 * hu);
      V3 dv = (m_s->GetPoint(p.x, p.y + hv) - m_s->GetPoint(p.x, p.y - hv)) / (2 * hv);
      EXPECT_VEC_NEAR(m_s->GetDerU(p.x, p.y), du, 1e-6 * std::max(1.0, du.Length()));
      EXPECT_VEC_NEAR(m_s->GetDerV(p.x, p.y), dv, 1e-6 * std::max(1.0, dv.Length()));
      // The order of the cross product fixes the side the normal must point to: U derivative
      // first, then V. Interior parameters also keep it from vanishing, as it would on the point
      // side of a ruled surface, where the U derivative is zero.
      V3 n = du ^ dv;
      EXPECT_VEC_NEAR(m_s->GetNormal(p.x, p.y), n / n.Length(), 1e-6);
    }
}

TEST_P(SurfaceTest, NearestUvRoundTrip) {
  ASSERT_TRUE(m_s->CanGetNearestUV());
  for (double fu : {0.1, 0.5, 0.85})
    for (double fv : {0.2, 0.5, 0.8}) {
      V2 p = At(fu, fv);
      V3 x = m_s->GetPoint(p.x, p.y);
      double u = 0, v = 0;
      ASSERT_TRUE(m_s->GetNearestUV(x, u, v, 1e-9));
      EXPECT_VEC_NEAR(m_s->GetPoint(u, v), x, 1e-8);
      // The parameters must come back too, not just the point. The fractions stay off the ends
      // because on a full circle both ends are the same point and either u would be a right
      // answer.
      EXPECT_VEC_NEAR(V2(u, v), p, 1e-7 * std::max(1.0, m_s->GetRangeUV().Diagonal()));
      // A point off the surface along the normal comes back to its foot.
      V3 off = x + m_s->GetNormal(p.x, p.y) * 0.01;
      ASSERT_TRUE(m_s->GetNearestUV(off, u, v, 1e-9));
      EXPECT_VEC_NEAR(m_s->GetPoint(u, v), x, 1e-7);
    }
}

TEST_P(SurfaceTest, FlipNegatesUAndReversesTheNormal) {
  CSurface* f = m_s->Clone();
  f->Flip();
  // Since u becomes -u, the old end is the new start: [0, 4] turns into [-4, 0].
  EXPECT_NEAR(f->StartU(), -m_s->EndU(), 1e-12);
  EXPECT_NEAR(f->EndU(), -m_s->StartU(), 1e-12);
  EXPECT_EQ(f->GetRangeV(), m_s->GetRangeV());
  for (double fu : {0.0, 0.3, 1.0})
    for (double fv : {0.0, 0.6}) {
      V2 p = At(fu, fv);
      EXPECT_VEC_NEAR(f->GetPoint(-p.x, p.y), m_s->GetPoint(p.x, p.y), 1e-12);
      // Negating u reverses the U derivative and leaves the V derivative alone, so their cross
      // product changes sign.
      EXPECT_VEC_NEAR(f->GetNormal(-p.x, p.y), -m_s->GetNormal(p.x, p.y), 1e-12);
    }
  f->Free();
}

// Samples a 21 by 21 grid that includes the edges. It catches a box that is too small; a loose box
// passes.
TEST_P(SurfaceTest, BoxHoldsTheSurface) {
  CBox3<double> box = m_s->Box();
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      V2 p = At(i / 20.0, j / 20.0);
      EXPECT_TRUE(box.Contains(m_s->GetPoint(p.x, p.y), 1e-9)) << i << " " << j;
    }
}

TEST_P(SurfaceTest, ExtendedCopyKeepsTheParameterisation) {
  for (int option = 0; option <= 5; ++option) {
    CSurface* big = m_s->ExtendSurface(option, 0.25);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Type(), m_s->Type());
    // The bounds are not strict because a side may have no room to grow, as with a full circle.
    // What must hold is that no side shrinks and that the old parameters still give the old
    // points.
    EXPECT_LE(big->StartU(), m_s->StartU());
    EXPECT_GE(big->EndU(), m_s->EndU());
    EXPECT_LE(big->StartV(), m_s->StartV());
    EXPECT_GE(big->EndV(), m_s->EndV());
    for (double fu : {0.0, 0.5, 1.0})
      for (double fv : {0.0, 1.0}) {
        V2 p = At(fu, fv);
        EXPECT_VEC_NEAR(big->GetPoint(p.x, p.y), m_s->GetPoint(p.x, p.y), 1e-12);
      }
    big->Free();
  }
  // An option outside the known set gives null rather than a plain copy.
  EXPECT_EQ(m_s->ExtendSurface(9, 1.0), nullptr);
}

TEST_P(SurfaceTest, SubdivideKeepSidesAndCloneIsIndependent) {
  V2 mid = At(0.5, 0.5);
  CSurface* low = m_s->Clone();
  CSurface* high = m_s->Clone();
  // True keeps the part below the cut and false the part above, the same rule for U and V.
  low->SubdivideU(mid.x, true);
  high->SubdivideU(mid.x, false);
  EXPECT_NEAR(low->EndU(), mid.x, 1e-12);
  EXPECT_NEAR(low->StartU(), m_s->StartU(), 1e-12);
  EXPECT_NEAR(high->StartU(), mid.x, 1e-12);
  EXPECT_NEAR(high->EndU(), m_s->EndU(), 1e-12);
  low->SubdivideV(mid.y, false);
  EXPECT_NEAR(low->StartV(), mid.y, 1e-12);
  EXPECT_VEC_NEAR(low->GetPoint(mid.x, mid.y), m_s->GetPoint(mid.x, mid.y), 1e-12);
  // Moves one clone and compares it with m_s read afterwards. If the two shared their data, m_s
  // would have moved as well and the difference would no longer be 1.
  high->Translate(V3(0, 0, 1));
  EXPECT_VEC_NEAR(high->GetPoint(mid.x, mid.y), m_s->GetPoint(mid.x, mid.y) + V3(0, 0, 1), 1e-12);
  low->Free();
  high->Free();
}

TEST_P(SurfaceTest, BadInputIsRefusedWithoutHarm) {
  double u = 1, v = 2;
  EXPECT_FALSE(m_s->GetNearestUV(V3(NAN, 0, 0), u, v, 1e-6));
  CMatrix4<double> broken;
  // One NaN on the diagonal of an otherwise identity matrix is enough for Transform to refuse it.
  broken.m[5] = NAN;
  CBox2<double> uv = m_s->GetRangeUV();
  // The range and the point are read before the bad calls, so they can show that a refused call
  // left nothing half changed.
  V3 p = m_s->GetPoint(At(0.5, 0.5));
  EXPECT_FALSE(m_s->Transform(broken));
  m_s->SubdivideU(NAN, true);
  m_s->SubdivideV(NAN, false);
  // Tolerance 0 is meant: the same state evaluated at the same parameters gives the same bits.
  EXPECT_VEC_NEAR(m_s->GetPoint(At(0.5, 0.5)), p, 0);
  EXPECT_VEC_NEAR(m_s->GetRangeUV().min, uv.min, 0);
  EXPECT_VEC_NEAR(m_s->GetRangeUV().max, uv.max, 0);
  EXPECT_EQ(m_s->ExtendSurface(CSurface::kExtendAll, NAN), nullptr);
}

TEST_P(SurfaceTest, RigidTransformAndReflectionKeepParameters) {
  CMatrix4<double> turn;  // a quarter turn about Z and a move
  // Entries 0 to 2 hold the image of X, 4 to 6 that of Y and 12 to 14 the move. X goes to Y and Y
  // to -X, so (1, 2, 3) lands on (-2 + 5, 1 + 6, 3 - 7) = (3, 7, -4).
  turn.m[0] = 0, turn.m[1] = 1, turn.m[4] = -1, turn.m[5] = 0;
  turn.m[12] = 5, turn.m[13] = 6, turn.m[14] = -7;
  CMatrix4<double> mirror;
  mirror.m[5] = -1;
  for (const CMatrix4<double>& m : {turn, mirror}) {
    CSurface* c = m_s->Clone();
    ASSERT_TRUE(c->Transform(m));
    // The parameters are kept under a reflection, so the normal from the two derivatives comes out
    // opposite to the mirrored normal. With derivatives X and Y the normal is Z; mirroring Y gives
    // X ^ -Y = -Z, while the mirror leaves Z itself alone.
    bool reflect = m.LinearDeterminant() < 0;
    for (double fu : {0.1, 0.9})
      for (double fv : {0.2, 0.7}) {
        V2 p = At(fu, fv);
        EXPECT_VEC_NEAR(c->GetPoint(p.x, p.y), m.TransformPoint(m_s->GetPoint(p.x, p.y)), 1e-11);
        V3 n = m.TransformVector(m_s->GetNormal(p.x, p.y));
        EXPECT_VEC_NEAR(c->GetNormal(p.x, p.y), reflect ? -n : n, 1e-11);
      }
    c->Free();
  }
}

// Frames and curves of the cases.
CCoord3<double> Identity(const V3& o) {
  // World axes with the origin moved to o, so local z is height above o.
  return CCoord3<double>(o, V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1));
}

// Radius and apex height of the cones: the radius falls by kR / kH = 0.5 for each unit of height.
const double kR = 2.0, kH = 4.0;
const double kTubeA = 10.0, kTubeR = 3.0, kTubeB = 20.0;  // the fillet torus: a, R and the end x
// In radians, measured from the vertical: tan(0.4) = 0.423 is the sideways lean for each unit of
// height.
const double kAngle = 0.4;

INSTANTIATE_TEST_SUITE_P(
    Classes, SurfaceTest,
    ::testing::Values(
        SurfaceCase{"Plane", 200,
                    [] {
                      // The axes are Y and Z, so the normal is Y ^ Z = X. The sample at (0, -1) is
                      // the origin moved down by one, (1, 2, 2).
                      return new CPlane(V3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1),
                                        CInterval<double>(0, 4), CInterval<double>(-1, 2));
                    },
                    {{0, -1, V3(1, 2, 2), V3(1, 0, 0)}, {4, 2, V3(1, 6, 5), V3(1, 0, 0)}}},
        SurfaceCase{"CylinderOverCounterClockwiseArc", 201,
                    [] {
                      // The range of u is [0, 3 pi]. The last sample, three quarters round, sits
                      // at local (0, -2), which the origin (1, 2, 3) and v = 5 carry to (1, 0, 8).
                      CArc2d arc(V2(0, 0), kR, 0.0, 1.5 * kPi, 1);
                      return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 2, 3),
                                           CInterval<double>(0, 5), &arc);
                    },
                    {{0, 0, V3(1 + kR, 2, 3), V3(1, 0, 0)},
                     {kR * kPi / 2, 5, V3(1, 2 + kR, 8), V3(0, 1, 0)},
                     {kR * 1.5 * kPi, 5, V3(1, 2 - kR, 8), V3(0, -1, 0)}}},
        SurfaceCase{"CylinderOverLine", 201,
                    [] {
                      // The line has length 5, so u = 5 is its end. Its direction is (0.6, 0.8)
                      // and the right normal therefore (0.8, -0.6). The axes stay at the record's
                      // defaults, which the expected points take to be the world axes.
                      CLine2d line(V2(0, 0), V2(3, 4));
                      CCylinder::CylinderStru s;
                      s.origin = V3(0, 0, 1);
                      s.rangeV = CInterval<double>(-1, 1);
                      return new CCylinder(s, &line);
                    },
                    // Over a line the normal is the line's right normal.
                    {{5, 1, V3(3, 4, 2), V3(0.8, -0.6, 0)}, {0, -1, V3(0, 0, 0), V3(0.8, -0.6, 0)}}},
        SurfaceCase{"ConeApexAbove", 203,
                    [] {
                      // At v = 3 the radius is 2 * (1 - 3 / 4) = 0.5, and z = 4 because the base
                      // stands at z = 1.
                      CArc2d circle(V2(0, 0), kR, 0.0, 2 * kPi, 1);
                      return new CBevel(Identity(V3(0, 0, 1)), kH, CInterval<double>(0, 3), &circle);
                    },
                    // Radius R (1 - v/h); the normal is out and up, (cos, sin, R/h) normalised.
                    {{0, 0, V3(kR, 0, 1),
                      V3(1, 0, kR / kH) / std::sqrt(1 + kR * kR / (kH * kH))},
                     {kR * kPi / 2, 3, V3(0, kR * (1 - 3 / kH), 4),
                      V3(0, 1, kR / kH) / std::sqrt(1 + kR * kR / (kH * kH))}}},
        SurfaceCase{"ConeApexBelow", 203,
                    [] {
                      // With a negative height the same formula widens the cone upwards: 2 * (1 +
                      // 3 / 4) = 3.5 at v = 3. The normal still points outwards but now tilts
                      // down.
                      CArc2d circle(V2(0, 0), kR, 0.0, 2 * kPi, 1);
                      CBevel::BevelStru s{Identity(V3(0, 0, 0)), -kH, CInterval<double>(0, 3)};
                      return new CBevel(s, &circle);
                    },
                    {{kR * kPi, 3, V3(-kR * (1 + 3 / kH), 0, 3),
                      V3(-1, 0, -kR / kH) / std::sqrt(1 + kR * kR / (kH * kH))}}},
        SurfaceCase{"BevelByAngleOverArc", 203,
                    [] {
                      // At v = 2 the radius is 2 - 2 * 0.423 = 1.15.
                      CArc2d circle(V2(0, 0), kR, 0.0, kPi, 1);
                      return new CBevel(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{kAngle},
                                        CInterval<double>(0, 2), &circle);
                    },
                    // The radius falls by tan(angle) per unit of height.
                    {{0, 2, V3(kR - 2 * std::tan(kAngle), 0, 2),
                      V3(std::cos(kAngle), 0, std::sin(kAngle))}}},
        SurfaceCase{"BevelByAngleOverLine", 203,
                    [] {
                      // The base runs along +x, so its right side is -y and the normal points
                      // there and up, while the surface itself moves to y = 0.85 at height 2.
                      CLine2d line(V2(0, 0), V2(4, 0));
                      return new CBevel(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{kAngle},
                                        CInterval<double>(0, 2), &line);
                    },
                    // A plane leaning towards the line's left (+y) as it rises.
                    {{4, 2, V3(4, 2 * std::tan(kAngle), 2),
                      V3(0, -std::cos(kAngle), std::sin(kAngle))}}},
        SurfaceCase{"FilletTorus", 204,
                    [] {
                      // The profile's x counts from the main radius towards the axis. The arc runs
                      // from (0, 0) to (3, -3), so the distance from the axis goes from 10 to 10 -
                      // 3 = 7 and z from 3 to 0. Its parameter is radius times angle and starts at
                      // 3 pi, not at 0.
                      CArc2d meridian(V2(kTubeR, 0), kTubeR, kPi, 1.5 * kPi, 1);
                      CTorus::TorusStru s{V3(-kTubeB, 0, kTubeR), V3(1, 0, 0), V3(0, 1, 0),
                                          V3(0, 0, 1), kTubeA, 1,
                                          CInterval<double>(kTubeA * kPi / 2, kTubeA * 1.5 * kPi)};
                      return new CTorus(s, &meridian);
                    },
                    {{kTubeA * 1.5 * kPi, kTubeR * kPi, V3(-kTubeB, -kTubeA, kTubeR)},
                     {kTubeA * 1.5 * kPi, kTubeR * 1.5 * kPi, V3(-kTubeB, -(kTubeA - kTubeR), 0)},
                     {kTubeA * kPi / 2, kTubeR * kPi, V3(-kTubeB, kTubeA, kTubeR)}}},
        SurfaceCase{"Helicoid", 205,
                    [] {
                      // Here u runs across the profile and v along the helix. The range 4 pi is
                      // one turn at radius 2, and the rise of 0.5 per unit of v gives z = 2 pi at
                      // its end.
                      CLine2d across(V2(0, 0), V2(1, 0));
                      return new CHelicoid(Identity(V3(0, 0, 0)), 2.0,
                                           CInterval<double>(0, 2 * kPi * 2), 1, 0.5, &across);
                    },
                    {{0, 0, V3(2, 0, 0)},
                     {1, 2 * kPi * 2, V3(3, 0, 0.5 * 2 * kPi * 2)},
                     {0.5, kPi, V3(2.5 * std::cos(kPi / 2), 2.5 * std::sin(kPi / 2), 0.5 * kPi)}}},
        SurfaceCase{"GrowingHelicoid", 205,
                    [] {
                      // At (1, 6) the radius has grown to 2 + 0.1 * 6 = 2.6 and z is 0.25 * 6 + 1
                      // = 2.5. The angle is -6 / 2 = -3: it is taken with the starting radius 2,
                      // not the grown one.
                      CLine2d up(V2(0, 0), V2(0, 1));
                      return new CHelicoid(Identity(V3(0, 0, 0)), 2.0, CInterval<double>(0, 6), -1,
                                           0.25, 0.1, &up);
                    },
                    {{1, 6, V3((2 + 0.6) * std::cos(-3.0), (2 + 0.6) * std::sin(-3.0), 2.5)}}},
        SurfaceCase{"NurbsQuarterCylinder", 206,
                    [] {
                      // Rational quadratic in u (a quarter circle of radius 2), linear in v.
                      auto* s = new CNurbsSurface(2, 1, 3, 2);
                      // The middle weight that makes a quadratic a true quarter circle. With
                      // weight 1 the middle would be (1.5, 1.5), at distance 2.12 instead of 2.
                      // Control points are given as plain coordinates plus weight, not multiplied
                      // by it.
                      const double w = std::sqrt(0.5);
                      for (int j = 0; j < 2; ++j) {
                        double z = 3.0 * j;
                        s->SetCtrlPt(0, j, {2, 0, z, 1});
                        s->SetCtrlPt(1, j, {2, 2, z, w});
                        s->SetCtrlPt(2, j, {0, 2, z, 1});
                      }
                      return s;
                    },
                    {{0, 0, V3(2, 0, 0), V3(1, 0, 0)},
                     {1, 1, V3(0, 2, 3), V3(0, 1, 0)},
                     {0.5, 0.5, V3(std::sqrt(2.0), std::sqrt(2.0), 1.5),
                      V3(std::sqrt(0.5), std::sqrt(0.5), 0)}}},
        SurfaceCase{"Ruled", 209,
                    [] {
                      // The lines have lengths 4 and 8. u follows the first one and is scaled onto
                      // the second, so u = 2 joins (2, 0, 0) to (4, 1, 3), and v = 0.5 gives their
                      // middle.
                      CLine3d bottom(V3(0, 0, 0), V3(4, 0, 0));
                      CLine3d top(V3(0, 1, 3), V3(8, 1, 3));
                      return new CRuledSurface(&bottom, &top);
                    },
                    {{0, 0, V3(0, 0, 0)},
                     {4, 1, V3(8, 1, 3)},
                     {2, 0.5, V3(3, 0.5, 1.5)}}},
        // A twisted ruled surface from an arc to a cubic.
        SurfaceCase{"RuledFromAnArcToACubic", 209,
                    [] {
                      // The arc has length 2 * 2 = 4 while the cubic's knots end at 2, so u = 4
                      // must reach the cubic's end at its parameter 2.
                      CArc2d arc(V2(0, 0), 2.0, 0.0, 2.0, 1);
                      CArc3d base(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &arc);
                      CNurbsCurve3d top(3,
                                        {{0, 0, 3, 1}, {4, 3, 4, 1}, {8, -2, 5, 1}, {12, 1, 3, 1},
                                         {15, 4, 3, 1}},
                                        {0, 0, 0, 0, 0.5, 2, 2, 2, 2});
                      return new CRuledSurface(&base, &top);
                    },
                    {{0, 0, V3(2, 0, 0)}, {0, 1, V3(0, 0, 3)}, {4, 1, V3(15, 4, 3)}}},
        // A point (a zero-length line) on one side: u runs over the other curve's range.
        SurfaceCase{"RuledFromAPoint", 209,
                    [] {
                      // The first curve has no length to take u from. The rim gives u the range
                      // [0, 2 pi]; u = pi is its top point (0, 2, 3), halfway from the apex (0, 0,
                      // -1) to which is (0, 1, 1).
                      CLine3d apex(V3(0, 0, -1), V3(0, 0, -1));
                      CArc2d arc(V2(0, 0), 2.0, 0.0, kPi, 1);
                      CArc3d rim(V3(0, 0, 3), V3(1, 0, 0), V3(0, 1, 0), &arc);
                      return new CRuledSurface(&apex, &rim);
                    },
                    {{0, 0, V3(0, 0, -1)},
                     {2 * kPi, 0, V3(0, 0, -1)},
                     {0, 1, V3(2, 0, 3)},
                     {kPi, 0.5, V3(0, 1, 1)}}},
        SurfaceCase{"RuledToAPoint", 209,
                    [] {
                      CLine3d base(V3(0, 0, 0), V3(4, 0, 0));
                      CLine3d tip(V3(2, 1, 3), V3(2, 1, 3));
                      return new CRuledSurface(&base, &tip);
                    },
                    {{0, 0, V3(0, 0, 0)}, {4, 1, V3(2, 1, 3)}, {4, 0.5, V3(3, 0.5, 1.5)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Points at `offset` along the normal from an n x n grid of feet spread over the fraction
// [margin, 1 - margin] of the parameter box come back to their feet.
void ExpectOffsetPointsReturnToTheirFeet(const CSurface& s, int n, double margin, double offset) {
  // Both ends are included, so n = 10 tries 11 by 11 feet. The margin keeps them off the borders
  // of the range.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      double fu = margin + (1 - 2 * margin) * i / n, fv = margin + (1 - 2 * margin) * j / n;
      double u = s.StartU() + (s.EndU() - s.StartU()) * fu;
      double v = s.StartV() + (s.EndV() - s.StartV()) * fv;
      V3 foot = s.GetPoint(u, v);
      double uu = 0, vv = 0;
      // A fatal failure leaves this helper at once and skips the remaining points, but the calling
      // test goes on.
      ASSERT_TRUE(s.GetNearestUV(foot + s.GetNormal(u, v) * offset, uu, vv, 1e-9));
      // The tolerance is far below the offsets used, so an inversion that stops near the foot, or
      // lands on a neighbouring turn, does not pass.
      EXPECT_VEC_NEAR(s.GetPoint(uu, vv), foot, 1e-7) << u << " " << v;
    }
}

// Near the base of a twisted ruled surface the Gauss-Newton step is long in u and short in v;
// the inversion must still reach the foot of every point just off the surface.
TEST(RuledSurface, NearestUvReachesTheFootAcrossATwistedSurface) {
  CArc2d arc(V2(0, 0), 2.0, 0.0, 2.0, 1);
  CArc3d base(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &arc);
  CNurbsCurve3d top(3, {{0, 0, 3, 1}, {4, 3, 4, 1}, {8, -2, 5, 1}, {12, 1, 3, 1}, {15, 4, 3, 1}},
                    {0, 0, 0, 0, 0.5, 2, 2, 2, 2});
  ExpectOffsetPointsReturnToTheirFeet(CRuledSurface(&base, &top), 10, 0.05, 1e-3);
}

// A flat helicoid of three turns: its sheets lie 0.63 apart, closer than a grid over the whole
// range can tell apart; each point just off a sheet still comes back to its foot on that sheet.
TEST(Helicoid, NearestUvTellsCloseSheetsApart) {
  // One turn is 4 pi long at radius 2 and rises 0.05 per unit, which gives the 0.63 between
  // sheets. Twenty steps over three turns put about seven feet on each turn.
  CLine2d profile(V2(0, 0), V2(1, 0.2));
  ExpectOffsetPointsReturnToTheirFeet(
      CHelicoid(Identity(V3(0, 0, 0)), 2.0, CInterval<double>(0, 3 * 2 * kPi * 2), 1, 0.05,
                &profile),
      20, 0.02, 1e-4);
}

// The wall between two helices of three turns, 0.3 high, its turns 0.63 apart: the grid's
// nearest sample to a point may lie on the turn above or below.
TEST(RuledSurface, NearestUvTellsTheTurnsOfAWindingWallApart) {
  // One turn is 6 pi long and rises 0.1 / 3 per unit, hence 0.63. With a wall 0.3 high the gap to
  // the next turn is about 0.33, hardly more than the wall itself.
  CSpiralLine bottom(Identity(V3(0, 0, 0)), 3.0, CInterval<double>(0, 3 * 2 * kPi * 3), 1, 0.1 / 3,
                     0);
  CSpiralLine top(Identity(V3(0, 0, 0.3)), 3.0, CInterval<double>(0, 3 * 2 * kPi * 3), 1, 0.1 / 3,
                  0);
  ExpectOffsetPointsReturnToTheirFeet(CRuledSurface(&bottom, &top), 30, 0.02, 1e-4);
}

TEST(Cylinder, KeepsItsOwnDirectrixAndFollowsItsRange) {
  auto* arc = new CArc2d(V2(0, 0), 2, CInterval<double>(0, 3), 1);
  CCylinder cyl(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 1), arc);
  arc->Free();  // the caller releases its curve at once
  EXPECT_EQ(cyl.GetRangeU(), CInterval<double>(0, 3));
  // GetDirectrix hands out the live curve, and the surface takes its U range from it, so a change
  // there shows at once. SetRangeU below works the other way and writes through to the curve.
  cyl.GetDirectrix()->SetRange(CInterval<double>(1, 2));
  EXPECT_EQ(cyl.GetRangeU(), CInterval<double>(1, 2));
  // 4 pi is the full circumference at radius 2, which is what makes the cylinder closed in U.
  cyl.SetRangeU(0, 4 * kPi);
  EXPECT_TRUE(cyl.IsClosedU());
  EXPECT_EQ(cyl.GetDirectrix()->GetRange(), CInterval<double>(0, 4 * kPi));
  // A closed directrix is not extended.
  CSurface* big = cyl.ExtendSurface(CSurface::kExtendAll, 1.0);
  EXPECT_EQ(big->GetRangeU(), CInterval<double>(0, 4 * kPi));
  EXPECT_EQ(big->GetRangeV(), CInterval<double>(-1, 2));
  big->Free();
  CCylinder::CylinderStru s = cyl.GetCylinderStru();
  EXPECT_VEC_NEAR(s.Z, V3(0, 0, 1), 0);
  EXPECT_EQ(s.rangeV, CInterval<double>(0, 1));
}

TEST(Cylinder, NearestUvOnTheUnboundedCarrier) {
  CArc2d arc(V2(0, 0), 2, 0.0, kPi / 2, 1);
  CCylinder cyl(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 1), &arc);
  double u, v;
  // The point lies at angle pi, so u = 2 * pi although the quarter arc ends at u = pi, and v = 7
  // although the range ends at 1. Results are not clamped to the ranges; a caller that needs a
  // point of the bounded patch has to check them.
  ASSERT_TRUE(cyl.GetNearestUV(V3(-5, 0, 7), u, v, 1e-9));
  EXPECT_NEAR(u, 2 * kPi, 1e-12);  // outside the range, on the full circle
  EXPECT_NEAR(v, 7, 1e-12);
}

TEST(Cylinder, OffsetMovesAlongTheNormal) {
  CArc2d arc(V2(0, 0), 2, 0.0, kPi, 1);
  CCylinder cyl(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 1), &arc);
  CSurface* out = cyl.Offset(0.5);
  test::Owned<CSurface> releaseOut(out);
  ASSERT_NE(out, nullptr);
  // The same angles at radius 2.5; the parameter range scales with the radius.
  EXPECT_VEC_NEAR(out->GetPoint(out->StartU(), 0), V3(2.5, 0, 0), 1e-12);
  // The end is asked from the new surface because the old value no longer fits: u = 2 pi is half a
  // turn at radius 2 but only 0.8 pi at radius 2.5.
  EXPECT_VEC_NEAR(out->GetPoint(out->EndU(), 1), V3(-2.5, 0, 1), 1e-12);
}

TEST(Bevel, AngleFormMatchesTheApexFormOverAnArcAboutTheOrigin) {
  CArc2d circle(V2(0, 0), kR, 0.0, 2 * kPi, 1);
  // SlopeAngle marks the number as an angle. A bare double in the same place is read as the apex
  // height.
  CBevel byAngle(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{kAngle}, CInterval<double>(0, 1),
                 &circle);
  double r = 0, h = 0;
  ASSERT_TRUE(byAngle.IsCircular(r, h));
  // The radius reaches zero where v * tan(angle) = R, here at 2 / 0.423 = 4.73.
  EXPECT_NEAR(h, kR / std::tan(kAngle), 1e-12);
  EXPECT_NEAR(byAngle.GetHeight(), h, 1e-12);
  CBevel byApex(Identity(V3(0, 0, 0)), h, CInterval<double>(0, 1), &circle);
  for (double u : {0.0, 1.0, 5.0})
    for (double v : {0.0, 0.5, 1.0}) {
      EXPECT_VEC_NEAR(byAngle.GetPoint(u, v), byApex.GetPoint(u, v), 1e-12);
      EXPECT_VEC_NEAR(byAngle.GetNormal(u, v), byApex.GetNormal(u, v), 1e-12);
    }
}

TEST(Bevel, ExtendStopsAtTheApexAndHeightCanBeSet) {
  CArc2d circle(V2(0, 0), kR, 0.0, kPi, 1);
  CBevel cone(Identity(V3(0, 0, 0)), kH, CInterval<double>(0, 3), &circle);
  CSurface* big = cone.ExtendSurface(CSurface::kExtendVEnd, 10);
  // Growing by 10 would reach 13, but the radius is zero at kH = 4 and the range stops there.
  EXPECT_EQ(big->GetRangeV(), CInterval<double>(0, kH));
  big->Free();
  CBevel below(Identity(V3(0, 0, 0)), -kH, CInterval<double>(0, 3), &circle);
  big = below.ExtendSurface(CSurface::kExtendAll, 10);
  // The apex lies below this time: the lower end stops at -4 instead of -10, and the upper end
  // grows freely to 3 + 10.
  EXPECT_EQ(big->GetRangeV(), CInterval<double>(-kH, 13));
  // The open arc grows at both ends, but not past the full circle.
  EXPECT_NEAR(big->GetRangeU().Length(), 2 * kPi * kR, 1e-12);
  big->Free();
  cone.SetHeight(2 * kH);
  EXPECT_EQ(cone.GetHeight(), 2 * kH);
  // A new height keeps the base radius and changes the slope: with the apex at 8, the radius at v
  // = 4 is 2 * (1 - 4 / 8) = 1.
  EXPECT_VEC_NEAR(cone.GetPoint(0, kH), V3(kR / 2, 0, kH), 1e-12);
  cone.SetRangeV(CInterval<double>(-1, 1));
  EXPECT_EQ(cone.GetBevelStru().rangeV, CInterval<double>(-1, 1));
}

TEST(Bevel, AngleFormOverAnOffCentreArcStopsAtItsApex) {
  // Over a counter-clockwise arc the surface leans towards the arc's centre and closes at
  // R / tan(a) above the base; over a clockwise one it closes as far below.
  const double r = 2.0, a = 0.5, apex = r / std::tan(a);
  // Left of travel is towards the centre on this arc. The apex is at 2 / tan(0.5) = 3.66, well
  // inside the 100 asked for.
  CArc2d ccw(V2(3, -1), r, 0.0, kPi, 1);
  CBevel up(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{a}, CInterval<double>(0, 1), &ccw);
  test::Owned<CSurface> big(up.ExtendSurface(CSurface::kExtendAll, 100));
  EXPECT_NEAR(big->EndV(), apex, 1e-12);
  EXPECT_EQ(big->StartV(), -100.0);
  // At the apex the radius is zero, so an arbitrary u such as 0.3 must give the arc's centre.
  EXPECT_VEC_NEAR(big->GetPoint(0.3, big->EndV()), V3(3, -1, apex), 1e-12);
  // Travelling clockwise, the left side faces away from the centre, so the radius grows upwards
  // and the apex moves to v = -3.66.
  CArc2d cw(V2(3, -1), r, kPi, 0.0, -1);
  CBevel down(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{a}, CInterval<double>(0, 1), &cw);
  big.reset(down.ExtendSurface(CSurface::kExtendAll, 100));
  EXPECT_NEAR(big->StartV(), -apex, 1e-12);
  EXPECT_EQ(big->EndV(), 101.0);
}

TEST(Bevel, OffsetIsTheParallelCone) {
  CArc2d circle(V2(0, 0), kR, 0.0, 2 * kPi, 1);
  CBevel cone(Identity(V3(0, 0, 0)), kH, CInterval<double>(0, 3), &circle);
  const double d = 0.5;
  CSurface* out = cone.Offset(d);
  ASSERT_NE(out, nullptr);
  for (double u : {0.0, 3.0})
    for (double v : {0.5, 2.0}) {
      V3 moved = cone.GetPoint(u, v) + cone.GetNormal(u, v) * d;
      double uu, vv;
      // The parallel cone has its own parameters, so the moved point is inverted rather than
      // evaluated at the old (u, v). Equal normals at the point found show that the half-angle has
      // not changed.
      ASSERT_TRUE(out->GetNearestUV(moved, uu, vv, 1e-9));
      EXPECT_VEC_NEAR(out->GetPoint(uu, vv), moved, 1e-12);
      EXPECT_VEC_NEAR(out->GetNormal(uu, vv), cone.GetNormal(u, v), 1e-12);
    }
  out->Free();
  CLine2d line(V2(0, 0), V2(4, 0));
  // Over a straight line there is no apex or radius to shift, so the plane form of the offset is
  // checked separately.
  CBevel plane(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{kAngle}, CInterval<double>(0, 2), &line);
  out = plane.Offset(d);
  ASSERT_NE(out, nullptr);
  V3 moved = plane.GetPoint(1, 1) + plane.GetNormal(1, 1) * d;
  double uu, vv;
  ASSERT_TRUE(out->GetNearestUV(moved, uu, vv, 1e-9));
  EXPECT_VEC_NEAR(out->GetPoint(uu, vv), moved, 1e-12);
  out->Free();
}

struct DegenerateCase {
  const char* name;
  std::function<CSurface*()> make;
};

class DegenerateSurfaceTest : public ::testing::TestWithParam<DegenerateCase> {};

// Bad input neither throws nor gives null: the object exists and the caller has to ask
// IsDegenerate.
TEST_P(DegenerateSurfaceTest, IsBuiltAndReportsItself) {
  CSurface* s = GetParam().make();
  test::Owned<CSurface> releaseS(s);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsDegenerate());
  // Evaluation stays finite and nothing crashes.
  V3 p = s->GetPoint(0.5, 0.5);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  double u, v;
  // The result is ignored on purpose, and u and v are not read afterwards. The call, like Box and
  // Clone below, has only to return.
  s->GetNearestUV(V3(1, 1, 1), u, v, 1e-6);
  s->Box();
  CSurface* c = s->Clone();
  test::Owned<CSurface> releaseC(c);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DegenerateSurfaceTest,
    ::testing::Values(
        DegenerateCase{"CylinderZeroAxis",
                       [] {
                         CLine2d line(V2(0, 0), V2(1, 0));
                         // Without an axis direction v moves nothing, and the surface collapses to
                         // its directrix.
                         return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 0), V3(0, 0, 0),
                                              CInterval<double>(0, 1), &line);
                       }},
        DegenerateCase{"CylinderNullDirectrix",
                       [] {
                         return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                              CInterval<double>(0, 1), nullptr);
                       }},
        DegenerateCase{"ConeZeroHeight",
                       [] {
                         CArc2d circle(V2(0, 0), 1, 0.0, kPi, 1);
                         // Height 0 would divide by zero in R * (1 - v / h).
                         return new CBevel(Identity(V3(0, 0, 0)), 0.0, CInterval<double>(0, 1),
                                           &circle);
                       }},
        DegenerateCase{"ConeInfiniteHeight",
                       [] {
                         CArc2d circle(V2(0, 0), 1, 0.0, kPi, 1);
                         // In the same formula v / h would be 0 and the cone a cylinder of
                         // constant radius, yet the infinite height must be reported as
                         // degenerate.
                         return new CBevel(Identity(V3(0, 0, 0)), INFINITY, CInterval<double>(0, 1),
                                           &circle);
                       }},
        DegenerateCase{"ConeZeroRadius",
                       [] {
                         CArc2d circle(V2(0, 0), 0, CInterval<double>(0, 0), 1);
                         return new CBevel(Identity(V3(0, 0, 0)), 1.0, CInterval<double>(0, 1),
                                           &circle);
                       }},
        DegenerateCase{"BevelVerticalAngle",
                       [] {
                         CLine2d line(V2(0, 0), V2(1, 0));
                         // At a right angle from the vertical the lean tan(angle) has no finite
                         // value.
                         return new CBevel(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{kPi / 2},
                                           CInterval<double>(0, 1), &line);
                       }},
        DegenerateCase{"TorusZeroRadius",
                       [] {
                         CArc2d meridian(V2(0, 0), 1, 0.0, kPi, 1);
                         CTorus::TorusStru s;
                         // The angle is u divided by the radius, which has no value for radius 0.
                         s.radius = 0;
                         s.rangeU = CInterval<double>(0, 1);
                         return new CTorus(s, &meridian);
                       }},
        DegenerateCase{"HelicoidZeroRadius",
                       [] {
                         CLine2d line(V2(0, 0), V2(1, 0));
                         return new CHelicoid(Identity(V3(0, 0, 0)), 0.0, CInterval<double>(0, 1),
                                              1, 1.0, &line);
                       }},
        DegenerateCase{"NurbsBadKnots",
                       [] {
                         auto* s = new CNurbsSurface(1, 1, 2, 2);
                         // The knots start as 0, 0, 1, 1; this makes them 0, 5, 1, 1, which no
                         // longer ascend.
                         s->SetKnotU(1, 5);
                         return s;
                       }},
        DegenerateCase{"RuledNullCurves", [] { return new CRuledSurface(nullptr, nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NurbsSurface, BuiltByPartsAndRead) {
  // Degrees come first, then point counts. Each knot list holds count + degree + 1 values: 4 in U
  // and 6 in V, with the end values repeated so that the surface reaches its edge points.
  CNurbsSurface s(1, 2, 2, 3);
  EXPECT_EQ(s.DegreeU(), 1);
  EXPECT_EQ(s.DegreeV(), 2);
  EXPECT_EQ(s.KnotsU(), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(s.KnotsV(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_FALSE(s.IsDegenerate());
  EXPECT_FALSE(s.SetCtrlPt(2, 0, {}));
  ASSERT_TRUE(s.SetCtrlPtCountU(4));
  EXPECT_EQ(s.CtrlPtCountU(), 4);
  // A new count rebuilds the knots evenly over [0, 1]: six values for four points of degree 1.
  EXPECT_EQ(s.KnotsU(), (std::vector<double>{0, 0, 1.0 / 3, 2.0 / 3, 1, 1}));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) s.SetCtrlPt(i, j, {double(i), double(j), double(i * j), 1});
  // The end knots are raised one by one, so after this call the list is briefly 0, 0, 0, 2, 1, 1.
  // The setter accepts that; the order counts once the last one is set.
  ASSERT_TRUE(s.SetKnotV(3, 2));
  ASSERT_TRUE(s.SetKnotV(4, 2));
  ASSERT_TRUE(s.SetKnotV(5, 2));
  EXPECT_EQ(s.GetRangeV(), CInterval<double>(0, 2));
  // Degree 1 in u over equally spaced knots: x = 3u.
  EXPECT_NEAR(s.GetPoint(0.5, 1).x, 1.5, 1e-15);
  // Degree 2 needs at least three points, so a count of 2 is refused.
  EXPECT_FALSE(s.SetCtrlPtCountV(2));
}

// Filling point by point: a point that is not usable makes the surface degenerate until it is
// replaced by a usable one; every edit gives the ranges back to the knots.
TEST(NurbsSurface, PointEditsKeepTheRecordsValidity) {
  CNurbsSurface s(1, 1, 2, 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) s.SetCtrlPt(i, j, {double(i), double(j), 0, 1});
  EXPECT_FALSE(s.IsDegenerate());
  // Narrows the range first, so that the next point edit can be seen to put it back to the full
  // [0, 1] of the knots.
  s.SetRangeU(CInterval<double>(0.25, 0.5));
  s.SetCtrlPt(1, 1, {1, 1, 2, 1});
  EXPECT_FALSE(s.IsDegenerate());
  EXPECT_EQ(s.GetRangeU(), CInterval<double>(0, 1));
  EXPECT_NEAR(s.GetPoint(1, 1).z, 2, 1e-15);
  s.SetCtrlPt(0, 1, {0, 1, 0, 0});  // zero weight
  EXPECT_TRUE(s.IsDegenerate());
  s.SetCtrlPt(1, 0, {1, 0, std::nan(""), 1});
  // Two points are bad now. Repairing one must not clear the mark, so validity has to be judged
  // over the whole net and not just the point last set.
  EXPECT_TRUE(s.IsDegenerate());
  s.SetCtrlPt(0, 1, {0, 1, 0, 1});
  EXPECT_TRUE(s.IsDegenerate());  // (1, 0) is still not a number
  s.SetCtrlPt(1, 0, {1, 0, 0, 1});
  EXPECT_FALSE(s.IsDegenerate());
  // One corner of four has z = 2 and the others 0, so the middle is 2 / 4.
  EXPECT_NEAR(s.GetPoint(0.5, 0.5).z, 0.5, 1e-15);
}

TEST(FilletSurface, JoinsTwoClosedCurves) {
  CArc2d big(V2(0, 0), 3, 0.0, 2 * kPi, 1), small(V2(0, 0), 1, 0.0, 2 * kPi, 1);
  CPlaneCurve3d bottom(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &big);
  CPlaneCurve3d top(V3(0, 0, 2), V3(1, 0, 0), V3(0, 1, 0), &small);
  CSurface* s = CreateFilletSurface(&bottom, &top);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Type(), 209);
  EXPECT_TRUE(s->IsClosedU());
  // u is the length along the first curve, 2 pi * 3. A quarter of it, 1.5 pi, must be a quarter
  // turn on the small circle too, although that one is only 2 pi long.
  EXPECT_EQ(s->GetRangeU(), CInterval<double>(0, 6 * kPi));
  EXPECT_EQ(s->GetRangeV(), CInterval<double>(0, 1));
  // The seam runs through both start points; both curves run with increasing u.
  EXPECT_VEC_NEAR(s->GetPoint(0, 0), V3(3, 0, 0), 1e-12);
  EXPECT_VEC_NEAR(s->GetPoint(0, 1), V3(1, 0, 2), 1e-12);
  EXPECT_VEC_NEAR(s->GetPoint(1.5 * kPi, 0), V3(0, 3, 0), 1e-12);
  EXPECT_VEC_NEAR(s->GetPoint(1.5 * kPi, 1), V3(0, 1, 2), 1e-12);
  s->Free();
  CLine3d a(V3(0, 0, 0), V3(1, 0, 0));
  EXPECT_EQ(CreateFilletSurface(nullptr, &a), nullptr);
}

}  // namespace
}  // namespace ormo
