#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/track.h"
#include "ormo/kernel/variant.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;
constexpr double kPi = 3.14159265358979323846;
const std::u16string kName = u"ROOF_TOPONAME";

// A name property on a face or edge, and its reading ("" when there is none).
void Name(CGeometry* g, const std::string& name) {
  g->CreateGeometryProperis()->Set(kName, CVariant(name.data(), name.size()));
}
std::string NameOf(const CGeometry* g) {
  CGeometryPropertyCollection* c = g->GetGeometryProperis();
  CVariant v;
  if (!c || !c->Get(kName, v)) return "";
  return v.toString();
}

// Two faces lie on one surface when each one's points lie on the other's surface.
bool SameSurface(const CFace& a, const CFace& b) {
  CVec2<double> uv =
      a.GetLoop(0)->GetCurve(0)->GetPoint(a.GetLoop(0)->GetCurve(0)->GetRange().Middle());
  V3 p = a.Surface()->GetPoint(uv);
  double u, v;
  if (!b.Surface()->GetNearestUV(p, u, v, 1e-9)) return false;
  return (b.Surface()->GetPoint(u, v) - p).Length() < 1e-6;
}

struct BooleanCase {
  const char* name;
  int kind;  // 0 unite, 1 intersect, 2 subtract
  double volume;
};

class CubesOffset : public ::testing::TestWithParam<BooleanCase> {};

CBrepBody* RunOperation(CBooleanOperate& op, int kind, const CBody* a, const CBody* b) {
  if (kind == 0) return op.Unite(a, b, 0);
  if (kind == 1) return op.Intersect(a, b, 0);
  return op.Subtract(a, b, 0);
}

TEST_P(CubesOffset, VolumeOrderAndSources) {
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(0.5, 0, 0)));
  for (int i = 0; i < a->FaceCount(); ++i) Name(a->GetFace(i), "a" + std::to_string(i));
  for (int i = 0; i < b->FaceCount(); ++i) Name(b->GetFace(i), "b" + std::to_string(i));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(RunOperation(op, GetParam().kind, a.get(), b.get()));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), GetParam().volume, 1e-9));
  // Faces: operand 0's in index order, then operand 1's, then new ones; each pointing at a
  // face with the same surface, and carrying that face's name.
  int lastOperand = 0, lastIndex = -1;
  for (int i = 0; i < r->FaceCount(); ++i) {
    int source = -2, index = -2;
    ASSERT_TRUE(op.GetFaceSourceIndex(0, i, &source, &index));
    ASSERT_TRUE(source == 0 || source == 1) << "face " << i;
    if (source == lastOperand)
      EXPECT_GE(index, lastIndex);
    else
      EXPECT_GT(source, lastOperand);
    lastOperand = source;
    lastIndex = index;
    const CBrepBody* from = source == 0 ? a.get() : b.get();
    EXPECT_TRUE(SameSurface(*r->GetFace(i), *from->GetFace(index))) << "face " << i;
    EXPECT_EQ(NameOf(r->GetFace(i)), (source == 0 ? "a" : "b") + std::to_string(index));
    int s2 = -2, i2 = -2;
    ASSERT_TRUE(op.GetFaceSourceIndex(0, r->GetFace(i), &s2, &i2));
    EXPECT_EQ(s2, source);
    EXPECT_EQ(i2, index);
  }
  // The operands are untouched.
  EXPECT_EQ(a->FaceCount(), 6);
  EXPECT_NEAR(a->Volume(), 1, 1e-12);
  EXPECT_NEAR(b->Volume(), 1, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Operations, CubesOffset,
                         ::testing::Values(BooleanCase{"Unite", 0, 1.5},
                                           BooleanCase{"Intersect", 1, 0.5},
                                           BooleanCase{"Subtract", 2, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Boolean, FarFromTheOrigin) {
  const V3 far(2e5, -3e5, 1e5);
  Owned<CBrepBody> a(test::MakeCube(test::EdgeBinding::kAfterLoops, far, 1000.0));
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, far + V3(500, 0, 0), 1000.0));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(op.Unite(a.get(), b.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), 1.5e9, 1e-9));
}

TEST(Boolean, CylinderMinusHalfBox) {
  Owned<CBrepBody> cyl(test::MakeCylinder());  // r = 1, h = 2
  Owned<CBrepBody> box(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(0, -2, -1), 4.0));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(op.Subtract(cyl.get(), box.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), kPi * 1 * 1 * 2 / 2, 1e-6));
}

TEST(Boolean, OtherBodyKindsAreOperandsToo) {
  // A cuboid (not a B-rep) subtracted from a cube: the result is a B-rep.
  Owned<CBrepBody> cube(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(0, 0, 0), 2.0));
  Owned<CCuboidBody> box(new CCuboidBody(CBox3<double>(V3(1, 1, 1), V3(3, 3, 3))));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(op.Subtract(cube.get(), box.get(), 0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Type(), 1308);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), 8 - 1, 1e-9));
}

TEST(Boolean, NullAndEmptyOperands) {
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> empty(new CBrepBody);
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> u1(op.Unite(a.get(), nullptr, 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(u1.get(), 1, 1e-12));
  int source = -2, index = -2;
  ASSERT_TRUE(op.GetFaceSourceIndex(0, 3, &source, &index));
  EXPECT_EQ(source, 0);
  EXPECT_EQ(index, 3);
  Owned<CBrepBody> u2(op.Unite(empty.get(), a.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(u2.get(), 1, 1e-12));
  ASSERT_TRUE(op.GetFaceSourceIndex(0, 3, &source, &index));
  EXPECT_EQ(source, 1);
  EXPECT_EQ(op.Unite(nullptr, empty.get(), 0), nullptr);
  Owned<CBrepBody> s1(op.Subtract(a.get(), nullptr, 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(s1.get(), 1, 1e-12));
  EXPECT_EQ(op.Subtract(nullptr, a.get(), 0), nullptr);
  EXPECT_EQ(op.Intersect(a.get(), empty.get(), 0), nullptr);
  EXPECT_FALSE(op.GetFaceSourceIndex(0, 0, &source, &index));
}

TEST(Boolean, FlowControlDefaultsAndRetryFactor) {
  CBooleanOperate op(true, true, true, true);
  EXPECT_EQ(op.ControlFlow().retryFactor, 1.0);
  EXPECT_EQ(op.ControlFlow().checkMask, 0x101F);
  EXPECT_EQ(op.ControlFlow().reservedInt2, 13);
  op.ControlFlow().retryFactor = 2.0;
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(1, 0, 0)));
  Owned<CBrepBody> r(op.Unite(a.get(), b.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), 2, 1e-9));
}

TEST(Boolean, HalvesTouchingAlongAFaceKeepTheirFacesInOrder) {
  // The order that fixed tag lists on unions rely on: the first half's faces without the shared
  // one, then the second half's; coplanar faces of the halves stay apart.
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(1, 0, 0)));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(op.Unite(a.get(), b.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), 2, 1e-9));
  ASSERT_EQ(r->FaceCount(), 10);
  // Cube faces: bottom, top, front, right (x max), back, left (x min).
  const int sources[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 4}, {0, 5},
                              {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}};
  for (int i = 0; i < 10; ++i) {
    int source = -2, index = -2;
    ASSERT_TRUE(op.GetFaceSourceIndex(0, i, &source, &index));
    EXPECT_EQ(source, sources[i][0]) << "face " << i;
    EXPECT_EQ(index, sources[i][1]) << "face " << i;
  }
}

TEST(BooleanTrack, UniteRecordsOnePairPerFaceAndEdge) {
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(0.5, 0.5, 0.5)));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(op.Unite(a.get(), b.get(), 0));
  ASSERT_NE(r, nullptr);
  CTopolTrack* track = CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, r.get());
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->Back()->Type(), kTrackBoolOperate);
  const auto* rec = static_cast<const CTopolTrackBoolOperate*>(track->Back());
  const auto& faces = rec->GetFaceMapOfOutBody(0);
  const auto& edges = rec->GetEdgeMapOfOutBody(0);
  ASSERT_EQ(static_cast<int>(faces.size()), r->FaceCount());
  ASSERT_EQ(static_cast<int>(edges.size()), r->EdgeCount());
  int newEdges = 0;
  for (int i = 0; i < r->FaceCount(); ++i) {
    ASSERT_TRUE(faces[i].operand == 0 || faces[i].operand == 1);
    const CBrepBody* from = faces[i].operand == 0 ? a.get() : b.get();
    EXPECT_TRUE(SameSurface(*r->GetFace(i), *from->GetFace(faces[i].index)));
  }
  for (int i = 0; i < r->EdgeCount(); ++i) {
    if (edges[i].operand < 0) {
      ++newEdges;
      continue;
    }
    // A kept or split edge lies on the edge it came from.
    const CBrepBody* from = edges[i].operand == 0 ? a.get() : b.get();
    const CCurve3d* c = r->GetEdge(i)->Curve();
    const CCurve3d* s = from->GetEdge(edges[i].index)->Curve();
    V3 m = c->GetPoint(c->GetRange().Middle());
    EXPECT_LT((s->GetPoint(s->GetNearestT(m, 1e-9)) - m).Length(), 1e-6) << "edge " << i;
  }
  EXPECT_EQ(newEdges, 6);  // where the two cubes' faces cross
  CTopolTrack copy(*track);
  EXPECT_NE(copy.Back(), track->Back());
  delete track;
  EXPECT_EQ(CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, a.get()), nullptr);
}

}  // namespace
}  // namespace ormo
