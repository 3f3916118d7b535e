// The earthwork slope down to a bottom plane: its input checks and codes, the log callback with
// the host's angles, the horizontal route through the per-edge form, and the inclined route
// (outer loops united, holes subtracted, a top the plane reaches, face tags by normals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "archi/archi_test_access.h"
#include "archi/earthwork_slope_to_plane.h"
#include "archi/outline_fixtures.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBeta = 0.1;

// ---------------------------------------------------------------------------------------------
// Outlines and planes (mm)

CLoop* Rectangle(double x0, double y0, double x1, double y1, bool clockwise = false) {
  std::vector<V2> p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (clockwise) std::reverse(p.begin(), p.end());
  return new CLoop(p.data(), 4);
}

CPolygon* Square() { return test::PolygonOfLoops({Rectangle(0, 0, 10, 10)}); }
CPolygon* SquareWithHole() {
  return test::PolygonOfLoops({Rectangle(0, 0, 10, 10), Rectangle(4, 4, 6, 6, true)});
}

// Through the origin, tilted by beta about X: normal (0, -sin beta, cos beta).
CPlane Tilted(double beta) {
  return CPlane({0, 0, 0}, {1, 0, 0}, {0, std::cos(beta), std::sin(beta)}, {-1e100, 1e100},
                {-1e100, 1e100});
}
CPlane Level(double z) {
  return CPlane({0, 0, z}, {1, 0, 0}, {0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
}

const CCoord3<double> kIdentity;

// The prism with vertical sides over an outline's foot on the tilted plane (projected along its
// normal: y shrinks by cos^2 beta) from the plane up to the top: the plan area of the foot times
// the top's height above the foot's centroid (at elevation y sin cos, y the outline's centroid).
double PrismOnTilt(double area, double centroidY, double top, double beta = kBeta) {
  const double c = std::cos(beta), s = std::sin(beta);
  return area * c * c * (top - centroidY * s * c);
}

// ---------------------------------------------------------------------------------------------
// The log callbacks

struct LogCall {
  int callback = 0;
  CBody* result = nullptr;
  std::string signature;
  CPlane* plane = nullptr;
  double height = 0;
  std::vector<double> values;
};

std::vector<LogCall> g_calls;

void RecordPerEdge(CBody* result, const char*, const char* signature, int, ErrorSystem,
                   CBooleanOperate::FlowControl, double, double, bool, bool, const CCoord3<double>&,
                   CPolygon*, double height, std::pair<double*, int> slopes) {
  LogCall call{1, result, signature, nullptr, height, {}};
  if (slopes.first) call.values.assign(slopes.first, slopes.first + slopes.second);
  g_calls.push_back(call);
}

void RecordToPlane(CBody* result, const char*, const char* signature, int, ErrorSystem,
                   CBooleanOperate::FlowControl, double, double, bool, bool, const CCoord3<double>&,
                   CPolygon*, CPlane* plane, double height, std::pair<double*, int> angles) {
  LogCall call{3, result, signature, plane, height, {}};
  if (angles.first) call.values.assign(angles.first, angles.first + angles.second);
  g_calls.push_back(call);
}

// The same doubles bit for bit (NaN included).
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::vector<int> CallbacksFired() {
  std::vector<int> fired;
  for (const LogCall& call : g_calls) fired.push_back(call.callback);
  return fired;
}

class SlopeToPlane : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    GEN_PARALOG_IN_Quorlin1Func(RecordPerEdge);
    GEN_PARALOG_IN_Quorlin3Func(RecordToPlane);
    g_GetLogLevelPtr = [] { return 0L; };
  }
  void TearDown() override {
    GEN_PARALOG_IN_Quorlin1Func(nullptr);
    GEN_PARALOG_IN_Quorlin3Func(nullptr);
    g_GetLogLevelPtr = nullptr;
  }

  CBrepBody* Build(const CCoord3<double>& frame, CPolygon* polygon, CPlane plane, double height,
                   std::vector<double> angles) {
    m_plane = plane;
    m_angles = std::move(angles);
    m_given = m_angles;
    return builder.EarthworkSlope(frame, polygon, m_plane, height,
                                  m_angles.empty() ? nullptr : m_angles.data());
  }
  // Callback 3 fired last, with the host's angles, which are still what the host passed.
  void ExpectLoggedWithHostAngles() {
    ASSERT_FALSE(g_calls.empty());
    const LogCall& last = g_calls.back();
    EXPECT_EQ(last.callback, 3);
    EXPECT_EQ(last.signature, std::string("class ormo::CBrepBody *__cdecl "
                                          "ormo::GArchiBodyBuilder::EarthworkSlope(const class "
                                          "ormo::CCoord3<double> &,class ormo::CPolygon *,class "
                                          "ormo::CPlane &,double,double *)"));
    EXPECT_EQ(last.plane, &m_plane);
    EXPECT_TRUE(SameBits(last.values, m_given));
    EXPECT_TRUE(SameBits(m_angles, m_given));
  }
  // The tag of each face of the body, in face order.
  std::vector<int> Tags(const CBody* body) {
    auto it = builder.FaceTags().find(const_cast<CBody*>(body));
    return it == builder.FaceTags().end() ? std::vector<int>() : it->second;
  }

  GArchiBodyBuilder builder;
  test::ErrorLog errors;
  CPlane m_plane;
  std::vector<double> m_angles, m_given;
};

// ---------------------------------------------------------------------------------------------
// Input checks

enum class Outline { kSquare, kNull, kBowTie, kEmpty, kTiny, kHalfEllipse };

CPolygon* Make(Outline outline) {
  switch (outline) {
    case Outline::kSquare:
      return Square();
    case Outline::kNull:
      return nullptr;
    case Outline::kBowTie: {
      const V2 p[4] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
      return new CPolygon(p, 4);
    }
    case Outline::kEmpty:
      return new CPolygon();
    case Outline::kTiny: {
      const V2 p[3] = {{0, 0}, {1e-7, 0}, {0, 1e-7}};
      return new CPolygon(p, 3);
    }
    case Outline::kHalfEllipse: {
      CPolygon* polygon = new CPolygon();
      polygon->AddLoop();
      polygon->AddCurve(new CLine2d({-5, 0}, {5, 0}), 0, false);
      polygon->AddCurve(new CEllipse2d({0, 0}, {1, 0}, 5, 2, 0, kPi, 1), 0, false);
      return polygon;
    }
  }
  return nullptr;
}

struct RejectCase {
  std::string name;
  Outline outline;
  CCoord3<double> frame;
  CPlane plane;
  double height;
  double angle;  // every edge's, the first edge's when first is set
  bool firstOnly;
  int subCode;  // 0: null without a record
};

class SlopeToPlaneRejects : public SlopeToPlane,
                            public ::testing::WithParamInterface<RejectCase> {};

TEST_P(SlopeToPlaneRejects, NullWithItsCode) {
  const RejectCase& c = GetParam();
  Owned<CPolygon> polygon(Make(c.outline));
  const int n = polygon ? polygon->CoedgeCount() : 0;
  std::vector<double> angles(std::max(n, 1), c.firstOnly ? 0.2 : c.angle);
  if (c.firstOnly) angles[0] = c.angle;
  Owned<CBrepBody> body(Build(c.frame, polygon.get(), c.plane, c.height, angles));
  EXPECT_EQ(body, nullptr);
  if (c.subCode) {
    ASSERT_EQ(errors.Records().size(), 1u);
    EXPECT_EQ(errors.Last().code, 2);
    EXPECT_EQ(errors.Last().subCode, c.subCode);
  } else {
    EXPECT_TRUE(errors.Records().empty());
  }
  EXPECT_EQ(CallbacksFired(), std::vector<int>{3});
  EXPECT_EQ(g_calls.back().result, nullptr);
  EXPECT_EQ(g_calls.back().values.size(), static_cast<size_t>(n));
  EXPECT_TRUE(SameBits(m_angles, m_given));
  EXPECT_TRUE(builder.FaceTags().empty());
}

std::vector<RejectCase> RejectCases() {
  const double eps = g_DistEpsilon;
  const CCoord3<double> leftHanded{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  CPlane degenerate = Level(0);
  degenerate.SetDirV({1, 0, 0});
  return {
      // The frame before the polygon, the polygon before the top.
      {"LeftHandedFrame", Outline::kBowTie, leftHanded, Tilted(kBeta), 10, 0.2, false, 8},
      {"NullPolygon", Outline::kNull, kIdentity, Tilted(kBeta), 0, 0.2, false, 2},
      {"InvalidPolygon", Outline::kBowTie, kIdentity, Tilted(kBeta), 0, 0.2, false, 2},
      {"TopAtTheFrame", Outline::kSquare, kIdentity, Tilted(kBeta), eps, 0.2, false, 4},
      {"NaNTop", Outline::kSquare, kIdentity, Tilted(kBeta), kNaN, 0.2, false, 4},
      {"HorizontalPlaneAboveTheTop", Outline::kSquare, kIdentity, Level(12), 10, 0.2, false, 4},
      // Under the square the plane rises to 10 sin cos (about 0.99).
      {"InclinedPlaneAboveTheTop", Outline::kSquare, kIdentity, Tilted(kBeta), 0.5, 0.2, false, 4},
      // Angles come before the plane.
      {"RightAngle", Outline::kSquare, kIdentity, Level(12), 10, 0.5 * kPi, true, 5},
      {"NegativeRightAngle", Outline::kSquare, kIdentity, Tilted(kBeta), 10, -0.5 * kPi, true, 5},
      {"AngleWithinTolerance", Outline::kSquare, kIdentity, Tilted(kBeta), 10, 0.5 * kPi - eps / 2,
       true, 5},
      {"NaNAngle", Outline::kSquare, kIdentity, Tilted(kBeta), 10, kNaN, true, 5},
      // Degenerate input: no code.
      {"EmptyPolygon", Outline::kEmpty, kIdentity, Tilted(kBeta), 10, 0.2, false, 0},
      {"TinyArea", Outline::kTiny, kIdentity, Tilted(kBeta), 10, 0.2, false, 0},
      {"EllipseEdge", Outline::kHalfEllipse, kIdentity, Tilted(kBeta), 10, 0.2, false, 0},
      {"DegeneratePlane", Outline::kSquare, kIdentity, degenerate, 10, 0.2, false, 0},
  };
}

INSTANTIATE_TEST_SUITE_P(Input, SlopeToPlaneRejects, ::testing::ValuesIn(RejectCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(SlopeToPlane, NullAnglesGiveNullWithoutACode) {
  Owned<CPolygon> square(Square());
  CPlane plane = Tilted(kBeta);
  Owned<CBrepBody> body(builder.EarthworkSlope(kIdentity, square.get(), plane, 10, nullptr));
  EXPECT_EQ(body, nullptr);
  EXPECT_TRUE(errors.Records().empty());
  EXPECT_EQ(CallbacksFired(), std::vector<int>{3});
}

// ---------------------------------------------------------------------------------------------
// Horizontal plane

// The angles become offsets tan(a) h for the per-edge form, which runs (and logs) first.
TEST_F(SlopeToPlane, HorizontalPlaneBuildsThePerEdgeFormFromThePlaneUp) {
  Owned<CPolygon> square(Square());
  test::TaggedBody body{
      builder, Build(kIdentity, square.get(), Level(0), 2, std::vector<double>(4, 0.25 * kPi))};
  // The mound rises from the 10 x 10 square to the 6 x 6 one.
  EXPECT_TRUE(test::IsSolidWithVolume(static_cast<CBrepBody*>(body.body),
                                      2.0 / 3 * (100 + 36 + std::sqrt(100.0 * 36))));
  EXPECT_EQ(CallbacksFired(), (std::vector<int>{1, 3}));
  EXPECT_EQ(g_calls[0].height, 2);
  ASSERT_EQ(g_calls[0].values.size(), 4u);
  for (const double offset : g_calls[0].values) EXPECT_NEAR(offset, 2, 1e-12);
  EXPECT_EQ(g_calls[1].result, body.body);
  ExpectLoggedWithHostAngles();
}

// A plane tilted by 1e-4 takes the inclined route and comes within 1e-3 of the level one.
TEST_F(SlopeToPlane, NearlyLevelPlaneMatchesTheHorizontalRoute) {
  Owned<CPolygon> square(Square());
  test::TaggedBody level{builder,
                         Build(kIdentity, square.get(), Level(0), 10, std::vector<double>(4, 0.3))};
  ASSERT_TRUE(level.body);
  const double levelVolume = static_cast<CBrepBody*>(level.body)->Volume();
  g_calls.clear();
  test::TaggedBody tilted{
      builder, Build(kIdentity, square.get(), Tilted(1e-4), 10, std::vector<double>(4, 0.3))};
  EXPECT_TRUE(test::IsSolidWithVolume(static_cast<CBrepBody*>(tilted.body), levelVolume, 1e-3));
  EXPECT_EQ(CallbacksFired(), std::vector<int>{3});
}

// ---------------------------------------------------------------------------------------------
// Inclined plane

TEST_F(SlopeToPlane, ConvexSquareIsTaggedByItsNormals) {
  Owned<CPolygon> square(Square());
  test::TaggedBody body{builder, Build(kIdentity, square.get(), Tilted(kBeta), 10, {0, 0, 0, 0})};
  const CBrepBody* brep = static_cast<CBrepBody*>(body.body);
  ASSERT_TRUE(test::IsSolidCheckedByOcct(brep, PrismOnTilt(100, 5, 10)));
  ASSERT_EQ(brep->FaceCount(), 6);
  const std::vector<int> tags = Tags(brep);
  ASSERT_EQ(tags.size(), 6u);
  const V3 down{0, std::sin(kBeta), -std::cos(kBeta)};
  for (int f = 0; f < 6; ++f) {
    const V3 n = test::FaceNormal(*brep, f);
    const int expected =
        (n - V3{0, 0, 1}).Length() < 1e-9 ? 2 : ((n - down).Length() < 1e-9 ? 1 : 4);
    EXPECT_EQ(tags[f], expected) << f;
  }
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 4), 4);
  ExpectLoggedWithHostAngles();
}

// The hole's body is subtracted; its clockwise loop was reversed, its angles negated on a copy.
TEST_F(SlopeToPlane, HoleIsSubtractedFromTheOuterBody) {
  Owned<CPolygon> polygon(SquareWithHole());
  test::TaggedBody body{
      builder, Build(kIdentity, polygon.get(), Tilted(kBeta), 10, std::vector<double>(8, 0))};
  const CBrepBody* brep = static_cast<CBrepBody*>(body.body);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(brep, PrismOnTilt(96, 5, 10)));
  const std::vector<int> tags = Tags(brep);
  EXPECT_EQ(tags.size(), static_cast<size_t>(brep ? brep->FaceCount() : 0));
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 2), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 1), 1);
  ExpectLoggedWithHostAngles();

  // Sloped sides: the mound narrows, the hole widens as they rise; the host's angles stay.
  g_calls.clear();
  test::TaggedBody sloped{builder, Build(kIdentity, polygon.get(), Tilted(kBeta), 10,
                                         {0.2, 0.2, 0.2, 0.2, 0.05, 0.05, 0.05, 0.05})};
  const CBrepBody* slopedBrep = static_cast<CBrepBody*>(sloped.body);
  ASSERT_TRUE(test::IsSolidWithVolume(slopedBrep, slopedBrep ? slopedBrep->Volume() : 0.0));
  EXPECT_LT(slopedBrep->Volume(), PrismOnTilt(96, 5, 10));
  ExpectLoggedWithHostAngles();
}

// The hole's first edge (after reversal) has a face parallel to the plane: no hole body, and so
// no result.
TEST_F(SlopeToPlane, FailedHoleGivesNull) {
  Owned<CPolygon> polygon(SquareWithHole());
  std::vector<double> angles(8, 0.1);
  // The clockwise hole (4,4) (4,6) (6,6) (6,4): its last edge, (6,4) -> (4,4), comes first once
  // reversed, running along +X, where the angle pi/2 - beta (negated for the hole) lays its face
  // on the plane.
  angles[7] = -(0.5 * kPi - kBeta);
  Owned<CBrepBody> body(Build(kIdentity, polygon.get(), Tilted(kBeta), 10, angles));
  EXPECT_EQ(body, nullptr);
  EXPECT_TRUE(errors.Records().empty());
  ExpectLoggedWithHostAngles();
}

// Two squares touching at one corner: one valid body of two lumps.
TEST_F(SlopeToPlane, OuterLoopsTouchingAtACornerGiveTwoLumps) {
  Owned<CPolygon> polygon(
      test::PolygonOfLoops({Rectangle(0, 0, 10, 10), Rectangle(10, 10, 20, 20)}));
  test::TaggedBody body{
      builder, Build(kIdentity, polygon.get(), Tilted(kBeta), 10, std::vector<double>(8, 0))};
  const CBrepBody* brep = static_cast<CBrepBody*>(body.body);
  ASSERT_TRUE(test::IsSolidWithVolume(brep, PrismOnTilt(100, 5, 10) + PrismOnTilt(100, 15, 10)));
  std::vector<CBrepBody*> lumps;
  test::OwnedAll<CBrepBody> releaseLumps{lumps};
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(brep, lumps));
  EXPECT_EQ(lumps.size(), 2u);
}

// The plane reaches the top under the outline: built 100 higher, cut back at the top.
TEST_F(SlopeToPlane, PlaneReachingTheTopIsCutBackThere) {
  Owned<CPolygon> square(Square());
  double low = 0, high = 0;
  CPlane plane = Tilted(kBeta);
  GArchiBodyBuilderTestAccess::CalcBottomPolygonElev(builder, kIdentity, square.get(), plane, low,
                                                     high);
  const double top = high;
  ASSERT_NEAR(top, 10 * std::sin(kBeta) * std::cos(kBeta), 1e-9);
  test::TaggedBody body{builder, Build(kIdentity, square.get(), plane, top, {0, 0, 0, 0})};
  const CBrepBody* brep = static_cast<CBrepBody*>(body.body);
  // A wedge: the prism over the foot up to the top.
  ASSERT_TRUE(test::IsSolidCheckedByOcct(brep, PrismOnTilt(100, 5, top)));
  EXPECT_NEAR(brep->Box().max.z, top, 1e-9);
  const std::vector<int> tags = Tags(brep);
  EXPECT_EQ(tags.size(), static_cast<size_t>(brep->FaceCount()));
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 2), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 1), 1);
}

// A circle on the inclined plane (its foot an ellipse) goes to the general builder: a cone
// side tagged 4 between the base on the plane (1) and the level top (2).
TEST_F(SlopeToPlane, CircleOnTheInclinedPlane) {
  Owned<CPolygon> circle(new CPolygon());
  circle->AddLoop();
  circle->AddCurve(new CArc2d({25, 25}, 20, 0.0, 2 * kPi, 1), 0, false);
  test::TaggedBody body{builder, Build(kIdentity, circle.get(), Tilted(kBeta), 10, {0.4})};
  const CBrepBody* brep = static_cast<CBrepBody*>(body.body);
  ASSERT_TRUE(test::IsSolidCheckedByOcct(brep, brep ? brep->Volume() : 0.0, 1e-6));
  const std::vector<int> tags = Tags(brep);
  ASSERT_EQ(tags.size(), static_cast<size_t>(brep->FaceCount()));
  for (int f = 0; f < brep->FaceCount(); ++f) {
    const int type = brep->GetFace(f)->Surface()->Type();
    if (type != kSurfacePlane) {
      EXPECT_EQ(tags[f], 4) << f;
    }
  }
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 2), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 1), 1);
  // Less than the cylinder over the foot (an ellipse of plan area 400 pi cos^2 beta).
  const double c = std::cos(kBeta), s = std::sin(kBeta);
  EXPECT_LT(brep->Volume(), kPi * 400 * c * c * (10 - 25 * s * c));
  EXPECT_GT(brep->Volume(), 0.5 * kPi * 400 * c * c * (10 - 25 * s * c));
  ExpectLoggedWithHostAngles();
}

TEST(IsConvexLinePolygon, OnlyOneLoopOfLinesTurningLeftEverywhere) {
  Owned<CPolygon> square(Square());
  Owned<CPolygon> clockwise(test::PolygonOfLoops({Rectangle(0, 0, 10, 10, true)}));
  const V2 t[3] = {{0, 0}, {4, 0}, {0, 3}};
  Owned<CPolygon> triangle(new CPolygon(t, 3));
  const V2 c[5] = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  Owned<CPolygon> collinear(new CPolygon(c, 5));
  const V2 l[6] = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}, {0, 5}};
  Owned<CPolygon> notch(new CPolygon(l, 6));
  Owned<CPolygon> two(test::PolygonOfLoops({Rectangle(0, 0, 10, 10), Rectangle(20, 0, 30, 10)}));
  Owned<CPolygon> arc(new CPolygon());
  arc->AddLoop();
  arc->AddCurve(new CArc2d({0, 0}, 5, 0.0, 2 * kPi, 1), 0, false);
  EXPECT_TRUE(IsConvexLinePolygon(square.get()));
  EXPECT_TRUE(IsConvexLinePolygon(triangle.get()));
  EXPECT_FALSE(IsConvexLinePolygon(clockwise.get()));
  EXPECT_FALSE(IsConvexLinePolygon(collinear.get()));
  EXPECT_FALSE(IsConvexLinePolygon(notch.get()));
  EXPECT_FALSE(IsConvexLinePolygon(two.get()));
  EXPECT_FALSE(IsConvexLinePolygon(arc.get()));
  EXPECT_FALSE(IsConvexLinePolygon(nullptr));
}

// A loop that is not convex goes to the general builder on the plane.
TEST_F(SlopeToPlane, NotchedOutlineIsBuiltByTheGeneralBuilder) {
  const V2 l[6] = {{0, 0}, {10, 0}, {10, 10}, {5, 6}, {0, 10}, {0, 5}};
  Owned<CPolygon> notch(new CPolygon(l, 6));
  test::TaggedBody body{
      builder, Build(kIdentity, notch.get(), Tilted(kBeta), 10, std::vector<double>(6, 0))};
  // Vertical sides: the prism over the foot.
  const double area = notch->Area();
  double cy = 0;
  {
    // The centroid's y of the polygon (shoelace).
    double a = 0;
    for (int i = 0; i < 6; ++i) {
      const V2 p = l[i], q = l[(i + 1) % 6];
      const double w = p.x * q.y - q.x * p.y;
      a += w;
      cy += (p.y + q.y) * w;
    }
    cy /= 3 * a;
  }
  EXPECT_TRUE(test::IsSolidCheckedByOcct(static_cast<CBrepBody*>(body.body),
                                         PrismOnTilt(area, cy, 10), 1e-9));
  ExpectLoggedWithHostAngles();
}

}  // namespace
}  // namespace ormo
