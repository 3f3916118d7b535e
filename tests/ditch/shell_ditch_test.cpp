#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;
using Vec3 = CVec3<double>;

CBody* ByOffsetShell(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.CreateDitchByOffset(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                     d.bottomMargin, d.tolerance);
}

class FlatShellDitch : public ::testing::TestWithParam<test::PlacedStrip> {};

TEST_P(FlatShellDitch, IsTheTrapezoidalPrism) {
  EXPECT_TRUE(test::BuildsTheStripDitch(GetParam(), ByOffsetShell));
}

INSTANTIATE_TEST_SUITE_P(Placements, FlatShellDitch, ::testing::ValuesIn(test::StripPlacements()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellDitch, TwoFaces) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  const MainRoad d;
  Owned<CBody> ditch(ByOffsetShell(ground.get(), d));
  ASSERT_TRUE(ditch);
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
}

}  // namespace
}  // namespace ormo
namespace ormo {
TEST(ShellDitchDebug, Rotated) {
  const test::PlacedStrip c = test::StripPlacements()[4];
  const CCoord3<double> place = c.Frame();
  test::Owned<CBrepBody> ground(test::StripGround());
  ground->Transform(place.ToWorldMatrix());
  const test::MainRoad d = c.Road();
  std::vector<BoundaryLoop> loops; std::vector<CBrepBody*> pieces; std::vector<int> counters(4,0);
  CBrepBody* top = ClipAndClassifyDitchSides(d.start, d.end, ground->Clone(), 3000, loops, pieces, counters);
  ASSERT_TRUE(top);
  printf("top faces %d edges %d loops %zu right %d\n", top->FaceCount(), top->EdgeCount(), loops.size(), counters[1]);
  for (auto& p : loops[0]) printf("  (%g %g %g)->(%g %g %g) %d\n", p.first->StartPoint().x, p.first->StartPoint().y, p.first->StartPoint().z, p.first->EndPoint().x, p.first->EndPoint().y, p.first->EndPoint().z, p.second);
  GBodyBuilder b(true, true);
  CBrepBody* moved = b.OffsetShell(ground.get(), 1000);
  std::vector<BoundaryLoop> loops2; std::vector<int> counters2(4,0);
  CBrepBody* bottom = ClipAndClassifyDitchSides(d.start, d.end, moved, 1000, loops2, pieces, counters2);
  ASSERT_TRUE(bottom);
  for (auto& p : loops2[0]) printf("  (%g %g %g)->(%g %g %g) %d\n", p.first->StartPoint().x, p.first->StartPoint().y, p.first->StartPoint().z, p.first->EndPoint().x, p.first->EndPoint().y, p.first->EndPoint().z, p.second);
  CBrepBody* merged = top->Clone(); merged->MergeBody(bottom);
  CVec3<double> bc = BoxOfEdgeEndPoints(merged).Center();
  CBrepBody* band = BuildRuledSideBand(b, loops[0], loops2[0], CentreLineSenseRule(d.start, d.end, bc));
  ASSERT_TRUE(band);
  for (int f = 0; f < band->FaceCount(); ++f) { CVec3<double> m; CVec3<double> n = test::FaceNormal(*band, f, &m); printf("band face %d type %d sense %d n (%g %g %g) at (%g %g %g)\n", f, band->GetFace(f)->Surface()->Type(), band->GetFace(f)->GetSameDir(), n.x, n.y, n.z, m.x, m.y, m.z); }
  printf("band valid %d\n", band->IsValid(0x1F, &std::cout));
  StitchShells(band, top, 0.1, nullptr, true);
  printf("after top: faces %d shell %d\n", band->FaceCount(), band->IsShell());
  StitchShells(band, bottom, 0.1, nullptr, true);
  printf("after bottom: faces %d shell %d vol %g\n", band->FaceCount(), band->IsShell(), band->Volume());
  for (int f = 0; f < band->FaceCount(); ++f) { CVec3<double> m; CVec3<double> n = test::FaceNormal(*band, f, &m); printf("face %d n (%g %g %g) at (%g %g %g)\n", f, n.x, n.y, n.z, m.x, m.y, m.z); }
  band->Free(); merged->Free(); top->Free(); bottom->Free(); for (auto* p : pieces) p->Free();
}
}
namespace ormo {
TEST(ShellDitchDebug, Disc) {
  test::Owned<CBrepBody> cyl(test::MakeCylinder(1000, 1));
  test::Owned<CBrepBody> disc(cyl->GetFace(2)->CreateShell(false));
  disc->Translate({5000, 0, -1});
  const test::MainRoad d;
  GArchiBodyBuilder builder;
  test::Owned<CBody> ditch(builder.CreateDitchByOffset(disc.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin, d.tolerance));
  ASSERT_TRUE(ditch);
  printf("empty %d\n", ditch->IsEmpty());
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), kPi * 1000 * 1000 * 1000, -1));
  int status = 0;
  test::Owned<CBody> single(SingleShellDitch(builder, disc.get(), d.start, d.end, d.depth, 3000, 1000, status, [&](CBrepBody* s, double x){ return builder.OffsetShell(s, x);}));
  printf("status %d empty %d\n", status, single->IsEmpty());
  EXPECT_TRUE(test::IsDitchSolid(single.get(), kPi * 1000 * 1000 * 1000, -1));
}
TEST(ShellDitchDebug, Curved) {
  test::Owned<CBrepBody> ground(test::CylinderGround(50000, {-2000, 5000, 12000}, {-3000, 0, 3000}));
  const test::MainRoad d;
  GArchiBodyBuilder builder;
  test::Owned<CBody> ditch(builder.CreateDitchByOffset(ground.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin, d.tolerance));
  printf("curved empty %d vol %g\n", ditch->IsEmpty(), ditch->IsEmpty() ? 0.0 : static_cast<CBrepBody*>(ditch.get())->Volume());
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), -1, 1e-2));
}
}
namespace ormo {
CBrepBody* CutCornerGround(double s, double c, bool rightCorner) {
  // plan polygon counter-clockwise
  std::vector<CVec2<double>> plan;
  if (rightCorner) plan = {{-1000, -3000}, {c - 3000, -3000}, {11000, 11000 - c}, {11000, 3000}, {-1000, 3000}};
  else plan = {{-1000, -3000}, {11000, -3000}, {11000, c - 11000}, {c - 3000, 3000}, {-1000, 3000}};
  std::vector<Vec3> v; std::vector<int> loop;
  for (auto& p : plan) { loop.push_back((int)v.size()); v.push_back({p.x, p.y, s * p.y}); }
  CBrepBody* g = test::BuildPlanarBody(v, {{loop}});
  g->SetIsShell(true);
  return g;
}
TEST(ShellDitchDebug, Loft) {
  for (int rc = 0; rc < 2; ++rc) {
  test::Owned<CBrepBody> ground(rc ? CutCornerGround(0.5, 12100, true) : CutCornerGround(0.5, 11900, false));
  GArchiBodyBuilder builder;
  int status = 0;
  test::Owned<CBody> single(SingleShellDitch(builder, ground.get(), {0,0}, {10000,0}, 1000, 4000, 2000, status, [&](CBrepBody* s, double x){ return builder.OffsetShell(s, x);}));
  const double h = 1000 * std::sqrt(1.25), delta = 0.5 * 1000 / std::sqrt(1.25);
  double a = rc ? delta - 100 : 100;
  printf("status %d empty %d vol %g expect %g\n", status, single->IsEmpty(), single->IsEmpty() ? 0 : static_cast<CBrepBody*>(single.get())->Volume(), 4e7 * h - a * a * h / 6);
  EXPECT_TRUE(test::IsDitchSolid(single.get(), 4e7 * h - a * a * h / 6, -1));
  }
}
}
namespace ormo {
TEST(ShellDitchDebug, Pairs) {
  test::Owned<CBrepBody> ground(CutCornerGround(0.5, 12100, true));
  GBodyBuilder b(true, true);
  std::vector<BoundaryLoop> l1, l2; std::vector<CBrepBody*> pieces; std::vector<int> c1(4), c2(4);
  CBrepBody* top = ClipAndClassifyDitchSides({0,0},{10000,0}, ground->Clone(), 4000, l1, pieces, c1);
  CBrepBody* bottom = ClipAndClassifyDitchSides({0,0},{10000,0}, b.OffsetShell(ground.get(), 1000), 4000, l2, pieces, c2);
  for (CBrepBody* body : {top, bottom}) {
    std::vector<Vec3> v; FaceLoopVertices(*body, 0, v);
    for (size_t i = 0; i < v.size(); ++i) printf("v%zu (%g %g %g)\n", i, v[i].x, v[i].y, v[i].z);
    StripPlanes planes({0,0},{10000,0}, ground->Box(), body == top ? 4000 : 2000);
    SideRanking r = RankVerticesBySide(v, planes, body == top ? 0 : 1e-8);
    for (auto& l : r) { for (int i : l) printf("%d ", i); printf("\n"); }
  }
  StripPlanes pt({0,0},{10000,0}, ground->Box(), 4000), pb({0,0},{10000,0}, ground->Box(), 2000);
  std::vector<Vec3> vt, vb; FaceLoopVertices(*top, 0, vt); FaceLoopVertices(*bottom, 0, vb);
  auto pairs = MatchDitchCorners(RankVerticesBySide(vt, pt, 0), RankVerticesBySide(vb, pb, 1e-8));
  for (auto& p : pairs) printf("(%d,%d) ", p.x, p.y); printf("\n");
  OrientCornerPairs(pairs);
  for (auto& p : pairs) printf("(%d,%d) ", p.x, p.y); printf("\n");
  top->Free(); bottom->Free(); for (auto* p : pieces) p->Free();
}
}
