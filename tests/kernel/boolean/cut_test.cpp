#include <gtest/gtest.h>

#include <string>

#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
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
const std::u16string kName = u"ROOF_TOPONAME";

CPlane Plane(const V3& p, const V3& n, double range = 1e100) {
  CPlane plane;
  plane.Create(p, n);
  plane.SetRangeU({-range, range});
  plane.SetRangeV({-range, range});
  return plane;
}

struct RangeCase {
  const char* name;
  double range;
};

class CubeCut : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CubeCut, SplitBodyGivesBothParts) {
  Owned<CBrepBody> cube(test::MakeCube());
  CPlane plane = Plane(V3(0, 0, 0.25), V3(0, 0, 1), GetParam().range);
  CBooleanOperate op(true, true, true, true);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ASSERT_TRUE(op.SplitBody(&plane, cube.get(), parts));
  Owned<CBrepBody> pos(parts[0]), neg(parts[1]);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(pos.get(), 0.75));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(neg.get(), 0.25));
}

INSTANTIATE_TEST_SUITE_P(Ranges, CubeCut,
                         ::testing::Values(RangeCase{"Unbounded", 1e100}, RangeCase{"Wide", 1e6},
                                           RangeCase{"Small", 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaneCut, NamesSurviveAndTheCapHasNone) {
  Owned<CBrepBody> cube(test::MakeCube());
  for (int i = 0; i < cube->FaceCount(); ++i) {
    std::string n = "f" + std::to_string(i);
    cube->GetFace(i)->CreateGeometryProperis()->Set(kName, CVariant(n.data(), n.size()));
  }
  CPlane plane = Plane(V3(0, 0, 0.5), V3(0, 0, 1));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* part = nullptr;
  ASSERT_TRUE(op.SplitPositiveBody(&plane, cube.get(), &part));
  Owned<CBrepBody> top(part);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(top.get(), 0.5));
  int unnamed = 0;
  for (int i = 0; i < top->FaceCount(); ++i) {
    CGeometryPropertyCollection* c = top->GetFace(i)->GetGeometryProperis();
    CVariant v;
    if (!c || !c->Get(kName, v)) {
      ++unnamed;
      int source = 0, index = 0;
      ASSERT_TRUE(op.GetFaceSourceIndex(0, i, &source, &index));
      EXPECT_EQ(source, -1);
    }
  }
  EXPECT_EQ(unnamed, 1);
  // Edges alike: the cap's four edges are new and nameless, the others keep their source's.
  for (int i = 0; i < cube->EdgeCount(); ++i) {
    std::string n = "e" + std::to_string(i);
    cube->GetEdge(i)->CreateGeometryProperis()->Set(kName, CVariant(n.data(), n.size()));
  }
  ASSERT_TRUE(op.SplitPositiveBody(&plane, cube.get(), &part));
  Owned<CBrepBody> again(part);
  ASSERT_NE(again, nullptr);
  const auto& edges = op.GetHistory()->GetEdgeMapOfOutBody(0);
  ASSERT_EQ(static_cast<int>(edges.size()), again->EdgeCount());
  int nameless = 0;
  for (int i = 0; i < again->EdgeCount(); ++i) {
    CGeometryPropertyCollection* c = again->GetEdge(i)->GetGeometryProperis();
    CVariant v;
    if (!c || !c->Get(kName, v)) {
      ++nameless;
      EXPECT_EQ(edges[i].operand, -1) << "edge " << i;
    } else {
      EXPECT_EQ(v.toString(), "e" + std::to_string(edges[i].index)) << "edge " << i;
    }
  }
  EXPECT_EQ(nameless, 4);
}

// Beyond the body's tolerance the cut as given and the snapped one differ: 1e-5 above the
// bottom with the operation's tolerance 1e-4 (ThinSlice's OperationTolerance cases), here
// through the calls that give one part.
TEST(PlaneCut, OnePartAsGiven) {
  Owned<CBrepBody> cube(test::MakeCube());
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(1e-4);
  op.SetTryAdjustPlane(false);
  CPlane near = Plane(V3(0, 0, 1e-5), V3(0, 0, 1));
  CBrepBody* part = nullptr;
  ASSERT_TRUE(op.SplitPositiveBody(&near, cube.get(), &part));
  Owned<CBrepBody> cut(part);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(cut.get(), 1 - 1e-5));
  ASSERT_TRUE(op.SplitNegativeBody(&near, cube.get(), &part));
  Owned<CBrepBody> slice(part);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(slice.get(), 1e-5, 1e-6));
}

// A plane near a face of a cube, parallel to it: it cuts off a slice, or leaves the cube whole
// where the slice would be thinner than the tolerances can hold (three times the body's
// tolerance, with snapping three times the sum of the body's and the operation's). Either way
// the parts hold the whole volume.
struct SliceCase {
  const char* name;
  double size;       // the cube's edge (mm)
  double tolerance;  // the cube's own DistEpsilon (mm)
  bool snap;         // SetTryAdjustPlane
  bool top;          // the plane below the top face, else above the bottom one
  double height;     // the slice's thickness as given (mm); negative: outside the cube
  bool sliced;       // both parts, else the cube whole on one side
  double operationTolerance = 1e-6;  // SetDistEpsilon (mm)
};

class ThinSlice : public ::testing::TestWithParam<SliceCase> {};

TEST_P(ThinSlice, BothPartsOrTheWholeCube) {
  const SliceCase& c = GetParam();
  Owned<CBrepBody> cube(test::MakeCube(test::EdgeBinding::kAfterLoops, {}, c.size));
  cube->SetDistEpsilon(c.tolerance);
  const double z = c.top ? c.size - c.height : c.height;
  CPlane plane = Plane(V3(0, 0, z), V3(0, 0, 1));
  CBooleanOperate op(true, true, true, true);
  op.SetTryAdjustPlane(c.snap);
  op.SetDistEpsilon(c.operationTolerance);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ASSERT_TRUE(op.SplitBody(&plane, cube.get(), parts));
  Owned<CBrepBody> positive(parts[0]), negative(parts[1]);
  const double area = c.size * c.size, volume = area * c.size;
  // parts[0] lies above the plane: the slice when it is cut below the top face.
  const CBrepBody* slice = c.top ? positive.get() : negative.get();
  const CBrepBody* rest = c.top ? negative.get() : positive.get();
  if (!c.sliced) {
    EXPECT_TRUE(test::IsSolidCheckedByOcct(rest, volume));
    EXPECT_EQ(slice, nullptr);
    return;
  }
  // The slice's volume is read to the rounding of the cube's (about 1e-16 of it).
  EXPECT_TRUE(test::IsSolidCheckedByOcct(slice, area * c.height, 1e-7));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(rest, area * (c.size - c.height)));
  ASSERT_TRUE(slice && rest);
  EXPECT_NEAR(slice->Volume() + rest->Volume(), volume, 1e-12 * volume);
  EXPECT_EQ(slice->FaceCount(), 6);
  EXPECT_EQ(rest->FaceCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, ThinSlice,
    ::testing::Values(
        // A plane outside the cube leaves it whole.
        SliceCase{"UnitBelowTheBottom", 1, 1e-6, false, false, -1e-7, false},
        SliceCase{"UnitSnappedBelowTheBottom", 1, 1e-6, true, false, -1e-7, false},
        // The unit cube (tolerance 1e-6) cut as given: whole up to 3e-6.
        SliceCase{"Unit1e7", 1, 1e-6, false, false, 1e-7, false},
        SliceCase{"Unit1e6", 1, 1e-6, false, false, 1e-6, false},
        SliceCase{"Unit1_5e6", 1, 1e-6, false, false, 1.5e-6, false},
        SliceCase{"Unit2e6", 1, 1e-6, false, false, 2e-6, false},
        SliceCase{"Unit2e6BelowTheTop", 1, 1e-6, false, true, 2e-6, false},
        SliceCase{"Unit2_5e6", 1, 1e-6, false, false, 2.5e-6, false},
        SliceCase{"Unit2_9e6", 1, 1e-6, false, false, 2.9e-6, false},
        SliceCase{"Unit3_1e6", 1, 1e-6, false, false, 3.1e-6, true},
        SliceCase{"Unit3_1e6BelowTheTop", 1, 1e-6, false, true, 3.1e-6, true},
        SliceCase{"Unit4e6", 1, 1e-6, false, false, 4e-6, true},
        SliceCase{"Unit5e6", 1, 1e-6, false, false, 5e-6, true},
        SliceCase{"Unit1e5", 1, 1e-6, false, false, 1e-5, true},
        // Snapped with the operation's tolerance 1e-6: whole up to 6e-6, a plane within 1e-6 of
        // a face moved onto it.
        SliceCase{"UnitSnapped1e7", 1, 1e-6, true, false, 1e-7, false},
        SliceCase{"UnitSnapped2_5e6", 1, 1e-6, true, false, 2.5e-6, false},
        SliceCase{"UnitSnapped5e6", 1, 1e-6, true, false, 5e-6, false},
        SliceCase{"UnitSnapped7e6", 1, 1e-6, true, false, 7e-6, true},
        // A wider operation's tolerance widens the snapping, not a cut as given.
        SliceCase{"OperationTolerance1e4Snapped", 1, 1e-6, true, false, 1e-5, false, 1e-4},
        SliceCase{"OperationTolerance1e4AsGiven", 1, 1e-6, false, false, 1e-5, true, 1e-4},
        // A cube of a metre: the band does not grow with the body's size.
        SliceCase{"Metre2e6", 1000, 1e-6, false, false, 2e-6, false},
        SliceCase{"Metre2e6BelowTheTop", 1000, 1e-6, false, true, 2e-6, false},
        SliceCase{"Metre3_1e6", 1000, 1e-6, false, false, 3.1e-6, true},
        SliceCase{"Metre1e5", 1000, 1e-6, false, false, 1e-5, true},
        SliceCase{"Metre1e5BelowTheTop", 1000, 1e-6, false, true, 1e-5, true},
        SliceCase{"Metre1e3", 1000, 1e-6, false, false, 1e-3, true},
        // It grows with the body's own tolerance.
        SliceCase{"Tolerance1e5At2_5e5", 1000, 1e-5, false, false, 2.5e-5, false},
        SliceCase{"Tolerance1e5At4e5", 1000, 1e-5, false, false, 4e-5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A cube whose vertical edge at the origin starts gap off its corner: Open CASCADE widens the
// tolerance of that vertex to the gap, beyond the body's own, and merges slices up to a few
// times it thick into the other part. A cut well past the body's thinnest slice then either
// gives both parts or fails; it never succeeds with a part missing.
TEST(PlaneCut, ALostSliceIsAFailure) {
  for (double gap : {3e-6, 5e-6, 1e-5}) {
    Owned<CBrepBody> cube(test::MakeCube());
    for (int e = 0; e < cube->EdgeCount(); ++e) {
      const CCurve3d* c = cube->GetEdge(e)->Curve();
      V3 a = c->StartPoint(), b = c->EndPoint();
      if (a.x != 0 || a.y != 0 || b.x != 0 || b.y != 0) continue;
      (a.z < b.z ? a : b).x = gap;
      cube->GetEdge(e)->SetCurve(new CLine3d(a, b));
    }
    cube->SetDistEpsilon(1e-6);
    for (double h : {4e-6, 6e-6, 8e-6, 1e-5, 1.5e-5, 2e-5, 3e-5}) {
      CPlane plane = Plane(V3(0, 0, h), V3(0, 0, 1));
      CBooleanOperate op(true, true, true, true);
      op.SetTryAdjustPlane(false);
      CBrepBody* parts[2] = {nullptr, nullptr};
      const bool done = op.SplitBody(&plane, cube.get(), parts);
      Owned<CBrepBody> positive(parts[0]), negative(parts[1]);
      if (done) {
        EXPECT_TRUE(positive && negative) << "gap " << gap << ", cut at " << h;
      } else {
        EXPECT_FALSE(positive || negative) << "gap " << gap << ", cut at " << h;
      }
    }
  }
}

TEST(PlaneCut, PlaneMissingTheBody) {
  Owned<CBrepBody> cube(test::MakeCube());
  CBooleanOperate op(true, true, true, true);
  CPlane plane = Plane(V3(0, 0, 2), V3(0, 0, 1));
  CBrepBody* part = reinterpret_cast<CBrepBody*>(1);
  EXPECT_TRUE(op.SplitPositiveBody(&plane, cube.get(), &part));
  EXPECT_EQ(part, nullptr);
  ASSERT_TRUE(op.SplitNegativeBody(&plane, cube.get(), &part));
  Owned<CBrepBody> whole(part);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(whole.get(), 1));
  // Not a plane: failure.
  Owned<CBrepBody> cyl(test::MakeCylinder());
  EXPECT_FALSE(op.SplitNegativeBody(cyl->GetFace(0)->Surface(), cube.get(), &part));
  EXPECT_EQ(part, nullptr);
}

TEST(PlaneCut, SplitTrackHasTwoBodies) {
  Owned<CBrepBody> cube(test::MakeCube());
  CPlane plane = Plane(V3(0, 0, 0.5), V3(0, 0, 1));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ASSERT_TRUE(op.SplitBody(&plane, cube.get(), parts));
  Owned<CBrepBody> p0(parts[0]), p1(parts[1]);
  CTopolTrack* split = CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, parts, 2);
  ASSERT_NE(split, nullptr);
  for (int k = 0; k < 2; ++k) {
    CTopolTrack* one = CNamingTopologySupport::GetOneBodyTopolTrackStruBooleanOperate(split, 2, k);
    ASSERT_NE(one, nullptr);
    const auto* r = static_cast<const CTopolTrackBoolOperate*>(one->Back());
    EXPECT_EQ(r->BodyCount(), 1);
    const auto& faces = r->GetFaceMapOfOutBody(0);
    ASSERT_EQ(static_cast<int>(faces.size()), parts[k]->FaceCount());
    // The cap is new; every other face lies on the surface of the cube's face it names.
    int caps = 0;
    for (int i = 0; i < parts[k]->FaceCount(); ++i) {
      if (faces[i].operand < 0) {
        ++caps;
        continue;
      }
      EXPECT_EQ(faces[i].operand, 0);
      const CFace* f = parts[k]->GetFace(i);
      const CCurve2d* c = f->GetLoop(0)->GetCurve(0);
      V3 p = f->Surface()->GetPoint(c->GetPoint(c->GetRange().Middle()));
      const CSurface* source = cube->GetFace(faces[i].index)->Surface();
      double u, v;
      ASSERT_TRUE(source->GetNearestUV(p, u, v, 1e-9));
      EXPECT_LT((source->GetPoint(u, v) - p).Length(), 1e-9) << "part " << k << " face " << i;
    }
    EXPECT_EQ(caps, 1);
    delete one;
  }
  delete split;
}

}  // namespace
}  // namespace ormo
