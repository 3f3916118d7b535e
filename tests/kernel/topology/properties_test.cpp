/*
 * Checks that a binary name stored as a property of a face or edge follows that entity through
 * body operations. One test drives the property set directly. The parameterised one names the
 * faces and edges of a fixture by index, applies one operation, and compares the names found on
 * the result with the source indices the case lists in its Outcome. Naming has to come before the
 * operation, as the expected names are rebuilt from indices of the source body. The names hold
 * zero and 0xff bytes, so a value handled as a C string or as text would not compare equal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

const std::u16string kName = u"ROOF_TOPONAME";

// The length 6 is needed because the literal contains a zero byte, at which the one-argument
// constructor would stop. FaceName(3) is seven bytes: four 0xff, a zero, 'F' and '3'.
std::string FaceName(int f) { return std::string("\xff\xff\xff\xff\0F", 6) + std::to_string(f); }
std::string EdgeName(int e) {
  // The literal is split because E is a hex digit: written in one piece, the escape would read on
  // as \xffE. The name starts with a zero byte, so a C string reading of it would be empty.
  return std::string(
             "\0\xff"
             "E",
             3) +
         std::to_string(e);
}

// Faces and edges share one key, and the F or E in the value tells them apart, so a face that
// picked up an edge's name would fail the comparison.
void NameAll(CBrepBody& body) {
  for (int f = 0; f < body.FaceCount(); ++f)
    body.GetFace(f)->CreateGeometryProperis()->Set(kName, CVariant(FaceName(f)));
  for (int e = 0; e < body.EdgeCount(); ++e)
    body.GetEdge(e)->CreateGeometryProperis()->Set(kName, CVariant(EdgeName(e)));
}

// The name stored on an entity, or "" without one.
std::string NameOf(const CGeometry* g) {
  CVariant v;
  // A null entity, an entity without a property set and a set without the key give the same "".
  // FaceName and EdgeName never return an empty string, so "" can stand for no name.
  if (!g || !g->GetGeometryProperis() || !g->GetGeometryProperis()->Get(kName, v)) return "";
  return v.toString();
}

TEST(Properties, BinaryValuesSetReplaceRemove) {
  CBrepBody* cube = test::MakeCube();
  CFace* face = cube->GetFace(0);
  // The property set does not exist until CreateGeometryProperis is called, so readers must expect
  // null.
  EXPECT_EQ(face->GetGeometryProperis(), nullptr);
  EXPECT_EQ(NameOf(face), "");
  std::string bytes("\x00\xff\x00\xfe\xff", 5);
  face->CreateGeometryProperis()->Set(kName, CVariant(bytes));
  EXPECT_EQ(NameOf(face), bytes);
  EXPECT_EQ(NameOf(face).size(), 5u);
  // Replaces five bytes by one; the comparison below would show any bytes left over from the
  // longer value.
  face->CreateGeometryProperis()->Set(kName, CVariant(std::string("\xff", 1)));
  EXPECT_EQ(NameOf(face), std::string("\xff", 1));
  EXPECT_TRUE(face->GetGeometryProperis()->Remove(kName));
  EXPECT_EQ(NameOf(face), "");
  // The set is still there after its last value is removed, as this line calls through it;
  // removing a missing key reports false.
  EXPECT_FALSE(face->GetGeometryProperis()->Remove(kName));
  face->CreateGeometryProperis()->Set(kName, CVariant(bytes));
  cube->GetFace(1)->CopyPropertiesFrom(*face);
  // Copying also works between kinds of entity, here from a face to an edge.
  cube->GetEdge(2)->CopyPropertiesFrom(*face);
  EXPECT_EQ(NameOf(cube->GetFace(1)), bytes);
  EXPECT_EQ(NameOf(cube->GetEdge(2)), bytes);
  cube->Free();
}

// What an operation leaves: the new body (owned by the test), and for each of its faces and
// edges the index of the source entity whose name it must carry (-1: none).
struct Outcome {
  // May be the source itself when the operation works in place.
  CBrepBody* body;
  std::vector<int> faceSource;
  std::vector<int> edgeSource;
};

struct SurvivalCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  CBrepBody* (*fixture)();
  std::function<Outcome(CBrepBody&)> apply;
};

CBrepBody* Cube() { return test::MakeCube(); }

std::vector<int> Identity(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// For operations that keep the numbering: entity i of the result must carry the name of source
// entity i. The body must not be null, as its counts are read here.
Outcome Same(CBrepBody* body) {
  return {body, Identity(body->FaceCount()), Identity(body->EdgeCount())};
}

class SurvivalTest : public ::testing::TestWithParam<SurvivalCase> {};

TEST_P(SurvivalTest, NamesFollowTheirEntities) {
  CBrepBody* source = GetParam().fixture();
  test::Owned<CBrepBody> releaseSource(source);
  NameAll(*source);
  Outcome out = GetParam().apply(*source);
  // An in-place operation returns the source, which releaseSource already holds; passing null here
  // keeps it from being released twice.
  test::Owned<CBrepBody> releaseOutcome(out.body != source ? out.body : nullptr);
  ASSERT_NE(out.body, nullptr);
  // The size checks must stop the test before the loops, which index the source lists by the
  // body's own counts.
  ASSERT_EQ(out.body->FaceCount(), static_cast<int>(out.faceSource.size()));
  ASSERT_EQ(out.body->EdgeCount(), static_cast<int>(out.edgeSource.size()));
  for (int f = 0; f < out.body->FaceCount(); ++f)
    EXPECT_EQ(NameOf(out.body->GetFace(f)),
              out.faceSource[f] < 0 ? "" : FaceName(out.faceSource[f]))
        << "face " << f;
  for (int e = 0; e < out.body->EdgeCount(); ++e)
    EXPECT_EQ(NameOf(out.body->GetEdge(e)),
              out.edgeSource[e] < 0 ? "" : EdgeName(out.edgeSource[e]))
        << "edge " << e;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SurvivalTest,
    ::testing::Values(
        SurvivalCase{"Clone", Cube, [](CBrepBody& b) { return Same(b.Clone()); }},
        SurvivalCase{"CopyConstructor", Cube, [](CBrepBody& b) { return Same(new CBrepBody(b)); }},
        SurvivalCase{"CreateBrepBody", Cube,
                     [](CBrepBody& b) { return Same(b.CreateBrepBody(false)); }},
        SurvivalCase{"FaceClone", Cube,
                     [](CBrepBody& b) {
                       CBrepBody* one = new CBrepBody();
                       one->AddFace(b.GetFace(3)->Clone());
                       // The new body gets a face without edges, hence the empty edge list.
                       return Outcome{one, {3}, {}};
                     }},
        SurvivalCase{"MergeBody", Cube,
                     [](CBrepBody& b) {
                       CBrepBody* r = test::MakeCube();
                       r->MergeBody(&b);
                       // The receiving cube is unnamed and keeps its numbers 0 to 5 and 0 to 11;
                       // the merged entities follow it. Face 8 of the result therefore comes from
                       // source face 2, and edge 14 from source edge 2.
                       std::vector<int> faces(6, -1), edges(12, -1);
                       for (int i = 0; i < 6; ++i) faces.push_back(i);
                       for (int i = 0; i < 12; ++i) edges.push_back(i);
                       return Outcome{r, faces, edges};
                     }},
        SurvivalCase{"Decomposition", test::MakeTwoCubes,
                     [](CBrepBody& b) {
                       std::vector<CBrepBody*> pieces;
                       std::vector<std::vector<int>> faces, edges;
                       CBrepBody::DecomposedIntoConnectedBodys(&b, pieces, faces, edges);
                       // The outcome can carry one body, so the first piece is released here. The
                       // second is tested against the index lists that the call filled in for it.
                       pieces[0]->Free();
                       return Outcome{pieces[1], faces[1], edges[1]};
                     }},
        SurvivalCase{"CreateShellCopies", Cube,
                     [](CBrepBody& b) {
                       CBrepBody* shell = b.GetFace(2)->CreateShell(true);
                       std::vector<int> edges;
                       // The shell's edges are expected in the order of the face's coedges in loop
                       // 0, which need not be the order of edge indices in the body.
                       for (int k = 0; k < 4; ++k)
                         edges.push_back(b.GetFace(2)->GetCoedgeEx(0, k)->GetEdgeIndex());
                       return Outcome{shell, {2}, edges};
                     }},
        SurvivalCase{"CreateShellWithout", Cube,
                     [](CBrepBody& b) {
                       // Without copying, the shell still has one face and four edges, but none of
                       // them has a name.
                       return Outcome{b.GetFace(2)->CreateShell(false), {-1}, {-1, -1, -1, -1}};
                     }},
        SurvivalCase{"Transform", Cube,
                     [](CBrepBody& b) {
                       CMatrix4<double> m;
                       // Mirrors x, and the next line moves y by 5 (translation sits in the last
                       // row), so (1, 2, 3) goes to (-1, 7, 3). The mirror gives the matrix a
                       // negative determinant, which a plain move would not cover.
                       m(0, 0) = -1;
                       m(3, 1) = 5;
                       b.Transform(m);
                       return Same(&b);
                     }},
        SurvivalCase{"Translate", Cube,
                     [](CBrepBody& b) {
                       b.Translate({1, 2, 3});
                       return Same(&b);
                     }},
        SurvivalCase{"FaceReverse", Cube,
                     [](CBrepBody& b) {
                       for (int f = 0; f < b.FaceCount(); ++f) b.GetFace(f)->Reverse();
                       return Same(&b);
                     }},
        SurvivalCase{"EraseFaceDetached", Cube,
                     [](CBrepBody& b) {
                       CFace* gone = b.GetFace(4);
                       // The extra reference keeps the face usable after EraseFace has taken it
                       // out of the body; it is given back once the clone is made.
                       gone->Ref();
                       b.EraseFace(4);
                       CBrepBody* one = new CBrepBody();
                       one->AddFace(gone->Clone());
                       gone->Unref();
                       return Outcome{one, {4}, {}};
                     }},
        SurvivalCase{"MergeFacesAndEdges", test::MakeSplitTopCube,
                     [](CBrepBody& b) {
                       CTopolTrack track;
                       // Both merges append to the same track, faces first. The casts below depend
                       // on that order: Front is the face record and Back the edge record.
                       b.MergeFaces(g_DistEpsilon, g_AngleEpsilon, &track);
                       b.MergeEdges(g_DistEpsilon, g_AngleEpsilon, &track);
                       auto& faces = static_cast<CTopolTrackMergeFaces&>(*track.Front());
                       auto& edges = static_cast<CTopolTrackMergeEdges&>(*track.Back());
                       Outcome out{&b, {}, {}};
                       // A face merged from several takes the name of its first candidate.
                       for (int f = 0; f < faces.FaceCount(); ++f)
                         out.faceSource.push_back(faces.GetFaceCandidates(f).front());
                       // Edges are traced back in two steps, because the candidates use the
                       // numbering left by MergeFaces. If a final edge lists {5, 7} and edge 5 was
                       // edge 8 before the faces were merged, the name expected is EdgeName(8).
                       for (int e = 0; e < edges.EdgeCount(); ++e)
                         out.edgeSource.push_back(
                             faces.GetEdgeBefore(edges.GetEdgeCandidates(e).front()));
                       return out;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
