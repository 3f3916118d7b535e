// Roofs whose faces need different underside offsets: the moved faces trimmed again, collapsed
// edges, self-crossing faces, open edges closed by steps, and supply faces; bodies against an
// independent integral of the slab's thickness over the footprint.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "roof_slab_volume.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using namespace roof_test;  // NOLINT
using test::Owned;

const double kT = 0.2;
const double k30 = kPi / 6, k45 = kPi / 4, k60 = kPi / 3;

// The offset-shell generator on a builder's top shell, its steps run one by one by the tests.
struct ShellRun {
  std::unique_ptr<CRoofBuilder> builder;
  Owned<CBrepBody> top;
  CRoofOffsetShell generator;
  std::vector<bool> moved;
  explicit ShellRun(const CPolygon* footprint, const std::vector<double>& angles) {
    RoofInput in;
    in.angles = angles;
    builder = MakeBuilder(footprint, in);
    if (!CRoofBuilderTestAccess::prepare(*builder) || !CRoofBuilderTestAccess::run(*builder))
      return;
    top.reset(CRoofBuilderTestAccess::genShell(*builder));
  }
  ~ShellRun() { ReleaseObject(generator.m_offsetShell); }
  CBrepBody* Offset() {
    generator.m_topShell = new CBrepBody(*top);
    generator.m_thickness = kT;
    generator.offsetFaces(moved);
    return generator.m_offsetShell;
  }
  // The finished offset shell (plumb), owned by the run.
  CBrepBody* Build() {
    generator.m_offsetShell = generator.genOffsetShell(top.get(), kT, 0);
    return generator.m_offsetShell;
  }
};

CVec2<double> P(double x, double y) { return CVec2<double>(x, y); }

// ---- Unit tables ----

struct ExtendCase {
  std::string name;
  double angle;     // every edge of the 10 x 6 rectangle
  int f1, f2;       // faces of the offset shell
  double expected;  // |t| tan(phi / 2) + 0.0001
};

class RoofOffsetExtend : public ::testing::TestWithParam<ExtendCase> {};

// Coplanar faces of one orientation, faces at a right angle, and the general bisector.
TEST_P(RoofOffsetExtend, HalfAngleOfTheNormals) {
  const ExtendCase& c = GetParam();
  Owned<CPolygon> footprint(Rectangle(10, 6));
  ShellRun run(footprint.get(), std::vector<double>(4, c.angle));
  ASSERT_NE(run.top, nullptr);
  CBrepBody* shell = run.Offset();
  CFace* f1 = shell->GetFace(c.f1);
  CFace* f2 = shell->GetFace(c.f2);
  CCoedge* c1 = f1->GetLoopEx(0)->GetCoedgeEx(0);
  CCoedge* c2 = f2->GetLoopEx(0)->GetCoedgeEx(c.f1 == c.f2 ? 1 : 0);
  EXPECT_NEAR(run.generator.CalcOffsetExtendLength(f1, f2, c1, c2), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoofOffsetExtend,
    ::testing::Values(ExtendCase{"Coplanar", k30, 0, 0, 0.0001},
                      // Opposite 45° faces stand at a right angle.
                      ExtendCase{"RightAngle", k45, 0, 2, kT + 0.0001},
                      // Opposite 30° faces: 60° between the normals.
                      ExtendCase{"General", k30, 0, 2, kT* std::tan(kPi / 6) + 0.0001}),
    [](const ::testing::TestParamInfo<ExtendCase>& i) { return i.param.name; });

struct EnlargeCase {
  std::string name;
  double tilt;      // of the plane
  double ext;       // running extension before
  bool fixed;       // b's own face: by ext alone
  double expected;  // growth on each side, and ext after
};

class RoofPlaneEnlargement : public ::testing::TestWithParam<EnlargeCase> {};

TEST_P(RoofPlaneEnlargement, GrowsByThicknessOverCosineOrExt) {
  const EnlargeCase& c = GetParam();
  CPlane plane;
  plane.Create(CVec3<double>(0, 0, 0), CVec3<double>(0, -std::sin(c.tilt), std::cos(c.tilt)));
  plane.SetRangeU(CInterval<double>(0, 1));
  plane.SetRangeV(CInterval<double>(0, 1));
  CRoofOffsetShell generator;
  generator.m_thickness = kT;
  double ext = c.ext;
  Owned<CSurface> big(generator.EnlargedCopy(&plane, ext, c.fixed));
  ASSERT_NE(big, nullptr);
  CBox2<double> r = big->GetRangeUV();
  EXPECT_NEAR(-r.min.x, c.expected, 1e-12);
  EXPECT_NEAR(r.max.y - 1, c.expected, 1e-12);
  EXPECT_NEAR(ext, c.fixed ? c.ext : c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoofPlaneEnlargement,
    ::testing::Values(EnlargeCase{"Horizontal", 0, 0.0001, false, kT + 1},
                      EnlargeCase{"Tilted60", kPi / 3, 0.0001, false, 2 * kT + 1},
                      EnlargeCase{"RunningExtensionLarger", kPi / 3, 5, false, 5},
                      EnlargeCase{"OwnFaceOfB", kPi / 3, 0.5, true, 0.5}),
    [](const ::testing::TestParamInfo<EnlargeCase>& i) { return i.param.name; });

// 10 x 6, long edges 30°, short 45°: two values twice each, the later last face wins.
TEST(RoofMixedOffsets, MovedFacesOfTheMixedRectangle) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  ShellRun run(footprint.get(), {k30, k45, k30, k45});
  ASSERT_NE(run.top, nullptr);
  run.Offset();
  EXPECT_EQ(run.generator.faceOffsets(), (std::vector<long long>{-23094, -28284, -23094, -28284}));
  EXPECT_EQ(run.generator.commonOffset(), -28284);
  EXPECT_EQ(run.moved, (std::vector<bool>{true, false, true, false}));
}

// ---- The re-trimmed underside ----

// The 30° faces move up by v45 - v30 against the common 45° offset: their eaves end short of
// the corners, and each 45° face gets a step along the vertical plane of the 30° eave.
TEST(RoofMixedOffsets, OpenEdgesGetStepsOnTheNeighbour) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  ShellRun run(footprint.get(), {k30, k45, k30, k45});
  ASSERT_NE(run.top, nullptr);
  CBrepBody* shell = run.Build();
  ASSERT_NE(shell, nullptr);
  const double v30 = 0.23094, v45 = 0.28284, s = v45 - v30;
  std::vector<std::pair<CVec3<double>, CVec3<double>>> expected{{{0, 0, -v45}, {s, 0, -v30}},
                                                                {{10, 0, -v45}, {10 - s, 0, -v30}},
                                                                {{10, 6, -v45}, {10 - s, 6, -v30}},
                                                                {{0, 6, -v45}, {s, 6, -v30}}};
  int steps = 0;
  for (int e = 0; e < shell->EdgeCount(); ++e) {
    CEdge* edge = shell->GetEdge(e);
    roofEdgeName name = ReadRoofEdgeName(edge);
    if (name.edgeType != RoofEdgeOffsetJoin) continue;
    ++steps;
    EXPECT_EQ(name.edgeSerial, e);
    EXPECT_TRUE(edge->IsSideEmpty(1));
    EXPECT_EQ(ReadRoofFaceName(edge->GetFace(0)).edgeIndex % 2, 1) << "on a 45° face";
    CVec3<double> a = edge->Curve()->StartPoint(), b = edge->Curve()->EndPoint();
    bool found = false;
    for (auto& [p, q] : expected)
      found = found || (((a - p).Length() < 1e-9 && (b - q).Length() < 1e-9) ||
                        ((a - q).Length() < 1e-9 && (b - p).Length() < 1e-9));
    EXPECT_TRUE(found) << "step " << e;
  }
  EXPECT_EQ(steps, 4);
}

// A 3.52 x 6 rectangle: the 30° faces' ridge, 0.056 long on top, shrinks away underneath. It
// is removed and the two 45° faces meet along a new shared edge at x = 1.76.
TEST(RoofMixedOffsets, CollapsedRidgeGivesANewSharedEdge) {
  Owned<CPolygon> footprint(Rectangle(3.52, 6));
  ShellRun run(footprint.get(), {k30, k45, k30, k45});
  ASSERT_NE(run.top, nullptr);
  CBrepBody* shell = run.Build();
  ASSERT_NE(shell, nullptr);
  int shared = 0;
  for (int e = run.top->EdgeCount() - 1; e < shell->EdgeCount(); ++e) {
    CEdge* edge = shell->GetEdge(e);
    roofEdgeName name = ReadRoofEdgeName(edge);
    if (name.edgeType != RoofEdgeShared || name.edgeSerial != e) continue;
    ++shared;
    EXPECT_EQ(ReadRoofFaceName(edge->GetFace(0)).edgeIndex % 2, 1);
    EXPECT_EQ(ReadRoofFaceName(edge->GetFace(1)).edgeIndex % 2, 1);
    // Where the two 45° planes z = x - v45 and z = 3.52 - x - v45 meet.
    EXPECT_NEAR(edge->Curve()->StartPoint().x, 1.76, 1e-9);
    EXPECT_NEAR(edge->Curve()->StartPoint().z, 1.76 - 0.28284, 1e-9);
  }
  EXPECT_EQ(shared, 1);
  // Two triangles and two quadrilaterals with their steps: the 30° faces lost their ridge.
  EXPECT_EQ(shell->GetFace(0)->GetLoopEx(0)->CoedgeCount(), 3);
}

// A shell in z = 0, one face per point list (counter-clockwise); a segment given twice in
// opposite directions is one shared edge.
CBrepBody* PlanarShell(const std::vector<std::vector<CVec2<double>>>& faces) {
  CBrepBody* body = new CBrepBody;
  struct Seg {
    CVec2<double> a, b;
    int edge;
  };
  std::vector<Seg> segs;
  for (const auto& pts : faces) {
    CPlane* plane = new CPlane;
    plane->Create(CVec3<double>(0, 0, 0), CVec3<double>(0, 0, 1));
    plane->SetRangeU(CInterval<double>(-20, 20));
    plane->SetRangeV(CInterval<double>(-20, 20));
    int f = body->AddFace(plane, true, false);
    CLoopEx* loop = new CLoopEx;
    for (size_t i = 0; i < pts.size(); ++i) {
      CVec2<double> a = pts[i], b = pts[(i + 1) % pts.size()];
      int edge = -1;
      for (const Seg& s : segs)
        if ((s.a - b).Length() < 1e-12 && (s.b - a).Length() < 1e-12) edge = s.edge;
      bool same = edge < 0;
      if (same) {
        edge = body->AddEdge(new CLine3d(CVec3<double>(a.x, a.y, 0), CVec3<double>(b.x, b.y, 0)), f,
                             0, static_cast<int>(i), -1, -1, -1, false);
        segs.push_back({a, b, edge});
      } else {
        body->GetEdge(edge)->SetSide(1, f, 0, static_cast<int>(i));
      }
      loop->AddCurve(new CLine2d(a, b), edge, same, false);
    }
    body->GetFace(f)->AddLoop(loop, true);
  }
  body->SetIsShell(true);
  return body;
}

// F's first coedge c runs along y = 0 while F dips below it between x = 4 and 6: c crosses
// its loop four times. The run x in [6, 10] stays, [0, 4] becomes a new face closed by its
// piece of c, and c's twin on T is cut into one coedge per region and the leftover between.
TEST(RoofMixedOffsets, SelfCrossingFaceIsSplit) {
  Owned<CBrepBody> shell(
      PlanarShell({{P(0, 0), P(10, 0), P(10, 4), P(6, 4), P(6, -1), P(4, -1), P(4, 4), P(0, 4)},
                   {P(0, 0), P(0, -5), P(10, -5), P(10, 0)}}));
  CRoofOffsetShell generator;
  generator.m_offsetShell = shell.get();
  generator.handleEdgeCrossings();
  generator.m_offsetShell = nullptr;
  ASSERT_EQ(shell->FaceCount(), 3);
  EXPECT_NEAR(std::fabs(shell->GetFace(0)->Area()), 16, 1e-9);
  EXPECT_NEAR(std::fabs(shell->GetFace(2)->Area()), 16, 1e-9);
  EXPECT_EQ(shell->GetFace(0)->GetLoopEx(0)->CoedgeCount(), 4);
  EXPECT_EQ(shell->GetFace(2)->GetLoopEx(0)->CoedgeCount(), 4);
  EXPECT_EQ(shell->GetFace(1)->GetLoopEx(0)->CoedgeCount(), 6);
  int trims = 0;
  for (int e = 0; e < shell->EdgeCount(); ++e)
    trims += ReadRoofEdgeName(shell->GetEdge(e)).edgeType == RoofEdgeOffsetTrim;
  EXPECT_EQ(trims, 3);  // the new face's closing edge and the twin's two region edges
  for (CCoedgeEx* piece : {shell->GetFace(0)->GetLoopEx(0)->GetCoedgeEx(0),
                           shell->GetFace(2)->GetLoopEx(0)->GetCoedgeEx(3)}) {
    CCoedgeEx* twin = piece->GetTwinCoedge();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->Face(), shell->GetFace(1));
  }
  shell->ClearValidStates();
  std::ostringstream report;
  EXPECT_TRUE(shell->IsStrictlyValid(&report)) << report.str();
}

// A shell of planar faces, each given by its corners (counter-clockwise seen from above); a
// segment given twice in opposite directions is one shared edge.
CBrepBody* SpaceShell(const std::vector<std::vector<CVec3<double>>>& faces) {
  CBrepBody* body = new CBrepBody;
  struct Seg {
    CVec3<double> a, b;
    int edge;
  };
  std::vector<Seg> segs;
  for (const auto& pts : faces) {
    CPlane* plane = new CPlane;
    plane->Create3Point(pts[0], pts[1], pts[2]);
    plane->SetRangeU(CInterval<double>(-20, 20));
    plane->SetRangeV(CInterval<double>(-20, 20));
    int f = body->AddFace(plane, true, false);
    CLoopEx* loop = new CLoopEx;
    for (size_t i = 0; i < pts.size(); ++i) {
      CVec3<double> a = pts[i], b = pts[(i + 1) % pts.size()];
      int edge = -1;
      for (const Seg& g : segs)
        if ((g.a - b).Length() < 1e-12 && (g.b - a).Length() < 1e-12) edge = g.edge;
      bool same = edge < 0;
      if (same) {
        edge = body->AddEdge(new CLine3d(a, b), f, 0, static_cast<int>(i), -1, -1, -1, false);
        segs.push_back({a, b, edge});
      } else {
        body->GetEdge(edge)->SetSide(1, f, 0, static_cast<int>(i));
      }
      loop->AddCurve(new CLine2d(plane->GetProjectivePoint(a), plane->GetProjectivePoint(b)), edge,
                     same, false);
    }
    body->GetFace(f)->AddLoop(loop, true);
  }
  body->SetIsShell(true);
  return body;
}

// A 30° face whose ridge runs on in one line against two 45° faces: moved up, its first ridge
// coedge's new line runs parallel to the second, old one, and the two cannot be joined in either
// order. The plumb form releases its shell and gives null (genBody's error 21); the square form
// goes on and its validity check decides. Nothing leaks on either path.
TEST(RoofMixedOffsets, UnjoinableMovedFaceFailsThePlumbForm) {
  const double h = 2 * std::tan(k30);
  Owned<CBrepBody> shell(SpaceShell({{{0, 0, 0}, {4, 0, 0}, {4, 2, h}, {2, 2, h}, {0, 2, h}},
                                     {{2, 2, h}, {4, 2, h}, {4, 4, h - 2}, {2, 4, h - 2}},
                                     {{0, 2, h}, {2, 2, h}, {2, 4, h - 2}, {0, 4, h - 2}}}));
  CRoofOffsetShell steps;
  steps.m_topShell = new CBrepBody(*shell);
  steps.m_thickness = kT;
  std::vector<bool> moved;
  steps.offsetFaces(moved);
  EXPECT_EQ(moved, (std::vector<bool>{true, false, false}));
  std::vector<bool> marks(moved.size(), false);
  EXPECT_FALSE(steps.updateCoedgesByFaceInt(moved, marks));
  ReleaseObject(steps.m_offsetShell);
  CRoofOffsetShell plumb;
  EXPECT_EQ(plumb.genOffsetShell(shell.get(), kT, 0), nullptr);
  EXPECT_EQ(plumb.faceOffsets(), (std::vector<long long>{-23094, -28284, -28284}));
  CRoofOffsetShell square;
  Owned<CBrepBody> result(square.genOffsetShell(shell.get(), kT, 1));
  if (result) {
    result->ClearValidStates();
    EXPECT_TRUE(result->IsStrictlyValid());
  }
}

// Two line coedges: the builder's connection through surfaces is the plain connection, after
// the first face's surface range was cut down to the face.
TEST(RoofMixedOffsets, FaceIntOfTwoLinesIsThePlainConnection) {
  const std::vector<std::vector<CVec2<double>>> square{{P(0, 0), P(4, 0), P(4, 4), P(0, 4)}};
  Owned<CBrepBody> viaSurfaces(PlanarShell(square));
  Owned<CBrepBody> plain(PlanarShell(square));
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  for (CBrepBody* body : {viaSurfaces.get(), plain.get()}) {
    CLoopEx* loop = body->GetFace(0)->GetLoopEx(0);
    loop->GetCoedgeEx(0)->Curve()->SetEndT(3);  // a gap of 1 before (4, 0)
    loop->GetCoedgeEx(1)->Curve()->SetStartT(0.5);
  }
  CLoopEx* a = viaSurfaces->GetFace(0)->GetLoopEx(0);
  CLoopEx* b = plain->GetFace(0)->GetLoopEx(0);
  ASSERT_TRUE(CRoofBuilderTestAccess::connectCoesByFaceInt(*builder, a->GetCoedgeEx(0),
                                                           a->GetCoedgeEx(1), true, nullptr));
  ASSERT_TRUE(
      CRoofBuilderTestAccess::connectCoes(*builder, b->GetCoedgeEx(0), b->GetCoedgeEx(1), true));
  for (int i : {0, 1}) {
    EXPECT_NEAR(a->GetCurve(i)->StartT(), b->GetCurve(i)->StartT(), 1e-12);
    EXPECT_NEAR(a->GetCurve(i)->EndT(), b->GetCurve(i)->EndT(), 1e-12);
  }
  EXPECT_NEAR((a->GetCurve(0)->EndPoint() - P(4, 0)).Length(), 0, 1e-12);
  CBox2<double> r = viaSurfaces->GetFace(0)->Surface()->GetRangeUV();
  EXPECT_NEAR(r.min.x, 0, 1e-9);
  EXPECT_NEAR(r.max.y, 4, 1e-9);
  EXPECT_NEAR(plain->GetFace(0)->Surface()->GetRangeUV().max.y, 20, 1e-9);
}

// ---- Bodies ----

// The slab over a convex footprint (points counter-clockwise) by the envelopes of its planes;
// cut < 0 is the eave cut plane below the footprint, square adds the square walls.
double ConvexSlab(const std::vector<CVec2<double>>& pts, const std::vector<double>& angles,
                  double cut, bool square, double t = kT) {
  std::vector<SlabPlane> tops, unders, walls;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    tops.push_back(EdgePlane(pts[i], pts[(i + 1) % n], angles[i]));
    unders.push_back(EdgePlane(pts[i], pts[(i + 1) % n], angles[i], TruncatedOffset(t, angles[i])));
    if (square) walls.push_back(SquareWallPlane(pts[i], pts[(i + 1) % n], angles[i]));
  }
  std::vector<SlabPlane> all = tops;
  all.insert(all.end(), unders.begin(), unders.end());
  all.insert(all.end(), walls.begin(), walls.end());
  all.push_back({0, 0, cut});
  auto top = [&](double x, double y) {
    double z = 1e300;
    for (auto& p : tops) z = std::min(z, p.At(x, y));
    return z;
  };
  auto bottom = [&](double x, double y) {
    double z = 1e300;
    for (auto& p : unders) z = std::min(z, p.At(x, y));
    for (auto& p : walls) z = std::max(z, p.At(x, y));
    return std::max(z, cut);
  };
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return SlabVolume({{y0, y1, x0, x1}}, top, bottom, all);
}

const std::vector<CVec2<double>> kRect{P(0, 0), P(10, 0), P(10, 6), P(0, 6)};
const std::vector<double> kMixed{k30, k45, k30, k45};

// 10 x 6, long edges 30°, short edges 45°, t = 0.2, mode 0.
TEST(RoofMixedBody, MixedRectangle) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.angles = kMixed;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  const double v30 = 0.23094, v45 = 0.28284, d = kT / std::cos(k30);
  const double tan30 = std::tan(k30);
  auto H = [&](double a) { return 9 * a * tan30 - 6; };
  const double volume = H(10) - H(10 - 2 * (v45 - v30)) + 60 * v30;
  EXPECT_NEAR(volume, 14.39576, 1e-5);
  EXPECT_NEAR(ConvexSlab(kRect, kMixed, -d, false), volume, 1e-7 * volume);
  EXPECT_TRUE(test::IsSolid(body.get(), {14, 28, volume, 1e-6}));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-9);
  EXPECT_NEAR(box.max.z, 3 * tan30 + d, 1e-9);  // 1.96299
  EXPECT_TRUE(HasRoofNames(body.get(), 4));
  // The underside's ridge between the 30° faces ends where the 45° undersides reach it.
  bool ridge = false;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    roofFaceName a = ReadRoofFaceName(edge->GetFace(0)), b = ReadRoofFaceName(edge->GetFace(1));
    if (a.faceType != RoofFaceBottom || b.faceType != RoofFaceBottom) continue;
    if (a.edgeIndex % 2 != 0 || b.edgeIndex % 2 != 0) continue;
    double xa = edge->Curve()->StartPoint().x, xb = edge->Curve()->EndPoint().x;
    EXPECT_NEAR(std::min(xa, xb), 3 * tan30 + (v45 - v30), 1e-9);  // 1.78395
    EXPECT_NEAR(std::max(xa, xb), 10 - 3 * tan30 - (v45 - v30), 1e-9);
    ridge = true;
  }
  EXPECT_TRUE(ridge);
  // Soffits: the 45° undersides reach below the cut plane, the 30° ones end on it.
  double soffits = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = ReadRoofFaceName(body->GetFace(f));
    if (n.faceType != RoofFaceEave) continue;
    EXPECT_EQ(n.edgeIndex % 2, 1) << "face " << f;
    soffits += std::fabs(body->GetFace(f)->Area());
  }
  // 0.62280; the 30° eaves stand d - v30 = 1.4e-7 above the cut (v30 is truncated), which
  // leaves slivers of that order at the corners.
  EXPECT_NEAR(soffits, 12 * (v45 - d), 1e-6);
}

struct ModeCase {
  std::string name;
  int mode;
  double fascia;
  int faces, edges;
  double volumeTolerance;
};

class RoofMixedModes : public ::testing::TestWithParam<ModeCase> {};

// The same footprint in the other eave cut modes. Mode 1 with a fascia deeper than the
// thinnest vertical thickness cuts where mode 0 does; zero fascia cuts both shells at z = 0.
// The square mode's walls lean with the slopes; its four corner steps are closed by the supply
// triangles through three corners of the step, which the envelope of half-spaces does not
// follow exactly (1.8e-4 mm³ in all against 13.9 mm³), hence its looser tolerance.
TEST_P(RoofMixedModes, ValidNamedSlab) {
  const ModeCase& c = GetParam();
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.angles = kMixed;
  in.mode = c.mode;
  in.fascia = c.fascia;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  bool zero = c.mode != 0 && c.fascia == 0;
  double cut = -std::min(c.mode == 1 ? c.fascia : 1e300, kT / std::cos(k30));
  if (c.mode == 2) cut = -std::cos(k45) * std::min(kT, c.fascia);
  if (zero) cut = 0;
  double volume = ConvexSlab(kRect, kMixed, cut, c.mode == 2);
  EXPECT_TRUE(test::IsSolid(body.get(), {c.faces, c.edges, volume, c.volumeTolerance}));
  EXPECT_TRUE(HasRoofNames(body.get(), 4, zero ? RoofFaceEave : RoofFaceSide));
  if (c.mode == 2) {
    EXPECT_EQ(CountFaces(body.get(), RoofFaceSupply), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RoofMixedModes,
                         ::testing::Values(ModeCase{"FasciaEqualsMode0", 1, 0.3, 14, 28, 1e-6},
                                           ModeCase{"ShallowFascia", 1, 0.1, -1, -1, 1e-6},
                                           ModeCase{"Square", 2, 0.3, 18, 32, 2e-5},
                                           ModeCase{"ZeroFascia", 1, 0, -1, -1, 1e-6}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return i.param.name; });

// The mixed rectangle at the size users give, 10 m x 6 m with a 200 mm slab, in every mode.
TEST(RoofMixedBody, MixedRectangleAtMillimetres) {
  const double s = 1000;
  std::vector<CVec2<double>> pts{P(0, 0), P(10 * s, 0), P(10 * s, 6 * s), P(0, 6 * s)};
  Owned<CPolygon> footprint(Outline(pts));
  for (int mode : {0, 1, 2}) {
    RoofInput in;
    in.angles = kMixed;
    in.thickness = kT * s;
    in.mode = mode;
    in.fascia = 300;
    auto builder = MakeBuilder(footprint.get(), in);
    Owned<CBrepBody> body(builder->CreateRoof());
    ASSERT_NE(body, nullptr) << "mode " << mode << " error " << builder->getError();
    double cut = mode == 2 ? -std::cos(k45) * kT * s : -kT * s / std::cos(k30);
    double volume = ConvexSlab(pts, kMixed, cut, mode == 2, kT * s);
    EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, mode == 2 ? 2e-5 : 1e-6}))
        << "mode " << mode;
    EXPECT_TRUE(HasRoofNames(body.get(), 4)) << "mode " << mode;
  }
}

// The collapsed ridge of the narrow rectangle in the finished slab.
TEST(RoofMixedBody, CollapsedRidgeSlab) {
  std::vector<CVec2<double>> pts{P(0, 0), P(3.52, 0), P(3.52, 6), P(0, 6)};
  Owned<CPolygon> footprint(Outline(pts));
  RoofInput in;
  in.angles = kMixed;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  double volume = ConvexSlab(pts, kMixed, -kT / std::cos(k30), false);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-6}));
  EXPECT_TRUE(HasRoofNames(body.get(), 4));
}

// An L of two 6-wide arms with its far short edge at 60° among 30° edges. With equal arms the
// roof is the higher of the two arms' hip roofs (the valley runs where they meet), and so is
// the underside; the 60° face is the one moved.
TEST(RoofMixedBody, SteepAndShallowCorner) {
  std::vector<CVec2<double>> pts{P(0, 0), P(10, 0), P(10, 6), P(6, 6), P(6, 12), P(0, 12)};
  Owned<CPolygon> footprint(Outline(pts));
  std::vector<double> angles{k30, k60, k30, k30, k30, k30};

  ShellRun run(footprint.get(), angles);
  ASSERT_NE(run.top, nullptr);
  CBrepBody* shell = run.Build();
  ASSERT_NE(shell, nullptr);
  int moved = 0;
  for (long long v : run.generator.faceOffsets()) moved += v != run.generator.commonOffset();
  EXPECT_EQ(moved, 1);
  for (int e = 0; e < shell->EdgeCount(); ++e) {
    CEdge* edge = shell->GetEdge(e);
    roofEdgeName name = ReadRoofEdgeName(edge);
    // Open edges are the eaves and the steps; every other edge has its two faces again.
    if (edge->IsSideEmpty(0) || edge->IsSideEmpty(1)) {
      EXPECT_TRUE(name.edgeType == RoofEdgeBoundary || name.edgeType == RoofEdgeOffsetJoin)
          << "edge " << e;
    }
    if (e >= run.top->EdgeCount()) {
      EXPECT_TRUE(name.edgeType == RoofEdgeOffsetTrim || name.edgeType == RoofEdgeOffsetJoin ||
                  name.edgeType == RoofEdgeShared)
          << "new edge " << e;
    }
  }

  auto planes = [](const std::vector<CVec2<double>>& q, const std::vector<double>& a, bool under) {
    std::vector<SlabPlane> out;
    for (size_t i = 0; i < q.size(); ++i)
      out.push_back(
          EdgePlane(q[i], q[(i + 1) % q.size()], a[i], under ? TruncatedOffset(kT, a[i]) : 0));
    return out;
  };
  std::vector<CVec2<double>> r1{P(0, 0), P(10, 0), P(10, 6), P(0, 6)};
  std::vector<CVec2<double>> r2{P(0, 0), P(6, 0), P(6, 12), P(0, 12)};
  std::vector<double> a1{k30, k60, k30, k30}, a2(4, k30);
  auto t1 = planes(r1, a1, false), t2 = planes(r2, a2, false);
  auto u1 = planes(r1, a1, true), u2 = planes(r2, a2, true);
  auto env = [](const std::vector<SlabPlane>& ps, double x, double y) {
    double z = 1e300;
    for (auto& p : ps) z = std::min(z, p.At(x, y));
    return z;
  };
  double cut = -kT / std::cos(k30);
  std::vector<SlabPlane> all = t1;
  for (auto* v : {&t2, &u1, &u2}) all.insert(all.end(), v->begin(), v->end());
  all.push_back({0, 0, cut});
  double volume = SlabVolume(
      {{0, 6, 0, 10}, {6, 12, 0, 6}},
      [&](double x, double y) { return std::max(env(t1, x, y), env(t2, x, y)); },
      [&](double x, double y) {
        return std::max({env(u1, x, y), env(u2, x, y), cut});
      },
      all);

  RoofInput in;
  in.angles = angles;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-6}));
  EXPECT_TRUE(HasRoofNames(body.get(), 6));
}

// A body without steps is returned unchanged by both supply passes, apart from its shell flag.
TEST(RoofSupplyFaces, NoStepsNoFaces) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr);
  int faces = body->FaceCount(), edges = body->EdgeCount();
  CBrepBody* b = body.get();
  body->SetIsShell(true);
  EXPECT_TRUE(CRoofBuilderTestAccess::genSupplyFacePlumb(*builder, b));
  EXPECT_FALSE(body->IsShell());
  body->SetIsShell(true);
  EXPECT_TRUE(CRoofBuilderTestAccess::genSupplyFaceSquare(*builder, b));
  EXPECT_FALSE(body->IsShell());
  EXPECT_EQ(body->FaceCount(), faces);
  EXPECT_EQ(body->EdgeCount(), edges);
  CBrepBody* none = nullptr;
  EXPECT_FALSE(CRoofBuilderTestAccess::genSupplyFaceSquare(*builder, none));
}

}  // namespace
}  // namespace ormo
