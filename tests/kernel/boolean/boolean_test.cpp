#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boolean/boolean_run.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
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
  // Edges in the same order: operand 0's by index, then operand 1's, then the new ones.
  const auto& edges = op.GetHistory()->GetEdgeMapOfOutBody(0);
  ASSERT_EQ(static_cast<int>(edges.size()), r->EdgeCount());
  auto rank = [](const CTopolTrackBoolOperate::Source& s) { return s.operand < 0 ? 2 : s.operand; };
  for (size_t i = 1; i < edges.size(); ++i) {
    EXPECT_LE(rank(edges[i - 1]), rank(edges[i])) << "edge " << i;
    if (rank(edges[i - 1]) == rank(edges[i]) && edges[i].operand >= 0) {
      EXPECT_LE(edges[i - 1].index, edges[i].index) << "edge " << i;
    }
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
  // Every default in field order is pinned by the parameter-log test, which passes the record.
  EXPECT_EQ(op.ControlFlow().retryFactor, 1.0);
  EXPECT_EQ(op.ControlFlow().checkMask, 0x101F);
  EXPECT_EQ(op.ControlFlow().reservedInt2, 13);
  EXPECT_EQ(op.GetDistEpsilon(), g_DistEpsilon);
  op.ControlFlow().retryFactor = 2.0;
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(1, 0, 0)));
  Owned<CBrepBody> r(op.Unite(a.get(), b.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), 2, 1e-9));
}

TEST(Boolean, FailedStepIsRetriedOnceWithTheWidenedTolerance) {
  // A step that needs a tolerance of at least 1.5e-6, run with the operator's 1e-6.
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(1e-6);
  std::vector<double> tried;
  auto step = [&](double tol) {
    tried.push_back(tol);
    return tol >= 1.5e-6;
  };
  BooleanRun plain{op};
  EXPECT_FALSE(plain.WithRetry(step));
  EXPECT_EQ(tried, std::vector<double>{1e-6});
  tried.clear();
  op.ControlFlow().retryFactor = 2.0;
  BooleanRun widened{op};
  EXPECT_TRUE(widened.WithRetry(step));
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_DOUBLE_EQ(tried[1], 2e-6);
  // Once only: a step that never succeeds is run twice.
  tried.clear();
  EXPECT_FALSE(widened.WithRetry([&](double tol) {
    tried.push_back(tol);
    return false;
  }));
  EXPECT_EQ(tried.size(), 2u);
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

// The number of connected pieces (lumps) of a body.
int LumpCount(const CBrepBody* body) {
  std::vector<CBrepBody*> lumps;
  if (!CBrepBody::DecomposedIntoConnectedBodys(const_cast<CBrepBody*>(body), lumps)) return -1;
  for (CBrepBody* l : lumps) l->Free();
  return static_cast<int>(lumps.size());
}

// The edges of a body running along the vertical line through (x, y).
int EdgesAlong(const CBrepBody& body, double x, double y) {
  int n = 0;
  for (int i = 0; i < body.EdgeCount(); ++i) {
    const CCurve3d* c = body.GetEdge(i)->Curve();
    V3 s = c->StartPoint(), e = c->EndPoint();
    if (std::hypot(s.x - x, s.y - y) < 1e-9 && std::hypot(e.x - x, e.y - y) < 1e-9) ++n;
  }
  return n;
}

struct TouchCase {
  const char* name;
  V3 offset;          // of the second unit cube
  int lumpsWithCube;  // after a third cube fills the corner at (1, 0, 0)
};

class TouchingCubes : public ::testing::TestWithParam<TouchCase> {};

TEST_P(TouchingCubes, StayApartLumps) {
  // Cubes meeting only along the line x = y = 1 or at the point (1, 1, 1): one body of two
  // lumps, each with its own edges (a common edge copied), so that every edge has two faces.
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, GetParam().offset));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> r(op.Unite(a.get(), b.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(r.get(), 1 + 1, 1e-9));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->FaceCount(), 6 + 6);
  EXPECT_EQ(r->EdgeCount(), 12 + 12);
  EXPECT_EQ(EdgesAlong(*r, 1, 1), 2);
  EXPECT_EQ(LumpCount(r.get()), 2);
  // The lumps keep the operands' order, and every edge names its own operand's edge.
  const auto* history = op.GetHistory();
  ASSERT_NE(history, nullptr);
  for (int i = 0; i < r->FaceCount(); ++i) {
    int source = -2, index = -2;
    ASSERT_TRUE(op.GetFaceSourceIndex(0, i, &source, &index));
    EXPECT_EQ(source, i < 6 ? 0 : 1) << "face " << i;
  }
  const auto& edges = history->GetEdgeMapOfOutBody(0);
  ASSERT_EQ(static_cast<int>(edges.size()), r->EdgeCount());
  for (int i = 0; i < r->EdgeCount(); ++i) {
    EXPECT_EQ(edges[i].operand, i < 12 ? 0 : 1) << "edge " << i;
    EXPECT_EQ(edges[i].index, i % 12) << "edge " << i;
  }
  // The lumps go back into a Boolean as they are: a cube filling the corner between them.
  Owned<CBrepBody> corner(test::MakeCube(test::EdgeBinding::kAfterLoops, V3(1, 0, 0)));
  Owned<CBrepBody> l(op.Unite(r.get(), corner.get(), 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(l.get(), 1 + 1 + 1, 1e-9));
  EXPECT_EQ(LumpCount(l.get()), GetParam().lumpsWithCube);
}

INSTANTIATE_TEST_SUITE_P(Contacts, TouchingCubes,
                         ::testing::Values(TouchCase{"AlongAnEdge", V3(1, 1, 0), 1},
                                           TouchCase{"AtAPoint", V3(1, 1, 1), 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Boolean, UnionPinchedAlongALineKeepsTwoEdgesThere) {
  // A ring of boxes round the column [1, 2] x [0, 1] whose last box touches the first one only
  // along the line x = y = 1: one solid pinched there. The pinch gets two edges, each bounding
  // one of the two wedges of material that meet along it.
  CCuboidBody below(CBox3<double>(V3(0, -1, 0), V3(3, 0, 1)));
  CCuboidBody right(CBox3<double>(V3(2, -1, 0), V3(3, 2, 1)));
  CCuboidBody first(CBox3<double>(V3(0, 0, 0), V3(1, 1, 1)));
  CCuboidBody last(CBox3<double>(V3(1, 1, 0), V3(2, 2, 1)));
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> l(op.Unite(&below, &right, 0));
  Owned<CBrepBody> u(op.Unite(l.get(), &first, 0));
  Owned<CBrepBody> ring(op.Unite(u.get(), &last, 0));
  const double volume = 3 * 1 + 1 * 2 + 1 + 1;
  EXPECT_TRUE(test::IsSolidCheckedByOcct(ring.get(), volume, 1e-9));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(EdgesAlong(*ring, 1, 1), 2);
  EXPECT_EQ(LumpCount(ring.get()), 1);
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
