/*
 * Builds polyhedra, cuboids, extrusions and B-rep bodies, then checks them mainly by converting
 * between forms and comparing volumes, face counts and validity with values worked out by hand. A
 * typical test makes a body, calls CreateBrepBody on it and measures the result; the primitive
 * tests go the other way with CreatePrimitiveBody and, for flat-faced solids, back again. Bodies
 * are heap objects released either by an Owned wrapper at the end of its scope or by a direct
 * Free, so each conversion or clone needs its own release. Later tests feed in null, NaN and
 * degenerate data, where the calls must report failure through their results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

// The unit cube as a polyhedron, facet by facet; with fewer facets when asked.
CPolyhedronBody* PolyCube(int facets = 6) {
  CPolyhedronBody* body = new CPolyhedronBody();
  body->BuildVertexKDTree();
  std::vector<CPolyhedralVertex*> v;
  // Bit 1 of i gives y, bit 2 gives z, and x is the exclusive or of bits 0 and 1, so each square
  // is walked round instead of zigzag. For example i = 6 gives (1,1,1).
  for (int i = 0; i < 8; ++i) {
    v.push_back(body->AddVertex(
        V3(i & 1 ? (i & 2 ? 0 : 1) : (i & 2 ? 1 : 0), i & 2 ? 1 : 0, i & 4 ? 1 : 0)));
    // The extra 1e-5 lets a vertex absorb a point added slightly off it later, which
    // CubeFromVertices relies on.
    v.back()->SetDistEpsilon(body->DistEpsilon() + 1e-5);
  }
  // Corners as in the B-rep cube: 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), then the top.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  // The faces wind counterclockwise seen from outside, so neighbours run their shared edge in
  // opposite directions: the bottom has 1->0 and the next side 0->1. Asking for 5 facets drops the
  // last row, the side at x = 0, and leaves the body open.
  for (int f = 0; f < facets; ++f) {
    CPolyhedralLoop* loop = body->AddFace()->AddLoop();
    for (int k = 0; k < 4; ++k)
      loop->AddEdge(new CPolyhedralEdge(v[faces[f][k]], v[faces[f][(k + 1) % 4]]));
  }
  // Pairing needs the edges of both neighbouring faces, so it waits until the last face is in. The
  // result is ignored here, which lets an open body be returned too; tests that care call
  // SetTwinEdges again.
  body->SetTwinEdges(false);
  body->CalFacesPlaneCoef(true);
  return body;
}

TEST(PolyhedronBody, CubeFromVertices) {
  CPolyhedronBody* cube = PolyCube();
  test::Owned<CPolyhedronBody> releaseCube(cube);
  EXPECT_EQ(cube->VertexCount(), 8);
  // The codes the tests compare are 1301 for a polyhedron, 1302 for a cuboid, 1303 for an
  // extrusion and 1308 for a B-rep.
  EXPECT_EQ(cube->Type(), 1301);
  // The point lies 1e-6 from vertex 6, inside its widened tolerance, so the existing vertex comes
  // back and the count stays 8.
  CPolyhedralVertex* again = cube->AddVertex(V3(1, 1, 1) + V3(1e-6, 0, 0));
  EXPECT_EQ(again, cube->GetVertex(6));
  EXPECT_EQ(cube->VertexCount(), 8);
  EXPECT_EQ(cube->FaceCount(), 6);
  EXPECT_TRUE(cube->IsClosed());
  EXPECT_TRUE(cube->SetTwinEdges(true));
  EXPECT_TRUE(cube->IsStrictlyValid());
  // Facet 1 is the top, z = 1. With the normal pointing up the plane reads 1 * z - 1 = 0, hence c
  // = 1 and d = -1.
  EXPECT_NEAR(cube->GetFace(1)->GetPlaneCoef().c, 1.0, 1e-15);
  EXPECT_NEAR(cube->GetFace(1)->GetPlaneCoef().d, -1.0, 1e-15);
  CTopolTrack track;
  CBrepBody* brep = cube->CreateBrepBody(&track);
  test::Owned<CBrepBody> releaseBrep(brep);
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->FaceCount(), 6);
  EXPECT_EQ(brep->EdgeCount(), 12);
  EXPECT_TRUE(test::IsValidClosedSolid(*brep));
  EXPECT_NEAR_REL(brep->Volume(), 1.0, 1e-12);
  ASSERT_EQ(track.TrackStruCount(), 1);
  // The type is asserted first because the static_cast below does no check of its own.
  ASSERT_EQ(track.Back()->Type(), kTrackConversion);
  EXPECT_EQ(static_cast<CTopolTrackConversion*>(track.Back())->GetFaceMap(),
            (std::vector<int>{0, 1, 2, 3, 4, 5}));
  CBrepBody* untracked = cube->CreateBrepBody(0);
  EXPECT_EQ(untracked->FaceCount(), 6);
  untracked->Free();
  CPolyhedronBody* copy = cube->Clone();
  test::Owned<CPolyhedronBody> releaseCopy(copy);
  EXPECT_TRUE(copy->IsStrictlyValid());
  // Were the copy's twin links still pointing into the original, the twin's twin would be the
  // original's edge, and this comparison would fail.
  EXPECT_EQ(copy->GetFace(0)->GetLoop(0)->GetEdge(0)->GetTwinEdge()->GetTwinEdge(),
            copy->GetFace(0)->GetLoop(0)->GetEdge(0));
}

// The edges around the missing side have no partner, so pairing, closedness and strict validity
// must all fail.
TEST(PolyhedronBody, OpenPolyhedronIsNotStrictlyValid) {
  CPolyhedronBody* open = PolyCube(5);
  EXPECT_FALSE(open->SetTwinEdges(true));
  EXPECT_FALSE(open->IsClosed());
  EXPECT_FALSE(open->IsStrictlyValid());
  open->Free();
}

TEST(PolyhedronBody, FrustumVolume) {
  const V3 bottom[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const V3 top[4] = {{0.5, 0.5, 3}, {1.5, 0.5, 3}, {1.5, 1.5, 3}, {0.5, 1.5, 3}};
  // The top ring is passed before the bottom one, and corners of equal index lie above each other.
  CPolyhedronBody* frustum = new CPolyhedronBody(4, top, bottom);
  test::Owned<CPolyhedronBody> releaseFrustum(frustum);
  EXPECT_TRUE(frustum->IsStrictlyValid());
  CBrepBody* brep = frustum->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBrep(brep);
  ASSERT_NE(brep, nullptr);
  double h = 3, a1 = 4, a2 = 1;
  // The prismoid formula for similar sections: 3 / 3 * (4 + 1 + sqrt(4 * 1)) = 7.
  EXPECT_NEAR_REL(brep->Volume(), h / 3 * (a1 + a2 + std::sqrt(a1 * a2)), 1e-12);
  EXPECT_EQ(brep->FaceCount(), 6);
  EXPECT_NEAR(brep->GetFace(0)->Surface()->GetNormal(0, 0).z, -1, 1e-15);
  EXPECT_TRUE(test::IsValidClosedSolid(*brep));
}

TEST(CuboidBody, ThreeForms) {
  // The frame is turned a quarter about Z: the size 2 runs along +y, 3 along -x and 4 upwards.
  // From (1,2,3) the box therefore spans x -2 to 1, y 2 to 4 and z 3 to 7, as checked further
  // down.
  CCoord3<double> frame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  CCuboidBody* box = new CCuboidBody(frame, V3(2, 3, 4));
  test::Owned<CCuboidBody> releaseBox(box);
  EXPECT_EQ(box->Type(), 1302);
  EXPECT_NEAR_REL(box->Volume(), 24.0, 1e-15);
  EXPECT_TRUE(box->IsValid(0x101F));
  EXPECT_TRUE(box->IsStrictlyValid());
  CBrepBody* brep = box->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBrep(brep);
  EXPECT_NEAR_REL(brep->Volume(), 2.0 * 3.0 * 4.0, 1e-12);
  EXPECT_TRUE(test::HasVolume(*box, 24.0, 1e-9));
  EXPECT_TRUE(test::IsOcctValid(*box));
  // Faces: bottom, top, then the sides over the base edges 0->1, 1->2, 2->3, 3->0.
  std::vector<V3> corner = box->Corners();
  ASSERT_EQ(brep->FaceCount(), 6);
  EXPECT_NEAR(brep->GetFace(0)->Surface()->GetNormal(0, 0).z, -1, 1e-15);
  EXPECT_NEAR(brep->GetFace(1)->Surface()->GetNormal(0, 0).z, 1, 1e-15);
  // Face 2 + k must reach both ends of base edge k; for k = 3 the modulo wraps to corner 0.
  for (int k = 0; k < 4; ++k) {
    CBox3<double> side = brep->GetFace(2 + k)->Box3d(true);
    EXPECT_TRUE(side.Contains(corner[k], 1e-12) && side.Contains(corner[(k + 1) % 4], 1e-12))
        << "side " << k;
  }
  EXPECT_VEC_NEAR(box->Box().min, V3(-2, 2, 3), 1e-15);
  EXPECT_VEC_NEAR(box->Box().max, V3(1, 4, 7), 1e-15);
  releaseBrep.reset();
  std::vector<V3> c = box->Corners();
  CCuboidBody* fromCorners = new CCuboidBody(c.data());
  test::Owned<CCuboidBody> releaseFromCorners(fromCorners);
  EXPECT_NEAR_REL(fromCorners->Volume(), 24.0, 1e-12);
  EXPECT_TRUE(fromCorners->IsValid(0x101F));
  // Moving one corner of eight breaks the right angles. The constructor still returns a body, and
  // it is IsValid that turns it down.
  c[6] += V3(0.5, 0, 0);
  CCuboidBody* skewed = new CCuboidBody(c.data());
  test::Owned<CCuboidBody> releaseSkewed(skewed);
  EXPECT_FALSE(skewed->IsValid(0x101F));
  CCuboidBody* aligned = new CCuboidBody(CBox3<double>({0, 0, 0}, {1, 2, 3}));
  test::Owned<CCuboidBody> releaseAligned(aligned);
  EXPECT_NEAR_REL(aligned->Volume(), 6.0, 1e-15);
  CMatrix4<double> mirror;
  // Only this entry is set, so the matrix relies on starting as the identity. A mirror reverses
  // orientation, so the B-rep made afterwards shows whether the faces still enclose a proper
  // solid; z 0 to 3 becomes -3 to 0.
  mirror(2, 2) = -1;
  ASSERT_TRUE(aligned->Transform(mirror));
  EXPECT_EQ(aligned->Type(), 1302);
  CBrepBody* mirrored = aligned->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseMirrored(mirrored);
  EXPECT_TRUE(test::IsValidClosedSolid(*mirrored));
  EXPECT_NEAR_REL(mirrored->Volume(), 6.0, 1e-12);
  EXPECT_NEAR(aligned->Box().min.z, -3, 1e-15);
}

// The caller gets a raw pointer. Whether it must release the polygon depends on the last argument
// given to CExtrudedBody.
CPolygon* Rectangle(double w, double h) {
  const CVec2<double> pts[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  return new CPolygon(pts, 4);
}

TEST(ExtrudedBody, StraightAndTilted) {
  CPolygon* section = Rectangle(2, 3);
  // Passing true leaves the section with the caller, which is why it can be used again for the
  // leaning body; passing false there hands it over.
  CExtrudedBody* prism = new CExtrudedBody(CCoord3<double>(), 4.0, section, true);
  test::Owned<CExtrudedBody> releasePrism(prism);
  EXPECT_EQ(prism->Type(), 1303);
  EXPECT_NEAR_REL(prism->Volume(), 2.0 * 3.0 * 4.0, 1e-15);
  CBrepBody* brep = prism->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBrep(brep);
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->FaceCount(), 6);
  EXPECT_EQ(brep->EdgeCount(), 12);
  EXPECT_FALSE(brep->GetFace(0)->GetSameDir());
  EXPECT_TRUE(test::IsValidClosedSolid(*brep));
  EXPECT_NEAR_REL(brep->Volume(), 24.0, 1e-12);
  releaseBrep.reset();
  releasePrism.reset();
  // The caller's section outlives the body.
  EXPECT_NEAR(section->Area(), 6.0, 1e-15);
  // A frame whose Z leans 60 degrees from the vertical, height 6 along it.
  double a = kPi / 3;
  CCoord3<double> tilted({5, 5, 0}, {1, 0, 0}, {0, 1, 0}, {std::sin(a), 0, std::cos(a)});
  CExtrudedBody* leaning = new CExtrudedBody(tilted, 6.0, section, false);
  test::Owned<CExtrudedBody> releaseLeaning(leaning);  // releases the section it took over
  // Sliding the sections sideways doesn't change the volume, so only the vertical rise counts: 6 *
  // cos(60 degrees) = 3, times the area 6, gives 18.
  EXPECT_NEAR_REL(leaning->Volume(), 6.0 * 3.0, 1e-12);
  EXPECT_TRUE(test::HasVolume(*leaning, 6.0 * 3.0, 1e-9));
  EXPECT_TRUE(test::IsOcctValid(*leaning));
  CBrepBody* lb = leaning->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseLb(lb);
  ASSERT_NE(lb, nullptr);
  EXPECT_TRUE(test::IsValidClosedSolid(*lb));
  EXPECT_NEAR_REL(lb->Volume(), 6.0 * 3.0, 1e-12);
  EXPECT_NEAR(leaning->Box().max.z, 3.0, 1e-12);
}

TEST(ExtrudedBody, DownwardAndWithHole) {
  CPolygon* section = Rectangle(4, 4);
  CLoop* hole = new CLoop();
  // The hole's corners run clockwise, against the outer rectangle.
  const CVec2<double> h[4] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
  for (int k = 0; k < 4; ++k) hole->AddCurve(new CLine2d(h[k], h[(k + 1) % 4]), false);
  section->AddLoop(hole, true);
  // A negative height extrudes below the frame's plane, yet the B-rep must still have a positive
  // volume: (16 - 1) * 2 = 30.
  CExtrudedBody* down = new CExtrudedBody(CCoord3<double>(), -2.0, section, false);
  test::Owned<CExtrudedBody> releaseDown(down);
  CBrepBody* brep = down->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBrep(brep);
  ASSERT_NE(brep, nullptr);
  // Four outer sides, four hole sides and two caps.
  EXPECT_EQ(brep->FaceCount(), 10);
  EXPECT_TRUE(test::IsValidClosedSolid(*brep));
  EXPECT_NEAR_REL(brep->Volume(), 15.0 * 2.0, 1e-12);
  EXPECT_NEAR(down->Box().min.z, -2.0, 1e-15);
}

TEST(PrimitiveBody, LShapedPrismBecomesAPolyhedron) {
  const CVec2<double> l[6] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
  CPolygon* section = new CPolygon(l, 6);
  CExtrudedBody* prism = new CExtrudedBody(CCoord3<double>(), 2.0, section, false);
  test::Owned<CExtrudedBody> releasePrism(prism);
  CBrepBody* brep = prism->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBrep(brep);
  CBody* primitive = brep->CreatePrimitiveBody();
  test::Owned<CBody> releasePrimitive(primitive);
  ASSERT_NE(primitive, nullptr);
  EXPECT_EQ(primitive->Type(), 1301);
  EXPECT_TRUE(primitive->IsStrictlyValid());
  CBrepBody* back = primitive->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBack(back);
  // The L has area 3 * 1 + 1 * 1 = 4 and height 2. Its six sides and two caps give the 8 faces
  // below, so the round trip neither splits nor loses a face.
  EXPECT_NEAR_REL(back->Volume(), 4.0 * 2.0, 1e-12);
  EXPECT_EQ(back->FaceCount(), 8);
}

TEST(Bodies, TransformsAreRigidOnly) {
  CPolyhedronBody* cube = PolyCube();
  test::Owned<CPolyhedronBody> releaseCube(cube);
  CMatrix4<double> shear;
  // An off-diagonal 1 changes lengths and angles, so Transform must refuse it. The mirror below
  // keeps lengths and is accepted although it reverses orientation.
  shear(1, 0) = 1;
  EXPECT_FALSE(cube->Transform(shear));
  CMatrix4<double> mirror;
  mirror(0, 0) = -1;
  ASSERT_TRUE(cube->Transform(mirror));
  EXPECT_TRUE(cube->IsStrictlyValid());
  // Negating 0 and 1 is exact, so the tolerance can be zero.
  EXPECT_VEC_NEAR(cube->Box().min, V3(-1, 0, 0), 0);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(PrimitiveBody, CylinderStaysABrep) {
  CBrepBody* cyl = test::MakeCylinder();
  test::Owned<CBrepBody> releaseCyl(cyl);
  CBody* primitive = cyl->CreatePrimitiveBody();
  test::Owned<CBody> releasePrimitive(primitive);
  ASSERT_NE(primitive, nullptr);
  EXPECT_EQ(primitive->Type(), 1308);
  // The result must be a separate object, since both wrappers release what they hold.
  EXPECT_NE(primitive, cyl);
  EXPECT_NEAR_REL(static_cast<CBrepBody*>(primitive)->Volume(), 2 * kPi, 1e-9);
}

// Vertex lookup by cubes: points within the tolerance merge across a cube's face, points
// just beyond it do not, a vertex's own larger tolerance widens its reach, and a column of
// points sharing x and y stays distinct (the lookup must not scan them all, as a staircase of
// many treads running along y has).
TEST(PolyhedronBody, VerticesMergeWithinTheirToleranceAcrossCubes) {
  CPolyhedronBody* poly = new CPolyhedronBody();
  const double tol = poly->DistEpsilon();
  // This point and the next lie 0.8 * tol apart on opposite sides of x = 0, so a lookup confined
  // to one cube would miss the match. The third is 2 * tol away in z and must become a new vertex.
  CPolyhedralVertex* a = poly->AddVertex(V3(-0.4 * tol, 0, 5));
  EXPECT_EQ(poly->AddVertex(V3(0.4 * tol, 0, 5)), a);
  EXPECT_NE(poly->AddVertex(V3(-0.4 * tol, 0, 5 + 2 * tol)), a);
  CPolyhedralVertex* wide = poly->AddVertex(V3(1000, 1000, 1000));
  // With its own tolerance of 0.01 this vertex takes in a point 0.006 away but not one 0.02 away.
  wide->SetDistEpsilon(0.01);
  EXPECT_EQ(poly->AddVertex(V3(1000.006, 1000, 1000)), wide);
  EXPECT_NE(poly->AddVertex(V3(1000.02, 1000, 1000)), wide);
  // Column point i gets index before + i, as long as none of the 20000 points merge; they are 0.5
  // apart in z.
  const int before = poly->VertexCount();
  for (int i = 0; i < 20000; ++i) poly->AddVertex(V3(7, 3, 0.5 * i));
  EXPECT_EQ(poly->VertexCount(), before + 20000);
  EXPECT_EQ(poly->AddVertex(V3(7, 3, 0.5 * 777 + 0.5 * tol)), poly->GetVertex(before + 777));
  CPolyhedronBody* copy = poly->Clone();
  // The clone must find its own vertex, not the original's, at the same index: i = 123 lies at z =
  // 61.5.
  EXPECT_EQ(copy->AddVertex(V3(7, 3, 0.5 * 123)), copy->GetVertex(before + 123));
  copy->Free();
  poly->Free();
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(Bodies, BadInputGivesInvalidOrNullNotACrash) {
  CPolyhedronBody* poly = new CPolyhedronBody();
  EXPECT_EQ(poly->AddVertex(V3(NAN, 0, 0)), nullptr);
  CPolyhedralLoop* loop = poly->AddFace()->AddLoop();
  CPolyhedralVertex* a = poly->AddVertex(V3(0, 0, 0));
  // One edge lacks its end and the other its start. They are given to the loop all the same, so
  // the later calls have to cope with null vertices; a null edge itself is refused with -1.
  loop->AddEdge(new CPolyhedralEdge(a, nullptr));
  loop->AddEdge(new CPolyhedralEdge(nullptr, a));
  EXPECT_EQ(loop->AddEdge(nullptr), -1);
  EXPECT_FALSE(poly->CalFacesPlaneCoef(true));
  EXPECT_FALSE(poly->IsStrictlyValid());
  EXPECT_FALSE(poly->IsValid(0x101F));
  EXPECT_EQ(poly->CreateBrepBody(false), nullptr);
  EXPECT_EQ(poly->CreatePrimitiveBody(), nullptr);
  // The vertex at the origin is still in the body, so its box isn't empty even though the face is
  // unusable.
  EXPECT_FALSE(poly->Box().IsEmpty());
  poly->Free();

  // The cast selects the constructor that takes a corner array.
  CCuboidBody* none = new CCuboidBody(static_cast<const CVec3<double>*>(nullptr));
  EXPECT_FALSE(none->IsValid(0x101F));
  none->Free();
  CCuboidBody* flat = new CCuboidBody(CCoord3<double>(), V3(1, 1, 0));
  EXPECT_FALSE(flat->IsValid(0x101F));
  flat->Free();

  // Without a section the body still exists, but it is empty, with zero volume and no B-rep.
  CExtrudedBody* empty = new CExtrudedBody(CCoord3<double>(), 2.0, nullptr, true);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_EQ(empty->CreateBrepBody(false), nullptr);
  EXPECT_EQ(empty->Volume(), 0.0);
  EXPECT_FALSE(empty->IsValid(0x101F));
  empty->Free();
  // Passing false gives the new rectangle to the body, so nothing else has to release it.
  CExtrudedBody* nan = new CExtrudedBody(CCoord3<double>(), NAN, Rectangle(1, 1), false);
  EXPECT_EQ(nan->CreateBrepBody(false), nullptr);
  nan->Free();

  // A body with a null edge curve and a face without surface: invalid, reported, no crash.
  CBrepBody* cube = test::MakeCube();
  cube->GetFace(0)->SetSurface(nullptr);
  cube->GetEdge(3)->SetCurve(nullptr);
  std::ostringstream report;
  EXPECT_FALSE(cube->IsValid(0x101F, &report));
  EXPECT_FALSE(cube->IsStrictlyValid());
  EXPECT_FALSE(report.str().empty());
  // These calls have no expected values: getting through them with the null surface and curve in
  // place is the check. FixBREP, in contrast, must report that it failed.
  cube->CalDisEpsilon();
  cube->Box();
  cube->Volume();
  cube->MergeFaces(g_DistEpsilon, g_AngleEpsilon);
  cube->MergeEdges(g_DistEpsilon, g_AngleEpsilon);
  EXPECT_FALSE(cube->FixBREP());
  cube->Free();
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(PrimitiveBody, CylinderOverALineCountsAsFlat) {
  // The cube with its front face (y = 0) on the cylinder over a line that sweeps the same
  // plane with the same parameters and normal: it converts to a polyhedron all the same.
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  CFace* front = cube->GetFace(2);
  const CPlane* plane = static_cast<const CPlane*>(front->Surface());
  // The line has length 1 along the first axis, so its parameter matches distance along the
  // plane's DirU.
  const CLine2d line(CVec2<double>{0, 0}, CVec2<double>{1, 0});
  // The line's axis maps to DirU and the sweep runs along DirV, so the cylinder gives the same
  // point as the plane for the same parameters, and the face's existing boundary still fits.
  front->SetSurface(new CCylinder(plane->DirU(), plane->DirV() ^ plane->DirU(), plane->DirV(),
                                  plane->Pos(), {-1, 2}, &line));
  // Checking the altered cube first means that a later failure points to the conversion, not to a
  // badly placed surface.
  ASSERT_TRUE(test::IsValidClosedSolid(*cube));
  CBody* primitive = cube->CreatePrimitiveBody();
  test::Owned<CBody> releasePrimitive(primitive);
  ASSERT_NE(primitive, nullptr);
  EXPECT_EQ(primitive->Type(), 1301);
  EXPECT_TRUE(primitive->IsStrictlyValid());
  CBrepBody* back = primitive->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBack(back);
  EXPECT_NEAR_REL(back->Volume(), 1.0, 1e-12);
}

}  // namespace
}  // namespace ormo
