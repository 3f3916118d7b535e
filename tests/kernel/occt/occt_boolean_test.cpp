#include <gtest/gtest.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include "occt/occt_boolean.h"
#include "occt/occt_props.h"
#include "support/checks.h"

namespace ormo::occt {
namespace {

// An operand of a shape with its faces and edges in explorer order.
Operand OperandOf(const TopoDS_Shape& s, int number) {
  Operand op;
  op.shape = s;
  op.number = number;
  TopTools_IndexedMapOfShape faces, edges;
  TopExp::MapShapes(s, TopAbs_FACE, faces);
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  for (int i = 1; i <= faces.Extent(); ++i) op.faces.push_back(faces(i));
  for (int i = 1; i <= edges.Extent(); ++i) op.edges.push_back(edges(i));
  return op;
}

TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

TEST(OcctBoolean, UnionOfOffsetCubesKeepsOperandOrder) {
  Operand a = OperandOf(Box(0, 0, 0, 1, 1, 1), 0);
  Operand b = OperandOf(Box(0.5, 0, 0, 1, 1, 1), 1);
  Result r;
  ASSERT_TRUE(RunBoolean(BooleanKind::kFuse, a, b, 1e-7, r));
  EXPECT_NEAR_REL(ShapeVolume(r.shape), 1.5, 1e-9);
  EXPECT_TRUE(ShapeIsValid(r.shape));
  // Faces: operand 0's survivors first, then operand 1's, each in index order.
  int last = 0, lastIndex = -1, count = 0;
  for (TopExp_Explorer e(r.shape, TopAbs_FACE); e.More(); e.Next(), ++count) {
    const ShapeOrigin* o = r.origins.Seek(e.Current());
    ASSERT_NE(o, nullptr);
    ASSERT_GE(o->operand, last);
    if (o->operand == last) {
      EXPECT_GE(o->index, lastIndex);
    }
    last = o->operand;
    lastIndex = o->index;
  }
  // x = 0 and x = 1.5, and each of the four long sides in three coplanar pieces (a's alone,
  // the common part, b's alone): coplanar faces are not merged.
  EXPECT_EQ(count, 14);
}

TEST(OcctBoolean, CommonAndCut) {
  Operand a = OperandOf(Box(0, 0, 0, 1, 1, 1), 0);
  Operand b = OperandOf(Box(0.5, 0, 0, 1, 1, 1), 1);
  Result c, d;
  ASSERT_TRUE(RunBoolean(BooleanKind::kCommon, a, b, 1e-7, c));
  ASSERT_TRUE(RunBoolean(BooleanKind::kCut, a, b, 1e-7, d));
  EXPECT_NEAR_REL(ShapeVolume(c.shape), 0.5, 1e-9);
  EXPECT_NEAR_REL(ShapeVolume(d.shape), 0.5, 1e-9);
}

TEST(OcctBoolean, PlaneSplitOfCube) {
  Operand a = OperandOf(Box(0, 0, 0, 1, 1, 1), 0);
  Result pos, neg;
  ASSERT_TRUE(RunPlaneSplit(a, gp_Pnt(0, 0, 0.25), gp_Dir(0, 0, 1), 1e-7, 0, 0, pos, neg));
  EXPECT_NEAR_REL(ShapeVolume(pos.shape), 0.75, 1e-9);
  EXPECT_NEAR_REL(ShapeVolume(neg.shape), 0.25, 1e-9);
  // Each part has one new face, the cap.
  int news = 0;
  for (TopExp_Explorer e(pos.shape, TopAbs_FACE); e.More(); e.Next())
    if (!pos.origins.IsBound(e.Current())) ++news;
  EXPECT_EQ(news, 1);
}

TEST(OcctBoolean, ShellSplitByOpenPlanarShell) {
  Operand body = OperandOf(Box(0, 0, 0, 1, 1, 1), 1);
  // The face z = 0.4 over a square wider than the box, normal +z.
  TopoDS_Face f =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.4), gp_Dir(0, 0, 1)), -1, 2, -1, 2).Face();
  TopoDS_Shell sh;
  BRep_Builder bb;
  bb.MakeShell(sh);
  bb.Add(sh, f);
  Operand shell = OperandOf(sh, 0);
  Result front, back;
  bool cut = false;
  ASSERT_TRUE(RunShellSplit(shell, body, 1e-7, front, back, cut));
  EXPECT_TRUE(cut);
  EXPECT_NEAR_REL(ShapeVolume(front.shape), 0.6, 1e-9);
  EXPECT_NEAR_REL(ShapeVolume(back.shape), 0.4, 1e-9);
  // A shell beside the box does not cut it.
  TopoDS_Face g =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1)), -1, 2, -1, 2).Face();
  TopoDS_Shell sh2;
  bb.MakeShell(sh2);
  bb.Add(sh2, g);
  Result f2, b2;
  ASSERT_TRUE(RunShellSplit(OperandOf(sh2, 0), body, 1e-7, f2, b2, cut));
  EXPECT_FALSE(cut);
  EXPECT_EQ(SideOfShell(sh2, body.shape), -1);
}

TEST(OcctBoolean, SewingTheFacesOfABoxGivesASolid) {
  TopoDS_Shape box = Box(0, 0, 0, 2, 3, 4);
  // Five faces as one body, the sixth as a separate copy with edges of its own.
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  BRep_Builder bb;
  TopoDS_Shell rest;
  bb.MakeShell(rest);
  for (int i = 2; i <= faces.Extent(); ++i) bb.Add(rest, faces(i));
  TopoDS_Shape loose = BRepBuilderAPI_Copy(faces(1)).Shape();
  Operand body = OperandOf(rest, 0);
  Operand shell = OperandOf(loose, 1);
  Result out;
  int sewn = 0;
  ASSERT_TRUE(RunSew(body, shell, 1e-6, out, sewn));
  EXPECT_GT(sewn, 0);
  EXPECT_NEAR_REL(std::fabs(ShapeVolume(out.shape)), 24, 1e-9);
}

}  // namespace
}  // namespace ormo::occt
