/*
 * Sweeps faces and wires along paths, revolves a face, builds helix paths and reorders faces, then
 * checks the results by volume, area and face position. Much of it pins down face numbering: the
 * start cap, the end cap, then one ring of side faces per path leg, each ring following the order
 * of the section's edges. The wire helpers therefore fix the point order on purpose, and changing
 * it would shift the expected indices. Null or unusable input must come back as a null shape.
 */
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <vector>

#include "ormo/kernel/vec.h"

#include "occt/occt_props.h"
#include "occt/occt_sweep.h"
#include "shape_queries.h"
#include "support/checks.h"

namespace ormo::occt {
namespace {

using test::Centre;
using test::Faces;

// A square of side `side` (mm) centred on the origin in the plane x = 0.
TopoDS_Wire SquareAcrossX(double side) {
  // Seen from +X the wire runs counter-clockwise, with edges at z = -h, y = h, z = h and y = -h in
  // that order. The side face checks depend on this sequence. The last argument closes the wire.
  double h = side / 2;
  return BRepBuilderAPI_MakePolygon(gp_Pnt(0, -h, -h), gp_Pnt(0, h, -h), gp_Pnt(0, h, h),
                                    gp_Pnt(0, -h, h), Standard_True)
      .Wire();
}

// No closing edge is added, so a closed outline has to repeat its first point at the end.
TopoDS_Wire Polyline(std::vector<gp_Pnt> points) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const gp_Pnt& p : points) polygon.Add(p);
  return polygon.Wire();
}

// Fixing the binormal at +Z keeps a section upright: along a path in the XY plane it turns only
// about Z.
SweepFrame Vertical() {
  SweepFrame f;
  f.fixedBinormal = true;
  f.binormal = gp_Dir(0, 0, 1);
  return f;
}

TEST(OcctSweep, StraightPrismFacesInOrder) {
  TopoDS_Face section = BRepBuilderAPI_MakeFace(SquareAcrossX(200.0));
  TopoDS_Shape solid =
      SweepFace(section, Polyline({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0)}), Vertical());
  ASSERT_FALSE(solid.IsNull());
  EXPECT_TRUE(ShapeIsValid(solid));
  EXPECT_NEAR_REL(ShapeVolume(solid), 200.0 * 200.0 * 1000.0, 1e-9);
  std::vector<TopoDS_Face> faces = Faces(solid);
  ASSERT_EQ(faces.size(), 6u);
  // Face 0 is the cap at the path's start and face 1 the cap at its end; the sides start at index
  // 2.
  EXPECT_NEAR(Centre(faces[0]).X(), 0.0, 1e-6);
  EXPECT_NEAR(Centre(faces[1]).X(), 1000.0, 1e-6);
  // Side k lies on section edge k: the first edge runs along y at z = -100.
  EXPECT_NEAR(Centre(faces[2]).Z(), -100.0, 1e-6);
  EXPECT_NEAR(Centre(faces[3]).Y(), 100.0, 1e-6);
  EXPECT_NEAR(Centre(faces[4]).Z(), 100.0, 1e-6);
  EXPECT_NEAR(Centre(faces[5]).Y(), -100.0, 1e-6);
}

TEST(OcctSweep, MitredLFillsBothLegs) {
  TopoDS_Face section = BRepBuilderAPI_MakeFace(SquareAcrossX(100.0));
  TopoDS_Wire path = Polyline({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0), gp_Pnt(1000, 1000, 0)});
  TopoDS_Shape solid = SweepFace(section, path, Vertical());
  ASSERT_FALSE(solid.IsNull());
  EXPECT_TRUE(ShapeIsValid(solid));
  // Section area times centreline length is exact here, since the mitre plane adds on the outside
  // of the corner what it takes from the inside.
  EXPECT_NEAR_REL(ShapeVolume(solid), 100.0 * 100.0 * (1000.0 + 1000.0), 1e-9);
  std::vector<TopoDS_Face> faces = Faces(solid);
  // Two caps plus four sides for each of the two legs.
  ASSERT_EQ(faces.size(), 10u);
  // Ring 0 runs along x, ring 1 along y.
  for (int k = 0; k < 4; ++k) {
    // Ring 0's centres stay within 50 of y = 0, while ring 1's lie around y = 500, so 100
    // separates them.
    EXPECT_LT(Centre(faces[2 + k]).Y(), 100.0);
    EXPECT_GT(Centre(faces[6 + k]).Y(), 100.0);
  }
}

TEST(OcctSweep, SectionWithHole) {
  BRepBuilderAPI_MakeFace make(SquareAcrossX(200.0));
  // The inner wire must run against the outer one to bound a hole. Reversed() returns a plain
  // shape, hence the cast back to a wire.
  make.Add(TopoDS::Wire(SquareAcrossX(100.0).Reversed()));
  TopoDS_Face section = make.Face();
  TopoDS_Wire path = Polyline({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0), gp_Pnt(1000, 1000, 0)});
  TopoDS_Shape solid = SweepFace(section, path, Vertical());
  ASSERT_FALSE(solid.IsNull());
  EXPECT_TRUE(ShapeIsValid(solid));
  EXPECT_NEAR_REL(ShapeVolume(solid), (200.0 * 200.0 - 100.0 * 100.0) * 2000.0, 1e-9);
  std::vector<TopoDS_Face> faces = Faces(solid);
  // Two caps, then eight sides per leg: four on the outer wire and four on the hole.
  ASSERT_EQ(faces.size(), 2u + 2u * 8u);
  EXPECT_NEAR(Centre(faces[0]).X(), 0.0, 1e-6);
  EXPECT_NEAR(Centre(faces[1]).Y(), 1000.0, 1e-6);
  // Ring 0: outer edges 2..5, then the hole's edges 6..9, all along x; then ring 1 along y.
  for (int k = 2; k < 10; ++k) EXPECT_LT(Centre(faces[k]).X(), 900.0) << k;
  // Ring 1 lies around x = 1000, its innermost side at x = 900, whereas ring 0's centres are near
  // x = 500.
  for (int k = 10; k < 18; ++k) EXPECT_GT(Centre(faces[k]).X(), 800.0) << k;
  EXPECT_NEAR(Centre(faces[2]).Z(), -100.0, 1e-6);
  // Reversing the hole's wire leaves its edges in stored order, so its z = -50 edge still comes
  // first.
  EXPECT_NEAR(Centre(faces[6]).Z(), -50.0, 1e-6);
}

TEST(OcctSweep, OpenProfileGivesShellInOrder) {
  TopoDS_Wire profile = Polyline({gp_Pnt(0, 0, 0), gp_Pnt(0, 100, 0), gp_Pnt(0, 100, 100)});
  TopoDS_Wire path = Polyline({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0)});
  TopoDS_Shape shell = SweepWire(profile, path, Vertical());
  ASSERT_FALSE(shell.IsNull());
  EXPECT_EQ(shell.ShapeType(), TopAbs_SHELL);
  std::vector<TopoDS_Face> faces = Faces(shell);
  // An open profile has no caps, so the faces match the profile's edges one to one.
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_NEAR(Centre(faces[0]).Z(), 0.0, 1e-6);
  EXPECT_NEAR(Centre(faces[1]).Y(), 100.0, 1e-6);
  EXPECT_NEAR_REL(ShapeArea(shell), 2 * 100.0 * 1000.0, 1e-9);
  // Normals: profile direction x path tangent, so (0, 1, 0) x (1, 0, 0) = -Z on face 0 and
  // (0, 0, 1) x (1, 0, 0) = +Y on face 1; a reversed profile turns them over.
  auto normal = [](const TopoDS_Face& f) {
    // The adaptor gives the underlying surface's derivatives without regard to the face's
    // orientation, so a reversed face needs its normal turned over below.
    BRepAdaptor_Surface s(f);
    gp_Pnt p;
    gp_Vec du, dv;
    s.D1(0.5 * (s.FirstUParameter() + s.LastUParameter()),
         0.5 * (s.FirstVParameter() + s.LastVParameter()), p, du, dv);
    gp_Vec n = du.Crossed(dv);
    return f.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
  };
  EXPECT_LT(normal(faces[0]).Z(), 0);
  EXPECT_GT(normal(faces[1]).Y(), 0);
  TopoDS_Shape back = SweepWire(TopoDS::Wire(profile.Reversed()), path, Vertical());
  ASSERT_FALSE(back.IsNull());
  std::vector<TopoDS_Face> backFaces = Faces(back);
  ASSERT_EQ(backFaces.size(), 2u);
  // The reversed wire keeps its edges in order; each now runs the other way.
  EXPECT_GT(normal(backFaces[0]).Z(), 0);
  EXPECT_LT(normal(backFaces[1]).Y(), 0);
}

TEST(OcctSweep, RevolutionQuarterTurnByPappus) {
  // A 100 mm square whose centre lies 500 mm from the Z axis, in the plane y = 0.
  TopoDS_Wire square = Polyline({gp_Pnt(450, 0, -50), gp_Pnt(550, 0, -50), gp_Pnt(550, 0, 50),
                                 gp_Pnt(450, 0, 50), gp_Pnt(450, 0, -50)});
  TopoDS_Face section = BRepBuilderAPI_MakeFace(square);
  TopoDS_Shape solid = RevolveFace(section, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), kPi / 2);
  ASSERT_FALSE(solid.IsNull());
  EXPECT_TRUE(ShapeIsValid(solid));
  // Pappus: the area, 100 * 100, times the path of its centre, 500 * pi / 2.
  EXPECT_NEAR_REL(ShapeVolume(solid), 100.0 * 100.0 * 500.0 * kPi / 2, 1e-9);
  std::vector<TopoDS_Face> faces = Faces(solid);
  ASSERT_EQ(faces.size(), 6u);
  // The start cap stays in the plane y = 0. A quarter turn takes the centre from (500, 0, 0) to
  // (0, 500, 0), which puts the end cap at x = 0.
  EXPECT_NEAR(Centre(faces[0]).Y(), 0.0, 1e-6);
  EXPECT_NEAR(Centre(faces[1]).X(), 0.0, 1e-6);
  // Negative angles turn clockwise: the solid lies at y < 0.
  TopoDS_Shape back = RevolveFace(section, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), -kPi / 2);
  ASSERT_FALSE(back.IsNull());
  EXPECT_NEAR_REL(ShapeVolume(back), 100.0 * 100.0 * 500.0 * kPi / 2, 1e-9);
  EXPECT_LT(Centre(Faces(back)[1]).Y(), 0.0);
}

TEST(OcctSweep, HelixPathEnds) {
  gp_Ax3 frame(gp_Pnt(0, 0, 100), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  // A rise of 0 gives a flat arc, the other a true helix. Both start on the frame's X axis at z =
  // 100, and the rise is added in full by the end.
  for (double rise : {0.0, 300.0}) {
    TopoDS_Wire helix = HelixPath(frame, 500.0, kPi / 2, rise);
    ASSERT_FALSE(helix.IsNull());
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(helix, v0, v1);
    EXPECT_LT(BRep_Tool::Pnt(v0).Distance(gp_Pnt(500, 0, 100)), 1e-6);
    EXPECT_LT(BRep_Tool::Pnt(v1).Distance(gp_Pnt(0, 500, 100 + rise)), 1e-6);
    // A negative angle turns clockwise about the frame's Z but still climbs by the same rise.
    TopoDS_Wire cw = HelixPath(frame, 500.0, -kPi / 2, rise);
    TopExp::Vertices(cw, v0, v1);
    EXPECT_LT(BRep_Tool::Pnt(v1).Distance(gp_Pnt(0, -500, 100 + rise)), 1e-6);
  }
  // On an ellipse of radii 500 (X) and 300 (Y), either axis the longer one.
  for (double ry : {300.0, 800.0}) {
    for (double rise : {0.0, 200.0}) {
      // At a quarter turn the ellipse parameter and the polar angle agree, so the end is (0, ry)
      // under either reading of the angle. With ry = 800 the frame's X is no longer the major
      // axis.
      TopoDS_Wire path = HelixPath(frame, 500.0, ry, kPi / 2, rise);
      ASSERT_FALSE(path.IsNull());
      TopoDS_Vertex v0, v1;
      TopExp::Vertices(path, v0, v1);
      EXPECT_LT(BRep_Tool::Pnt(v0).Distance(gp_Pnt(500, 0, 100)), 1e-6) << ry << " " << rise;
      EXPECT_LT(BRep_Tool::Pnt(v1).Distance(gp_Pnt(0, ry, 100 + rise)), 1e-6) << ry << " " << rise;
    }
  }
  // A zero radius or a NaN angle gives a null wire.
  EXPECT_TRUE(HelixPath(frame, 0.0, 1.0, 0.0).IsNull());
  EXPECT_TRUE(HelixPath(frame, 1.0, std::nan(""), 0.0).IsNull());
}

TEST(OcctSweep, ReorderKeepsSolid) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(100.0, 200.0, 300.0).Shape();
  std::vector<TopoDS_Face> faces = Faces(box);
  TopoDS_Shape reordered = ReorderFaces(box, {faces[5], faces[2]});
  std::vector<TopoDS_Face> after = Faces(reordered);
  ASSERT_EQ(after.size(), 6u);
  // The listed faces lead in the order given, and the others keep their old order: 5, 2, 0, 1, 3,
  // 4. IsSame compares the underlying shape and location, so it also shows that the faces are
  // reused, not copied.
  EXPECT_TRUE(after[0].IsSame(faces[5]));
  EXPECT_TRUE(after[1].IsSame(faces[2]));
  EXPECT_TRUE(after[2].IsSame(faces[0]));
  EXPECT_TRUE(ShapeIsValid(reordered));
  EXPECT_NEAR_REL(ShapeVolume(reordered), 100.0 * 200.0 * 300.0, 1e-12);
  EXPECT_TRUE(ReorderFaces(TopoDS_Shape(), {}).IsNull());
}

TEST(OcctSweep, NullInputs) {
  TopoDS_Wire path = Polyline({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0)});
  EXPECT_TRUE(SweepFace(TopoDS_Face(), path, Vertical()).IsNull());
  EXPECT_TRUE(SweepWire(TopoDS_Wire(), path, Vertical()).IsNull());
  // A default gp_Ax1 is the Z axis through the origin, a usable axis, so the null face alone
  // accounts for the null result.
  EXPECT_TRUE(RevolveFace(TopoDS_Face(), gp_Ax1(), 1.0).IsNull());
}

}  // namespace
}  // namespace ormo::occt
