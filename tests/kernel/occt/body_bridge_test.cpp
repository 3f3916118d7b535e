/*
 * Carries bodies to Open CASCADE shapes and back and checks that counts, geometry, orientation,
 * names and volumes survive. ToShape makes a BodyShape, SourcesOf ties its parts to the body they
 * came from, and FromShape rebuilds a body from a shape, with those sources when properties must
 * follow. The other tests feed in shapes made by Open CASCADE itself, damaged or unusual bodies,
 * and the mass properties computed by both integrations. Bodies are owned by the test that made
 * them and released through Owned or Free.
 */
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>
#include <string>

#include "occt/body_bridge.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo::occt {
namespace {

const std::u16string kName = u"ROOF_TOPONAME";

// The map keeps a shared subshape once, whatever its orientation. A cube's edge used by two faces
// therefore counts once, giving 12 and not 24.
int CountOf(const TopoDS_Shape& s, TopAbs_ShapeEnum type) {
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, type, m);
  return m.Extent();
}

// With no density given, the mass is the volume, and its sign follows the orientation of the
// faces.
double OcctVolume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p);
  return p.Mass();
}

// Negating z alone makes the matrix a reflection, which turns handedness round. The transformed
// body must still have its faces outward, as the table below expects a volume of +1.
CBrepBody* MirroredCube() {
  CBrepBody* cube = test::MakeCube();
  CMatrix4<double> m;
  m(2, 2) = -1;
  cube->Transform(m);
  return cube;
}

// A reflection across the plane y = 1 of a curved fixture.
template <CBrepBody* (*Make)()>
CBrepBody* Mirrored() {
  // Row 3 holds the translation, so y becomes 2 - y: 0 goes to 2 and 1 stays where it is.
  CBrepBody* body = Make();
  CMatrix4<double> m;
  m(1, 1) = -1;
  m(3, 1) = 2;
  body->Transform(m);
  return body;
}

// The cube is freed before the shell is returned, so the shell has to live on without it.
CBrepBody* OneFaceShell() {
  CBrepBody* cube = test::MakeCube();
  CBrepBody* shell = cube->GetFace(1)->CreateShell(true);
  cube->Free();
  return shell;
}

// One body with the values expected of it. The caller of make owns the new body, and the counts
// are those of both the source body and its shape.
struct RoundTripCase {
  const char* name;
  CBrepBody* (*make)();
  int faces;
  int edges;
  double volume;  // closed form; 0 for a shell
  double relTol;  // 1e-9 planar, 1e-6 curved
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Two trips are made from one shape: the first with names on the faces only, the second after the
// edges have been named too.
TEST_P(RoundTripTest, KeepsCountsGeometryAndNames) {
  const RoundTripCase& c = GetParam();
  CBrepBody* body = c.make();
  test::Owned<CBrepBody> releaseBody(body);
  // The names hold a zero byte and a byte outside ASCII. The explicit length of 3 keeps the text
  // from ending at the zero, so a trip that treats values as C strings would be caught.
  for (int f = 0; f < body->FaceCount(); ++f)
    body->GetFace(f)->CreateGeometryProperis()->Set(
        kName, CVariant(std::string("f\0\xff", 3) + std::to_string(f)));
  ASSERT_EQ(body->FaceCount(), c.faces);
  ASSERT_EQ(body->EdgeCount(), c.edges);
  BodyShape shape = ToShape(*body);
  ASSERT_FALSE(shape.IsNull());
  EXPECT_TRUE(BRepCheck_Analyzer(shape.shape).IsValid());
  std::string report;
  EXPECT_TRUE(CheckWithOcct(*body, &report)) << report;
  EXPECT_EQ(CountOf(shape.shape, TopAbs_FACE), c.faces);
  EXPECT_EQ(CountOf(shape.shape, TopAbs_EDGE), c.edges);
  // A volume of 0 marks the shell, for which there is nothing to compare.
  if (c.volume > 0) {
    EXPECT_NEAR_REL(OcctVolume(shape.shape), c.volume, c.relTol);
  }
  ShapeSources sources = SourcesOf(*body, shape);
  ShapeBody back = FromShape(shape.shape, &sources);
  test::Owned<CBrepBody> releaseBack(back.body);
  ASSERT_NE(back.body, nullptr);
  EXPECT_EQ(back.body->FaceCount(), c.faces);
  EXPECT_EQ(back.body->EdgeCount(), c.edges);
  EXPECT_EQ(back.body->IsShell(), body->IsShell());
  EXPECT_TRUE(test::IsValidClosedSolid(*back.body) || body->IsShell());
  EXPECT_TRUE(back.body->IsValid(0x101F));
  EXPECT_TRUE(back.body->IsStrictlyValid());
  // The edge names are set after the first sources were collected, so SourcesOf runs again below
  // before the second trip.
  for (int e = 0; e < body->EdgeCount(); ++e)
    body->GetEdge(e)->CreateGeometryProperis()->Set(
        kName, CVariant(std::string("e\xff") + std::to_string(e)));
  sources = SourcesOf(*body, shape);
  // Frees the first result before back is overwritten; the owner then takes over the second one.
  releaseBack.reset();
  back = FromShape(shape.shape, &sources);
  releaseBack.reset(back.body);
  ASSERT_NE(back.body, nullptr);
  for (int f = 0; f < c.faces; ++f) {
    // Only one body went into the sources, so its operand number is 0 throughout.
    EXPECT_EQ(back.faceSources[f].operand, 0);
    int src = back.faceSources[f].index;
    // One lump, or lumps in face order: the faces keep their order.
    EXPECT_EQ(src, f);
    // Stops before a missing source is used as an index into the body.
    ASSERT_GE(src, 0);
    EXPECT_EQ(back.body->GetFace(f)->Surface()->Type(), body->GetFace(src)->Surface()->Type());
    EXPECT_EQ(back.body->GetFace(f)->GetSameDir(), body->GetFace(src)->GetSameDir());
    CVariant a, b;
    ASSERT_TRUE(back.body->GetFace(f)->GetGeometryProperis()->Get(kName, a));
    body->GetFace(src)->GetGeometryProperis()->Get(kName, b);
    EXPECT_EQ(a, b);
  }
  // Edges come by first use; the map gives each its source, the same curve.
  for (int e = 0; e < c.edges; ++e) {
    // Edges, unlike faces, may come back in another order, so the source index is looked up and
    // not assumed to equal e.
    int src = back.edgeSources[e].index;
    ASSERT_GE(src, 0) << "edge " << e;
    const CCurve3d* a = back.body->GetEdge(e)->Curve();
    const CCurve3d* b = body->GetEdge(src)->Curve();
    double same =
        (a->StartPoint() - b->StartPoint()).Length() + (a->EndPoint() - b->EndPoint()).Length();
    // The rebuilt curve may run the other way, so the ends are also compared crosswise and the
    // smaller sum counts. For a closed curve both sums are the same.
    double swapped =
        (a->StartPoint() - b->EndPoint()).Length() + (a->EndPoint() - b->StartPoint()).Length();
    EXPECT_LT(std::min(same, swapped), 1e-9) << "edge " << e;
    CVariant x, y;
    ASSERT_TRUE(back.body->GetEdge(e)->GetGeometryProperis()->Get(kName, x));
    body->GetEdge(src)->GetGeometryProperis()->Get(kName, y);
    EXPECT_EQ(x, y);
  }
  if (c.volume > 0) {
    EXPECT_NEAR_REL(back.body->Volume(), c.volume, c.relTol);
  }
  EXPECT_TRUE(CheckWithOcct(*back.body, &report)) << report;
}

// The mirrored bodies expect the same counts and the same positive volume as their originals, so a
// reflection that left the faces pointing inward would fail here. Planar bodies are held to 1e-9,
// curved ones to 1e-6.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"Cube", [] { return test::MakeCube(); }, 6, 12, 1.0, 1e-9},
        RoundTripCase{"Cylinder", test::MakeCylinder, 3, 3, 2 * kPi, 1e-6},
        RoundTripCase{"Cone", test::MakeCone, 2, 3, kPi * 3 / 3, 1e-6},
        RoundTripCase{"PlateWithHole", test::MakePlateWithHole, 10, 24, 15.0, 1e-9},
        RoundTripCase{"TwoCubes", test::MakeTwoCubes, 12, 24, 2.0, 1e-9},
        RoundTripCase{"OneFaceShell", OneFaceShell, 1, 4, 0.0, 1e-9},
        RoundTripCase{"MirroredCube", MirroredCube, 6, 12, 1.0, 1e-9},
        RoundTripCase{"MirroredCylinder", Mirrored<test::MakeCylinder>, 3, 3, 2 * kPi, 1e-6},
        RoundTripCase{"MirroredCone", Mirrored<test::MakeCone>, 2, 3, kPi * 3 / 3, 1e-6}),
    [](const auto& info) { return std::string(info.param.name); });

// A shape is built when its test runs, not when the table is set up; the volume is its closed
// form.
struct PrimitiveCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  double volume;
};

class FromShapeTest : public ::testing::TestWithParam<PrimitiveCase> {};

// No sources are passed here, as the shape never was a body of ours. Converting the result once
// more shows that the rebuilt body is also fit to go back.
TEST_P(FromShapeTest, OcctPrimitivesComeBackValid) {
  TopoDS_Shape s = GetParam().make();
  ShapeBody body = FromShape(s);
  test::Owned<CBrepBody> releaseBody(body.body);
  ASSERT_NE(body.body, nullptr);
  std::ostringstream report;
  EXPECT_TRUE(body.body->IsValid(0x101F, &report)) << report.str();
  EXPECT_TRUE(body.body->IsStrictlyValid(&report)) << report.str();
  EXPECT_FALSE(body.body->IsShell());
  EXPECT_NEAR_REL(body.body->Volume(), GetParam().volume, 1e-6);
  BodyShape again = ToShape(*body.body);
  ASSERT_FALSE(again.IsNull());
  EXPECT_TRUE(BRepCheck_Analyzer(again.shape).IsValid());
  EXPECT_NEAR_REL(OcctVolume(again.shape), GetParam().volume, 1e-6);
}

// The torus follows 2 pi^2 R r^2 with R = 3 and r = 1, about 59.2. The cone has base radius 1 and
// height 3, which gives pi.
INSTANTIATE_TEST_SUITE_P(
    Primitives, FromShapeTest,
    ::testing::Values(
        PrimitiveCase{"Box", [] { return BRepPrimAPI_MakeBox(2, 2, 2).Shape(); }, 8.0},
        PrimitiveCase{"Cylinder", [] { return BRepPrimAPI_MakeCylinder(0.5, 2).Shape(); },
                      kPi * 0.25 * 2},
        PrimitiveCase{"Cone", [] { return BRepPrimAPI_MakeCone(1, 0, 3).Shape(); }, kPi * 3 / 3},
        PrimitiveCase{"Torus", [] { return BRepPrimAPI_MakeTorus(3, 1).Shape(); },
                      2 * kPi* kPi * 3 * 1},
        PrimitiveCase{"BoxCutByCylinder",
                      [] {
                        TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
                        // The tool runs from z = -1 to z = 3 and so sticks out of the 2 high box
                        // at both ends, which avoids caps lying in the box's faces. It removes 2 *
                        // pi * 0.25, about 1.57, and leaves about 6.43.
                        gp_Ax2 axis(gp_Pnt(1, 1, -1), gp_Dir(0, 0, 1));
                        TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(axis, 0.5, 4).Shape();
                        return BRepAlgoAPI_Cut(box, tool).Shape();
                      },
                      8.0 - 2 * kPi * 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BodyServices, MassProperties) {
  // Our integration, then Open CASCADE's.
  for (bool occt : {false, true}) {
    SCOPED_TRACE(occt ? "Open CASCADE" : "ours");
    CBrepBody* cube = test::MakeCube();
    test::Owned<CBrepBody> releaseCube(cube);
    BodyMassProperties p;
    ASSERT_TRUE(occt ? ComputeMassPropertiesThroughOcct(*cube, p)
                     : ComputeMassProperties(*cube, p));
    EXPECT_NEAR_REL(p.volume, 1.0, 1e-9);
    EXPECT_NEAR_REL(p.area, 6.0, 1e-9);
    EXPECT_NEAR(p.centroid.x, 0.5, 1e-9);
    EXPECT_NEAR(p.centroid.y, 0.5, 1e-9);
    EXPECT_NEAR(p.centroid.z, 0.5, 1e-9);
    // Reversing all six faces turns the cube inside out: the volume must come back as -1, not as
    // its absolute value, and the check must reject the body.
    for (int f = 0; f < 6; ++f) cube->GetFace(f)->Reverse();
    EXPECT_NEAR_REL(occt ? BodyVolumeThroughOcct(*cube) : BodyVolume(*cube), -1.0, 1e-9);
    EXPECT_FALSE(CheckWithOcct(*cube));
    releaseCube.reset();
    CBrepBody* plate = test::MakePlateWithHole();
    const double area = occt ? BodyAreaThroughOcct(*plate) : BodyArea(*plate);
    // Two faces of 15, outer walls of 16 and hole walls of 4 make 50.
    EXPECT_NEAR_REL(area, 2 * 15.0 + 16.0 + 4.0, 1e-9);
    EXPECT_NEAR_REL(plate->SurfaceArea(), area, 1e-9);
    plate->Free();
  }
}

// A unit square on z = 0 whose first side's pcurve is a B-spline starting `lateBy` after and
// ending `shortBy` before its edge's parameter ends (two fits of one curve agree to a hair, not
// exactly).
CBrepBody* SquareWithSplineSide(double lateBy, double shortBy) {
  CBrepBody* body = new CBrepBody;
  body->SetIsShell(true);
  CFace* face = new CFace(new CPlane, false);
  CLoopEx* loop = new CLoopEx;
  // Only the knots move; the poles stay at the corners (0, 0) and (1, 0). With shortBy = 1e-4 the
  // spline still covers the whole side, but over the parameters 0 to 0.9999 while its edge runs
  // from 0 to 1.
  double start = lateBy, end = 1 - shortBy;
  loop->AddCurve(new CNurbsCurve2d(1, {{0, 0, 1}, {1, 0, 1}}, {start, start, end, end}), 0, true,
                 false);
  CVec2<double> p[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Sides 1 to 3 are plain lines; the modulo closes the loop from corner 3 back to corner 0. The
  // index k names an edge that is added only further down.
  for (int k = 1; k < 4; ++k) loop->AddCurve(new CLine2d(p[k], p[(k + 1) % 4]), k, true, false);
  face->AddLoop(loop, true);
  int f = body->AddFace(face);
  // Edges are added in the order of the sides, so that their indices match those already given to
  // the loop. The face has to be in the body first, because SetSide needs its index f. Only side 0
  // is set, since the border of a single face has no neighbour.
  for (int k = 0; k < 4; ++k) {
    CVec2<double> a = p[k], b = p[(k + 1) % 4];
    CEdge* edge = new CEdge(new CLine3d(CVec3<double>(a.x, a.y, 0), CVec3<double>(b.x, b.y, 0)));
    edge->SetSide(0, f, 0, k);
    body->AddEdge(edge);
  }
  return body;
}

// Below the range tolerance of OCCT's own range matching (1.7e-7 is the gap of a cone's section
// by a plane in the earthwork builder) the pcurve was only relabelled to its edge's range, which
// then reached past its end knots; further off it is re-parameterised either way.
TEST(BodyBridge, SplinePcurveAHairShortOfItsEdgeRangeIsAccepted) {
  // The gaps go from none at all, through the 1.7e-7 named above, to one far too wide to pass as
  // rounding.
  for (double shortBy : {0.0, 1.5e-9, 1e-8, 1.7e-7, 1e-6, 5e-6, 1e-4}) {
    SCOPED_TRACE(shortBy);
    test::Owned<CBrepBody> body(SquareWithSplineSide(0, shortBy));
    // The body must pass our own check first, so that a failure below points at the conversion and
    // not at the fixture.
    ASSERT_TRUE(body->IsValid(0x1F));
    std::string report;
    EXPECT_TRUE(CheckWithOcct(*body, &report)) << report;
  }
}

// The same gap at the other end: the first knot lies after the start of the edge's range while the
// last one meets its end.
TEST(BodyBridge, SplinePcurveStartingAHairAfterItsEdgeRangeIsAccepted) {
  for (double lateBy : {1.5e-9, 1.7e-7, 1e-6, 1e-4}) {
    SCOPED_TRACE(lateBy);
    test::Owned<CBrepBody> body(SquareWithSplineSide(lateBy, 0));
    ASSERT_TRUE(body->IsValid(0x1F));
    std::string report;
    EXPECT_TRUE(CheckWithOcct(*body, &report)) << report;
  }
}

TEST(BodyBridge, OrphanEdgesAreSkipped) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  // These two edges have a curve but no face uses them. They come after the cube's own twelve, so
  // they take the indices 12 and 13.
  int orphan = cube->AddEdge(new CLine3d({0, 0, 0}, {5, 5, 5}), false);
  cube->AddEdge(new CLine3d({0, 0, 0}, {0, 0, 1}), false);
  BodyShape shape = ToShape(*cube);
  ASSERT_FALSE(shape.IsNull());
  // A skipped edge keeps its slot, holding a null shape, so shape.edges can still be indexed by
  // the body's edge numbers.
  EXPECT_TRUE(shape.edges[orphan].IsNull());
  EXPECT_EQ(CountOf(shape.shape, TopAbs_EDGE), 12);
  for (int e = 0; e < 12; ++e) EXPECT_FALSE(shape.edges[e].IsNull());
  EXPECT_TRUE(BRepCheck_Analyzer(shape.shape).IsValid());
}

TEST(BodyBridge, BodiesWithoutGeometryGiveNullShapes) {
  // A coedge without its pcurve, an edge without its curve, a face without its surface.
  for (int what = 0; what < 3; ++what) {
    // A fresh cube for each kind of damage, so the cases do not add up.
    CBrepBody* cube = test::MakeCube();
    if (what == 0) cube->GetFace(1)->GetCoedgeEx(0, 2)->SetCurve(nullptr);
    if (what == 1) cube->GetEdge(4)->SetCurve(nullptr);
    if (what == 2) cube->GetFace(3)->SetSurface(nullptr);
    // The conversion must report the gap by a null shape; the functions built on it then answer
    // with false, a null body or a volume of 0.
    BodyShape shape = ToShape(*cube);
    std::string report;
    EXPECT_FALSE(CheckWithOcct(*cube, &report)) << what;
    EXPECT_EQ(CopyThroughOcct(*cube), nullptr) << what;
    EXPECT_TRUE(shape.IsNull()) << what;
    EXPECT_EQ(BodyVolumeThroughOcct(*cube), 0.0) << what;
    // Our integration needs the faces' surfaces and pcurves only, not the edges' curves.
    EXPECT_EQ(BodyVolume(*cube), what == 1 ? 1.0 : 0.0) << what;
    cube->Free();
  }
}

// Two cylinders r = 1, h = 1 stacked and fused. With the same frame the lateral faces lie on
// one surface (their parameters shifted along the axis) and merge; with the upper one turned a
// quarter round, its seam splits the middle circle into two arcs that follow each other in both
// lateral faces but at different ends, so they are no edge to merge, and nothing merges.
TEST(BodyBridge, FusedCylindersMergeOnlyWhatContinues) {
  TopoDS_Shape lower = BRepPrimAPI_MakeCylinder(1, 1).Shape();
  for (bool turned : {false, true}) {
    // The last direction sets where the circle's parameter starts and so where the seam lies: at
    // +x as in the lower cylinder, or a quarter turn on at +y.
    gp_Ax2 axis(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), turned ? gp_Dir(0, 1, 0) : gp_Dir(1, 0, 0));
    TopoDS_Shape upper = BRepPrimAPI_MakeCylinder(axis, 1, 1).Shape();
    ShapeBody fused = FromShape(BRepAlgoAPI_Fuse(lower, upper).Shape());
    test::Owned<CBrepBody> releaseFused(fused.body);
    ASSERT_NE(fused.body, nullptr);
    ASSERT_TRUE(test::IsValidClosedSolid(*fused.body));
    // The counts are taken before merging, since the test checks what merging changes and not how
    // many parts the fuse gives.
    int faces = fused.body->FaceCount();
    int edges = fused.body->EdgeCount();
    EXPECT_EQ(fused.body->MergeFaces(g_DistEpsilon, g_AngleEpsilon), !turned);
    // Called after MergeFaces, and expected to find nothing in either case: the one edge that goes
    // in the aligned case has already gone with the face merge.
    EXPECT_FALSE(fused.body->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
    EXPECT_EQ(fused.body->FaceCount(), turned ? faces : faces - 1);
    EXPECT_EQ(fused.body->EdgeCount(), turned ? edges : edges - 1);
    EXPECT_TRUE(test::IsValidClosedSolid(*fused.body)) << "turned " << turned;
    EXPECT_NEAR_REL(fused.body->Volume(), 2 * kPi, 1e-6);
  }
}

TEST(BodyBridge, SplitResultsDecomposeContiguously) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(4, 2, 2).Shape();
  // The slab fills x from 1.5 to 2.5 and reaches past the box in y and z, so the cut goes right
  // through and leaves two separate blocks 1.5 wide.
  TopoDS_Shape slab = BRepPrimAPI_MakeBox(gp_Pnt(1.5, -1, -1), 1, 4, 4).Shape();
  TopoDS_Shape split = BRepAlgoAPI_Cut(box, slab).Shape();
  ShapeBody body = FromShape(split);
  test::Owned<CBrepBody> releaseBody(body.body);
  ASSERT_NE(body.body, nullptr);
  std::vector<CBrepBody*> pieces;
  test::OwnedAll<CBrepBody> releasePieces{pieces};
  std::vector<std::vector<int>> faces, edges;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(body.body, pieces, faces, edges));
  ASSERT_EQ(pieces.size(), 2u);
  // Counts on across the pieces without a restart: the faces of the second piece must follow
  // directly on the last of the first, so that each lump holds one unbroken run of face indices.
  int next = 0;
  for (size_t p = 0; p < pieces.size(); ++p) {
    for (int f : faces[p]) EXPECT_EQ(f, next++);
    EXPECT_TRUE(test::IsValidClosedSolid(*pieces[p]));
  }
}

TEST(BodyServices, BrepFileOfAnyBodyKind) {
  CBrepBody* cyl = test::MakeCylinder();
  std::string path = ::testing::TempDir() + "/cylinder.brep";
  // Only the success of writing is checked; the file is not read back.
  EXPECT_TRUE(WriteBrepFile(*cyl, path));
  cyl->Free();
  // A body without faces has the volume 0 rather than being an error.
  CBrepBody empty;
  EXPECT_EQ(BodyVolume(empty), 0.0);
}

}  // namespace
}  // namespace ormo::occt
