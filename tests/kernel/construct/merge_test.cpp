#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

Owned<CBrepBody> Cube(double x, double y, double z, double size) {
  return Owned<CBrepBody>(test::MakeCube(test::EdgeBinding::kAfterLoops, {x, y, z}, size));
}

TEST(MergeBody, DisjointCubesBecomeLumps) {
  Owned<CBrepBody> a = Cube(0, 0, 0, 1000), b = Cube(3000, 0, 0, 1000);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> merged(builder.MergeBody(std::vector<CBody*>{a.get(), b.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(merged.get(), 2e9));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->FaceCount(), 12);
  std::vector<CBrepBody*> lumps;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(merged.get(), lumps));
  EXPECT_EQ(lumps.size(), 2u);
  for (CBrepBody* l : lumps) l->Free();
  // The inputs stay as they were.
  EXPECT_EQ(a->FaceCount(), 6);
  EXPECT_TRUE(test::IsSolidWithVolume(b.get(), 1e9));
}

TEST(MergeBody, OverlappingCubesAreUnited) {
  Owned<CBrepBody> a = Cube(0, 0, 0, 1000), b = Cube(500, 500, 500, 1000);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> merged(builder.MergeBody(std::vector<CBrepBody*>{a.get(), b.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(merged.get(), 2e9 - 500.0 * 500 * 500));
  // Three bodies, the third apart from the union of the first two.
  Owned<CBrepBody> c = Cube(5000, 0, 0, 1000);
  Owned<CBrepBody> all(builder.MergeBrepBody(std::vector<CBody*>{a.get(), b.get(), c.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(all.get(), 3e9 - 500.0 * 500 * 500));
}

TEST(MergeBody, EmptyAndNullLists) {
  GBodyBuilder builder(true, true);
  EXPECT_EQ(builder.MergeBody(std::vector<CBody*>{}), nullptr);
  EXPECT_EQ(builder.MergeBrepBody(std::vector<CBrepBody*>{}), nullptr);
  EXPECT_EQ(builder.MergeBody(std::vector<CBody*>{nullptr}), nullptr);
  Owned<CBrepBody> a = Cube(0, 0, 0, 1000);
  Owned<CBrepBody> one(builder.MergeBrepBody(std::vector<CBody*>{nullptr, a.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(one.get(), 1e9));
  EXPECT_NE(one.get(), a.get());
}

// ---------------------------------------------------------------------------------------------
// The list forms against the union one body at a time

using V3 = CVec3<double>;
const std::u16string kSource = u"SOURCE";

// An axis-aligned box from corner a to corner b (mm).
CBrepBody* Box(V3 a, V3 b) { return CCuboidBody(CBox3<double>(a, b)).CreateBrepBody(false); }

// Names every face and edge of body k after its place: "k/f<i>", "k/e<j>".
void NameParts(CBrepBody& body, int k) {
  for (int f = 0; f < body.FaceCount(); ++f)
    body.GetFace(f)->CreateGeometryProperis()->Set(
        kSource, CVariant(std::to_string(k) + "/f" + std::to_string(f)));
  for (int e = 0; e < body.EdgeCount(); ++e)
    body.GetEdge(e)->CreateGeometryProperis()->Set(
        kSource, CVariant(std::to_string(k) + "/e" + std::to_string(e)));
}

std::string SourceOf(const CGeometry* g) {
  CVariant v;
  if (!g || !g->GetGeometryProperis() || !g->GetGeometryProperis()->Get(kSource, v)) return "";
  return v.toString();
}

// The (body, index) a name gives; (-1, -1) for none.
std::pair<int, int> Parse(const std::string& name) {
  size_t slash = name.find('/');
  if (slash == std::string::npos) return {-1, -1};
  return {std::stoi(name.substr(0, slash)), std::stoi(name.substr(slash + 2))};
}

// The former list form: one body at a time, a body whose box keeps clear of the lumps so far
// added as it is, any other united with what came before.
CBrepBody* MergeOneAtATime(const std::vector<CBody*>& bodies) {
  CBrepBody* result = nullptr;
  std::vector<CBox3<double>> lumps;
  for (CBody* b : bodies) {
    if (!b || b->IsEmpty()) continue;
    CBrepBody* piece = b->CreateBrepBody(false);
    if (!piece) continue;
    CBox3<double> box = piece->Box();
    if (!result) {
      result = piece;
      lumps.push_back(box);
      continue;
    }
    double tol = EffectiveTolerance(g_DistEpsilon, box.Diagonal());
    bool apart = true;
    for (const CBox3<double>& l : lumps) apart = apart && !l.Intersects(box, tol);
    if (apart) {
      result->MergeBody(piece);
      lumps.push_back(box);
      piece->Free();
      continue;
    }
    CBooleanOperate op(true, true, true, true);
    CBrepBody* united = op.Unite(result, piece, 0);
    piece->Free();
    result->Free();
    result = united;
    if (!result) return nullptr;
    lumps.assign(1, result->Box());
  }
  if (result) result->CalDisEpsilon();
  return result;
}

// What identifies a face or an edge of a result: its source name and where it lies.
struct Part {
  std::string source;
  CBox3<double> box;
  V3 normal;  // faces: the outward normal at the middle of the parameter box
};

std::vector<Part> Faces(const CBrepBody& b) {
  std::vector<Part> out;
  for (int f = 0; f < b.FaceCount(); ++f)
    out.push_back({SourceOf(b.GetFace(f)), b.GetFace(f)->Box3d(true), test::FaceNormal(b, f)});
  return out;
}

std::vector<Part> Edges(const CBrepBody& b) {
  std::vector<Part> out;
  for (int e = 0; e < b.EdgeCount(); ++e)
    out.push_back({SourceOf(b.GetEdge(e)), b.GetEdge(e)->Curve()->Box(), V3()});
  return out;
}

bool Same(const Part& a, const Part& b) {
  const double tol = 1e-6;
  return a.source == b.source && (a.box.min - b.box.min).Length() <= tol &&
         (a.box.max - b.box.max).Length() <= tol && (a.normal - b.normal).Length() <= 1e-9;
}

// Equal part by part in order, or (inOrder false) the same parts in some order.
::testing::AssertionResult SameParts(std::vector<Part> got, std::vector<Part> want, bool inOrder,
                                     const char* what) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " " << what << " for " << want.size();
  for (size_t i = 0; i < want.size(); ++i) {
    auto match =
        std::find_if(got.begin() + (inOrder ? i : 0), inOrder ? got.begin() + i + 1 : got.end(),
                     [&](const Part& g) { return Same(g, want[i]); });
    if (match == (inOrder ? got.begin() + i + 1 : got.end()))
      return ::testing::AssertionFailure()
             << what << " " << i << " (" << want[i].source << ") differs";
    if (!inOrder) got.erase(match);
  }
  return ::testing::AssertionSuccess();
}

// The numbering by source: lump by lump (each lump's parts together), the lumps in the order of
// their first face; within a lump body 0's parts by index, then body 1's, ...; an unnamed (new)
// edge right after the edges of the highest body whose faces it bounds.
::testing::AssertionResult NumberedBySource(const CBrepBody& body) {
  std::vector<CBrepBody*> pieces;
  std::vector<std::vector<int>> faces, edges;
  if (!CBrepBody::DecomposedIntoConnectedBodys(&body, pieces, faces, edges))
    return ::testing::AssertionFailure() << "no lumps";
  for (CBrepBody* p : pieces) p->Free();
  // (body, 0, index) of a named part, (body, 1, 0) of a new edge.
  auto key = [&](int i, bool isFace) {
    const CGeometry* g = isFace ? static_cast<const CGeometry*>(body.GetFace(i)) : body.GetEdge(i);
    std::pair<int, int> s = Parse(SourceOf(g));
    if (s.first >= 0) return std::array<int, 3>{s.first, 0, s.second};
    int last = -1;
    for (int side = 0; side < 2 && !isFace; ++side) {
      int f = body.GetEdge(i)->GetFaceIndex(side);
      if (f >= 0) last = std::max(last, Parse(SourceOf(body.GetFace(f))).first);
    }
    return std::array<int, 3>{last < 0 ? 1 << 30 : last, 1, 0};
  };
  auto inOrder = [&](std::vector<std::vector<int>> lists, bool isFace) {
    if (!isFace) std::sort(lists.begin(), lists.end());  // by the lumps' first edges
    int next = 0;
    for (const std::vector<int>& list : lists) {
      std::array<int, 3> last{-1, 0, 0};
      for (int i : list) {
        if (i != next++) return false;  // a lump's parts come together
        std::array<int, 3> k = key(i, isFace);
        if (k < last) return false;
        last = k;
      }
    }
    return true;
  };
  if (!inOrder(faces, true)) return ::testing::AssertionFailure() << "faces out of order";
  if (!inOrder(edges, false)) return ::testing::AssertionFailure() << "edges out of order";
  return ::testing::AssertionSuccess();
}

struct ListCase {
  const char* name;
  std::function<std::vector<CBrepBody*>()> bodies;
  double volume;  // mm^3
  int lumps;
  bool edgesInOrder;  // the one-at-a-time numbering holds for the edges too
};

class MergeList : public ::testing::TestWithParam<ListCase> {};

TEST_P(MergeList, UnitesAsOneBodyAtATimeDid) {
  const ListCase& c = GetParam();
  std::vector<CBrepBody*> inputs = c.bodies();
  std::vector<CBody*> list;
  for (size_t k = 0; k < inputs.size(); ++k) {
    NameParts(*inputs[k], static_cast<int>(k));
    list.push_back(inputs[k]);
  }
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> merged(builder.MergeBody(list));
  Owned<CBrepBody> brep(
      builder.MergeBrepBody(std::vector<CBrepBody*>(inputs.begin(), inputs.end())));
  Owned<CBrepBody> reference(MergeOneAtATime(list));
  ASSERT_TRUE(reference);
  ASSERT_TRUE(merged);
  ASSERT_TRUE(brep);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(merged.get(), c.volume));
  EXPECT_TRUE(test::IsSolidWithVolume(reference.get(), c.volume));
  std::vector<CBrepBody*> lumps;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(merged.get(), lumps));
  EXPECT_EQ(static_cast<int>(lumps.size()), c.lumps);
  for (CBrepBody* l : lumps) l->Free();
  EXPECT_TRUE(SameParts(Faces(*merged), Faces(*reference), true, "faces"));
  EXPECT_TRUE(SameParts(Edges(*merged), Edges(*reference), c.edgesInOrder, "edges"));
  EXPECT_TRUE(NumberedBySource(*merged));
  EXPECT_TRUE(SameParts(Faces(*brep), Faces(*merged), true, "faces"));
  EXPECT_TRUE(SameParts(Edges(*brep), Edges(*merged), true, "edges"));
  for (CBrepBody* b : inputs) b->Free();
}

// Bodies of other kinds are merged through their B-rep forms.
TEST(MergeBody, CuboidBodiesAsTheirBreps) {
  std::vector<CCuboidBody> cuboids;
  for (int i = 0; i < 3; ++i)
    cuboids.emplace_back(CBox3<double>(V3(1000.0 * i, 0, 0), V3(1000.0 * (i + 1), 1000, 3000)));
  std::vector<CBody*> list;
  std::vector<CBrepBody*> breps;
  for (CCuboidBody& c : cuboids) {
    list.push_back(&c);
    breps.push_back(c.CreateBrepBody(false));
  }
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> merged(builder.MergeBrepBody(list));
  Owned<CBrepBody> fromBreps(builder.MergeBody(breps));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(merged.get(), 9e9));
  ASSERT_TRUE(fromBreps);
  EXPECT_EQ(merged->FaceCount(), 14);
  EXPECT_TRUE(SameParts(Faces(*merged), Faces(*fromBreps), true, "faces"));
  EXPECT_TRUE(SameParts(Edges(*merged), Edges(*fromBreps), true, "edges"));
  for (CBrepBody* b : breps) b->Free();
}

// n x m boxes of 1000 x 1000 x 3000, face to face.
std::vector<CBrepBody*> Grid(int n, int m) {
  std::vector<CBrepBody*> out;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i)
      out.push_back(Box({1000.0 * i, 1000.0 * j, 0}, {1000.0 * (i + 1), 1000.0 * (j + 1), 3000}));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MergeList,
    ::testing::Values(
        ListCase{"Row", [] { return Grid(4, 1); }, 4 * 3e9, 1, true},
        ListCase{"Grid", [] { return Grid(3, 3); }, 9 * 3e9, 1, true},
        ListCase{"SixteenRooms", [] { return Grid(4, 4); }, 16 * 3e9, 1, true},
        ListCase{"Stack",
                 [] {
                   std::vector<CBrepBody*> out;
                   for (int k = 0; k < 8; ++k)
                     out.push_back(Box(
                         {1000.0 * (k % 2), 1000.0 * (k / 2 % 2), 1000.0 * (k / 4)},
                         {1000.0 * (k % 2 + 1), 1000.0 * (k / 2 % 2 + 1), 1000.0 * (k / 4 + 1)}));
                   return out;
                 },
                 8e9, 1, true},
        // Boxes that meet along an edge or at a corner only stay lumps of their own.
        ListCase{"AlongAnEdge",
                 [] {
                   return std::vector<CBrepBody*>{Box({0, 0, 0}, {1000, 1000, 1000}),
                                                  Box({1000, 1000, 0}, {2000, 2000, 1000}),
                                                  Box({2000, 1000, 0}, {3000, 2000, 1000})};
                 },
                 3e9, 2, true},
        ListCase{"AtACorner",
                 [] {
                   return std::vector<CBrepBody*>{Box({0, 0, 0}, {1000, 1000, 1000}),
                                                  Box({1000, 1000, 1000}, {2000, 2000, 2000})};
                 },
                 2e9, 2, true},
        ListCase{"Checkerboard",
                 [] {
                   std::vector<CBrepBody*> out;
                   for (int j = 0; j < 3; ++j)
                     for (int i = (j % 2); i < 3; i += 2)
                       out.push_back(Box({1000.0 * i, 1000.0 * j, 0},
                                         {1000.0 * (i + 1), 1000.0 * (j + 1), 500}));
                   return out;
                 },
                 5 * 5e8, 5, true},
        // A box apart from the others first, then two that meet.
        ListCase{"ApartFirst",
                 [] {
                   return std::vector<CBrepBody*>{Box({5000, 0, 0}, {6000, 1000, 1000}),
                                                  Box({0, 0, 0}, {1000, 1000, 1000}),
                                                  Box({1000, 0, 0}, {2000, 1000, 1000})};
                 },
                 3e9, 2, true},
        // Overlapping boxes: the union makes new edges.
        ListCase{"Overlapping",
                 [] {
                   return std::vector<CBrepBody*>{Box({0, 0, 0}, {1000, 1000, 1000}),
                                                  Box({500, 500, 500}, {1500, 1500, 1500}),
                                                  Box({1000, -200, 200}, {2000, 800, 800})};
                 },
                 2e9 - 500.0 * 500 * 500 + 1000.0 * 1000 * 600 - 500.0 * 300 * 300, 1, true},
        // Bricks in two courses, the upper one shifted by half a brick: the bed faces split.
        ListCase{
            "Bricks",
            [] {
              std::vector<CBrepBody*> out;
              for (int i = 0; i < 3; ++i)
                out.push_back(Box({2000.0 * i, 0, 0}, {2000.0 * (i + 1), 1000, 500}));
              for (int i = 0; i < 2; ++i)
                out.push_back(Box({1000 + 2000.0 * i, 0, 500}, {3000 + 2000.0 * i, 1000, 1000}));
              return out;
            },
            5 * 1e9, 1, false},
        // Round columns on a slab, one of them sunk into it: circles where they meet.
        ListCase{"ColumnsOnASlab",
                 [] {
                   GBodyBuilder b(false, true);
                   std::vector<CBrepBody*> out{Box({0, 0, 0}, {4000, 4000, 200})};
                   for (int k = 0; k < 4; ++k) {
                     V3 at(1000.0 + 2000 * (k % 2), 1000.0 + 2000 * (k / 2), k == 3 ? 100 : 200);
                     out.push_back(b.TruncedConeBody(at, 300, at + V3(0, 0, 3000), 300));
                   }
                   return out;
                 },
                 4000.0 * 4000 * 200 + 4 * kPi * 300 * 300 * 3000 - kPi * 300 * 300 * 100, 1,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
