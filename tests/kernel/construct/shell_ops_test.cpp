/*
 * Checks operations that start from an open shell: moving it along a vector to sweep out a solid,
 * offsetting it against its normals, and using it to split a box. Square and Ridge supply the
 * simple shells, one flat face and two faces that meet on a diagonal. The normals carry much of
 * the meaning, since they decide which way an offset moves and which part of a split box comes
 * first. The last test meshes a box and proves from the triangles alone that the mesh is closed
 * and wound outward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/mesh.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

// A one-face shell over the square [0, s]^2 in z = 0, facing up.
Owned<CBrepBody> Square(double s) {
  GBodyBuilder builder(true, true);
  Owned<CPlane> plane(new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, CInterval<double>(0, s),
                                 CInterval<double>(0, s)));
  Vec2 p[4] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
  Owned<CPolygon> square(new CPolygon(p, 4));
  // CreateShell hands the new body back through this pointer, and the Owned returned below takes
  // it over.
  CBrepBody* out = nullptr;
  builder.CreateShell(out, plane.get(), square.get(), true, false);
  return Owned<CBrepBody>(out);
}

// Two triangles over [0, 1000]^2 meeting on the diagonal, which rises to 300 at (1000, 1000).
Owned<CBrepBody> Ridge() {
  // Both triangles are listed counter-clockwise seen from above, so both face up. They run along
  // the shared diagonal 0-2 in opposite directions, as neighbouring faces of one shell must.
  std::vector<Vec3> v{{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 300}, {0, 1000, 0}};
  Owned<CBrepBody> ground(test::BuildPlanarBody(v, {{{0, 1, 2}}, {{0, 2, 3}}}));
  // The two faces enclose no volume, so the body has to be marked as a shell and not as a solid.
  ground->SetIsShell(true);
  return ground;
}

TEST(TranslateShellBody, OneFaceShellDown) {
  Owned<CBrepBody> square = Square(1000);
  GBodyBuilder builder(true, true);
  // The two vectors place the two end copies of the shell, and walls join them along its border.
  // One square gives 1 + 1 + 4 = 6 faces.
  Owned<CBrepBody> slab(builder.TranslateShellBody(square.get(), {0, 0, 0}, {0, 0, -1000}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(slab.get(), 1000.0 * 1000 * 1000));
  ASSERT_TRUE(slab);
  EXPECT_EQ(slab->FaceCount(), 6);
  EXPECT_NEAR(test::FaceNormal(*slab, 0).z, 1, 1e-12);   // the shell itself, facing up
  EXPECT_NEAR(test::FaceNormal(*slab, 1).z, -1, 1e-12);  // its copy below, facing down
  EXPECT_TRUE(CheckWithOcct(*slab));
  // Equal vectors put both copies in the same place and leave no thickness, even though neither
  // vector is zero.
  EXPECT_EQ(builder.TranslateShellBody(square.get(), {0, 0, 1}, {0, 0, 1}), nullptr);
  EXPECT_EQ(builder.TranslateShellBody(nullptr, {0, 0, 0}, {0, 0, 1}), nullptr);
}

TEST(TranslateShellBody, GroundShell) {
  Owned<CBrepBody> ground = Ridge();
  GBodyBuilder builder(true, true);
  const double d = 250;
  Owned<CBrepBody> slab(builder.TranslateShellBody(ground.get(), {0, 0, 0}, {0, 0, -d}));
  // Under a surface over the plan: the plan's area times the depth.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(slab.get(), 1000.0 * 1000 * d));
  ASSERT_TRUE(slab);
  // Two faces above, two below and four walls round the border. The diagonal is an inner edge and
  // gets no wall.
  EXPECT_EQ(slab->FaceCount(), 2 + 2 + 4);
  EXPECT_NEAR(slab->Box().max.z, 300, 1e-9);
  // The lowest corners of the surface are at z = 0, so their copies are at -250, while the raised
  // corner sets the top at 300.
  EXPECT_NEAR(slab->Box().min.z, -d, 1e-9);
}

TEST(TranslateShellBody, GroundHoldsWhatLiesBetween) {
  Owned<CBrepBody> ground = Ridge();
  GBodyBuilder builder(true, true);
  const double d = 250;
  Owned<CBrepBody> slab(builder.TranslateShellBody(ground.get(), {0, 0, 0}, {0, 0, -d}));
  ASSERT_TRUE(slab);
  CPositionJudge judge;
  // Over the plan the surface is z = 0.3 * min(x, y) (the ridge on the diagonal).
  for (Vec2 p : {Vec2{750, 250}, Vec2{250, 750}, Vec2{500, 500}, Vec2{900, 100}}) {
    // At (750, 250) the surface is at 75 and its copy at 75 - 250 = -175, so the probes are at 74
    // and 76, then at -174 and -176. The point (500, 500) lies on the diagonal and tests the edge
    // between the two faces.
    double z = 0.3 * std::min(p.x, p.y);
    EXPECT_EQ(judge.GetPointBodyPosition({p.x, p.y, z - 1}, slab.get()), kPtInside);
    EXPECT_EQ(judge.GetPointBodyPosition({p.x, p.y, z + 1}, slab.get()), kPtOutside);
    EXPECT_EQ(judge.GetPointBodyPosition({p.x, p.y, z - d + 1}, slab.get()), kPtInside);
    EXPECT_EQ(judge.GetPointBodyPosition({p.x, p.y, z - d - 1}, slab.get()), kPtOutside);
  }
}

// The normal side of a shell, as the Booleans read it: ShellSplitBody puts the part of a box on
// that side first; here it is the part towards -y.
void ExpectFirstPartTowardsMinusY(const CBrepBody& shell, const CBrepBody& box) {
  CBooleanOperate op(true, true, true, true);
  CBrepBody* parts[2] = {nullptr, nullptr};
  op.ShellSplitBody(&shell, &box, parts, 3);
  // Both parts get their owners before the checks, so neither leaks if the first ASSERT leaves the
  // function.
  Owned<CBrepBody> first(parts[0]), second(parts[1]);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Both ends of the y range are compared, because a slanted cut gives parts whose ranges overlap.
  EXPECT_LT(first->Box().min.y, second->Box().min.y);
  EXPECT_LT(first->Box().max.y, second->Box().max.y);
}

TEST(ShellNormals, ExtrudedChainFacesRight) {
  // The chain runs towards +x, so its right side is -y. The shell reaches 1000 or more past the
  // box in x and in z, which makes it cut right through.
  Vec2 p[2] = {{-1000, 0}, {3000, 0}};
  Owned<CCoedgeList> chain(new CCoedgeList(p, 2));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> shell(
      builder.ExtrudeShellBody(CCoord3<double>({0, 0, -1000}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
                               chain.get(), {0, 0, 1}, 4000));
  ASSERT_TRUE(shell);
  Vec3 corners[8] = {{0, -500, 0},    {1000, -500, 0},    {1000, 500, 0},    {0, 500, 0},
                     {0, -500, 1000}, {1000, -500, 1000}, {1000, 500, 1000}, {0, 500, 1000}};
  Owned<CBrepBody> box(builder.AxisAlignedBox(corners));
  ASSERT_TRUE(box);
  ExpectFirstPartTowardsMinusY(*shell, *box);
}

TEST(ShellNormals, LeftDitchWallFacesTheAxis) {
  // A left ditch wall as the ditch builder sweeps it: run 500 out to the left and rise 1000,
  // lengthened three wall lengths beyond each end, the profile taken from its top down.
  const double run = 500, rise = 1000, s = 3;
  // With these numbers the profile runs from (2000, 4000) down to (-1500, -3000), a straight line
  // through the origin that rises 2 for every 1 outwards.
  Vec2 p[2] = {{(1 + s) * run, (1 + s) * rise}, {-s * run, -s * rise}};
  Owned<CCoedgeList> profile(new CCoedgeList(p, 2));
  Owned<CLine3d> path(new CLine3d({-5000, 0, 0}, {6000, 0, 0}));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> wall(
      builder.SweepShellBody(profile.get(), {path.get()}, {0, 0, 1}, kSweepKeepReference, nullptr));
  ASSERT_TRUE(wall);
  EXPECT_GT(wall->Box().max.y, run);  // it rises to +y
  // Between z = 200 and z = 800 the wall crosses the box from y = 100 to y = 400. The part towards
  // -y then spans -1000 to 400 and the other one 100 to 1000.
  Vec3 corners[8] = {{0, -1000, 200}, {1000, -1000, 200}, {1000, 1000, 200}, {0, 1000, 200},
                     {0, -1000, 800}, {1000, -1000, 800}, {1000, 1000, 800}, {0, 1000, 800}};
  Owned<CBrepBody> box(builder.AxisAlignedBox(corners));
  ASSERT_TRUE(box);
  ExpectFirstPartTowardsMinusY(*wall, *box);
}

TEST(OffsetShell, OneFaceMovesIntoTheMaterial) {
  Owned<CBrepBody> square = Square(1000);
  GBodyBuilder builder(true, true);
  // A positive distance moves the shell against its normal: the square faces up and goes down to z
  // = -2000, still facing up.
  Owned<CBrepBody> below(builder.OffsetShell(square.get(), 2000));
  EXPECT_TRUE(test::IsShellCheckedByOcct(below.get()));
  ASSERT_TRUE(below);
  ASSERT_EQ(below->FaceCount(), 1);
  // FaceNormal also gives back, through its last argument, the point of the face at which it took
  // the normal.
  Vec3 p;
  EXPECT_NEAR(test::FaceNormal(*below, 0, &p).z, 1, 1e-12);
  EXPECT_NEAR(p.z, -2000, 1e-9);
  // The result may carry a looser tolerance than its source, but by no more than this factor.
  EXPECT_LE(below->DistEpsilon(), 10000 * square->DistEpsilon());
}

TEST(OffsetShell, CurvedFaceThroughTheKernel) {
  // A quarter of a cylinder wall of radius 1000, facing out: moved 100 inwards.
  CArc2d quarter({0, 0}, 1000, CInterval<double>(0, 500 * kPi), 1);
  Owned<CCylinder> cylinder(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
                                          CInterval<double>(0, 2000), &quarter));
  // In (u, v) the wall is a plain rectangle: u is the arc length, 500 * kPi for a quarter of
  // radius 1000, and v is the height.
  Vec2 p[4] = {{0, 0}, {500 * kPi, 0}, {500 * kPi, 2000}, {0, 2000}};
  Owned<CPolygon> band(new CPolygon(p, 4));
  GBodyBuilder builder(true, true);
  CBrepBody* out = nullptr;
  ASSERT_TRUE(builder.CreateShell(out, cylinder.get(), band.get(), true, false));
  Owned<CBrepBody> wall(out);
  Owned<CBrepBody> inner(builder.OffsetShell(wall.get(), 100));
  EXPECT_TRUE(test::IsShellCheckedByOcct(inner.get()));
  ASSERT_TRUE(inner);
  ASSERT_EQ(inner->FaceCount(), 1);
  Vec3 at;
  Vec3 n = test::FaceNormal(*inner, 0, &at);
  // Facing out means that the material lies towards the axis, so the radius shrinks to 1000 - 100
  // = 900.
  EXPECT_NEAR(std::hypot(at.x, at.y), 900, 1e-3);
  // A positive product with the direction away from the axis shows that the face was moved but not
  // turned over.
  EXPECT_GT(n * Vec3(at.x, at.y, 0), 0);
  // The quarter arc shrinks with the radius to 900 * kPi / 2 = 450 * kPi, while the height of 2000
  // stays.
  EXPECT_NEAR_REL(inner->SurfaceArea(), 450 * kPi * 2000, 1e-6);
}

TEST(OffsetShell, GroundKeepsItsFaceOrder) {
  Owned<CBrepBody> ground = Ridge();
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> below(builder.OffsetShell(ground.get(), 200));
  ASSERT_TRUE(below);
  ASSERT_EQ(below->FaceCount(), 2);
  for (int f = 0; f < 2; ++f) {
    Vec3 was, now;
    test::FaceNormal(*ground, f, &was);
    Vec3 n = test::FaceNormal(*below, f, &now);
    EXPECT_GT(n.z, 0);
    EXPECT_LT(now.z, was.z);
    // The diagonal x = y separates the two faces, so this comparison shows that face f is still on
    // the side its source was on.
    EXPECT_EQ(now.x > now.y, was.x > was.y);
  }
  EXPECT_EQ(builder.OffsetShell(nullptr, 1), nullptr);
  EXPECT_EQ(builder.OffsetShell(ground.get(), NAN), nullptr);
}

TEST(CMeshParameter, BoxMeshIsClosedAndOutward) {
  GBodyBuilder builder(true, true);
  Vec3 corners[8] = {{0, 0, 0},    {1000, 0, 0},    {1000, 2000, 0},    {0, 2000, 0},
                     {0, 0, 3000}, {1000, 0, 3000}, {1000, 2000, 3000}, {0, 2000, 3000}};
  Owned<CBrepBody> box(builder.AxisAlignedBox(corners));
  ASSERT_TRUE(box);
  CMeshParameter mesh(500.0, kPi / 4, kDiscreteAbsolute);
  // v and n hold three floats for each vertex, and t holds three vertex indices for each triangle,
  // so vertex i begins at v[3 * i].
  std::vector<float> v, n;
  std::vector<int> t;
  ASSERT_TRUE(mesh.GetMeshAndLines(box.get(), v, n, t, nullptr, 0, nullptr));
  ASSERT_EQ(t.size() % 3, 0u);
  EXPECT_EQ(v.size(), n.size());
  double area = 0, volume = 0;
  std::map<std::tuple<long, long, long>, int> ids;
  // Gives vertices at the same place, rounded to whole units, the same number. Faces may each
  // bring their own copy of a corner, and without this welding their triangles would share no
  // edges.
  auto id = [&](int i) {
    auto key = std::make_tuple(std::lround(v[3 * i]), std::lround(v[3 * i + 1]),
                               std::lround(v[3 * i + 2]));
    // emplace leaves an existing entry alone and returns it, so a new place gets the next free
    // number and a known one keeps its own.
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> uses;
  for (size_t k = 0; k < t.size(); k += 3) {
    Vec3 a{v[3 * t[k]], v[3 * t[k] + 1], v[3 * t[k] + 2]};
    Vec3 b{v[3 * t[k + 1]], v[3 * t[k + 1] + 1], v[3 * t[k + 1] + 2]};
    Vec3 c{v[3 * t[k + 2]], v[3 * t[k + 2] + 1], v[3 * t[k + 2] + 2]};
    area += ((b - a) ^ (c - a)).Length() / 2;
    // Here * is the dot and ^ the cross product, so this is the signed volume of the tetrahedron
    // from the origin to the triangle. Over a closed mesh wound outward the parts add up to the
    // enclosed volume, here 6e9.
    volume += a * (b ^ c) / 6;
    for (int j = 0; j < 3; ++j) {
      int p = id(t[k + j]), q = id(t[k + (j + 1) % 3]);
      // The smaller number goes first, so an edge counts as the same one whichever way a triangle
      // runs along it.
      ++uses[{std::min(p, q), std::max(p, q)}];
    }
  }
  EXPECT_NEAR_REL(area, 2 * (1000.0 * 2000 + 2000.0 * 3000 + 1000.0 * 3000), 1e-6);
  EXPECT_NEAR_REL(volume, 1000.0 * 2000 * 3000, 1e-6);  // positive: wound outward
  // In a closed mesh each edge belongs to exactly two triangles: one use would mean a gap, three
  // or more an overlap.
  for (const auto& u : uses) EXPECT_EQ(u.second, 2);
  for (size_t i = 0; i < v.size(); i += 3) {
    bool onFace = std::fabs(v[i]) < 1e-3 || std::fabs(v[i] - 1000) < 1e-3 ||
                  std::fabs(v[i + 1]) < 1e-3 || std::fabs(v[i + 1] - 2000) < 1e-3 ||
                  std::fabs(v[i + 2]) < 1e-3 || std::fabs(v[i + 2] - 3000) < 1e-3;
    EXPECT_TRUE(onFace);
  }
  // Relative deflection: a fraction of the box's diagonal, here coarse enough for two triangles
  // per face.
  CMeshParameter relative(0.5, kPi / 4, kDiscreteRelative);
  ASSERT_TRUE(relative.GetMeshAndLines(box.get(), v, n, t, nullptr, 0, nullptr));
  EXPECT_EQ(t.size(), 6u * 2 * 3);
  EXPECT_FALSE(mesh.GetMeshAndLines(nullptr, v, n, t, nullptr, 0, nullptr));
  // The vectors still held the previous mesh, so this shows that a failed call empties them.
  EXPECT_TRUE(v.empty() && t.empty());
}

}  // namespace
}  // namespace ormo
