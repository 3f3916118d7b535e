// Stored names: their bytes, round trips, defaults for missing or foreign values, and the naming
// passes.

#include <gtest/gtest.h>

#include <string>

#include "ormo/kernel/geometry.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/mem_stream.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/variant.h"
#include "roof_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

// Turns a stored value into uppercase hex, two digits per byte in storage order, so tests can
// compare exact bytes. Iterating as unsigned char matters: 0xFF as a negative char would give a
// negative index into digits.
std::string Hex(const CVariant& v) {
  std::string bytes = v.toString();
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(RoofNames, StoredSizesAndDefaultBytes) {
  EXPECT_EQ(RoofFaceNameToVariant(roofFaceName()).toString().size(), 21u);
  // The size fits five 4-byte integers plus two embedded 21-byte face names: 20 + 42 = 62.
  EXPECT_EQ(RoofEdgeNameToVariant(roofEdgeName()).toString().size(), 62u);
  // The first three integers default to -1 (12 bytes of FF); the id, the flag and the last integer
  // are zero (9 bytes of 00).
  EXPECT_EQ(Hex(RoofFaceNameToVariant(roofFaceName())),
            std::string(24, 'F') + std::string(18, '0'));
}

TEST(RoofNames, FaceNameBytes) {
  roofFaceName name(3, RoofFaceBottom, 2, 12, true, 0);
  // Integers are stored as 4 bytes, low byte first, so 12 becomes 0C000000. The flag takes one
  // byte without padding, hence 21 bytes rather than 24.
  EXPECT_EQ(Hex(RoofFaceNameToVariant(name)),
            "03000000"
            "01000000"
            "02000000"
            "0C000000"
            "01"
            "00000000");
}

TEST(RoofNames, RoundTripsAndReplacement) {
  Owned<CPlane> entity(new CPlane);
  EXPECT_EQ(ReadRoofFaceName(entity.get()), roofFaceName());
  roofFaceName first(7, RoofFaceSide, 3, 42, true, 5);
  WriteRoofFaceName(entity.get(), first);
  EXPECT_EQ(ReadRoofFaceName(entity.get()), first);
  // Differs from the first name in every field, so anything left over from the earlier write would
  // show.
  roofFaceName second(1, RoofFaceEave, 0, 10, false, 0);
  WriteRoofFaceName(entity.get(), second);
  EXPECT_EQ(ReadRoofFaceName(entity.get()), second);

  roofEdgeName edge;
  edge.edgeSerial = 4;
  edge.edgeIndex = 2;
  edge.edgeType = RoofEdgeGable;
  edge.subIndex = 1;
  edge.position = 3;
  edge.face1 = first;
  edge.face2 = second;
  Owned<CPlane> other(new CPlane);
  WriteRoofEdgeName(other.get(), edge);
  EXPECT_EQ(ReadRoofEdgeName(other.get()), edge);
  EXPECT_EQ(ReadRoofEdgeName(nullptr), roofEdgeName());
}

// A short value or one of another shape (an edge name read as a face name) is no name.
TEST(RoofNames, ShortOrForeignValuesReadAsDefault) {
  Owned<CPlane> entity(new CPlane);
  // The explicit length keeps the zero byte; without it the string would end after 03.
  entity->CreateGeometryProperis()->Set(kRoofNameKey, CVariant(std::string("\x03\x00", 2)));
  EXPECT_EQ(ReadRoofFaceName(entity.get()), roofFaceName());
  EXPECT_EQ(ReadRoofEdgeName(entity.get()), roofEdgeName());
  // An edge name is longer than a face name, so the face reader must reject it rather than decode
  // its leading bytes.
  roofEdgeName edge;
  edge.edgeSerial = 9;
  WriteRoofEdgeName(entity.get(), edge);
  EXPECT_EQ(ReadRoofFaceName(entity.get()), roofFaceName());
  EXPECT_EQ(ReadRoofEdgeName(entity.get()).edgeSerial, 9);
}

// One slope face whose open edges are named after footprint edges 4 and 2, and two gable edges.
TEST(RoofNames, MergeNamingNumbersOpenEdgesByFootprintIndex) {
  CVec2<double> square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  Owned<CFace> face(new CFace(new CPlane, false));
  face->AddLoop(new CLoop(square, 4), true);
  CBrepBody* body = face->CreateShell(false);
  ASSERT_NE(body, nullptr);
  Owned<CBrepBody> owned(body);
  WriteRoofFaceName(body->GetFace(0), roofFaceName(0, RoofFaceSlope, 4, 14, false, 0));
  auto name = [&](int e, RoofEdgeType type, int index, int subIndex) {
    roofEdgeName n;
    n.edgeSerial = e;
    n.edgeType = type;
    n.edgeIndex = index;
    n.subIndex = subIndex;
    WriteRoofEdgeName(body->GetEdge(e), n);
  };
  // Both open edges start at subIndex 0. Ranked by footprint index, 2 comes before 4, so edge 1
  // keeps 0 and edge 0 must become 1, against their order in the body.
  name(0, RoofEdgeBoundary, 4, 0);
  name(1, RoofEdgeBoundary, 2, 0);
  // Gable edges share index 4 with an open edge but must keep their own numbers; 7 and 8 could not
  // come from ranking two edges.
  name(2, RoofEdgeGable, 4, 7);
  name(3, RoofEdgeGable, 4, 8);
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  auto builder = roof_test::MakeBuilder(footprint.get(), roof_test::RoofInput());
  CRoofBuilderTestAccess::handleMergeNaming(*builder, body);
  EXPECT_TRUE(ReadRoofFaceName(body->GetFace(0)).subFlag);
  EXPECT_EQ(ReadRoofEdgeName(body->GetEdge(0)).subIndex, 1);
  EXPECT_EQ(ReadRoofEdgeName(body->GetEdge(1)).subIndex, 0);
  EXPECT_EQ(ReadRoofEdgeName(body->GetEdge(2)).subIndex, 7);
  EXPECT_EQ(ReadRoofEdgeName(body->GetEdge(3)).subIndex, 8);
}

// The eave face of a fascia roof touches all four undersides; named after edges 5, 3, 7 and
// 9, it takes 3 and that underside's id.
TEST(RoofNames, EaveFaceTakesTheLowestUndersideIndex) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  roof_test::RoofInput in;
  in.mode = 1;
  in.fascia = 0.1;
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  CBrepBody* body = builder->CreateRoof();
  ASSERT_NE(body, nullptr);
  Owned<CBrepBody> owned(body);
  // Indexed by the original footprint edge. The lowest value is neither first nor last, so picking
  // either end would fail.
  const int renamed[4] = {5, 3, 7, 9};
  int eave = -1;
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = ReadRoofFaceName(body->GetFace(f));
    if (n.faceType == RoofFaceEave) eave = f;
    if (n.faceType != RoofFaceBottom) continue;
    // The id must be set before edgeIndex is overwritten, as both look up the old index. Old index
    // 1 gives id 103 and index 3; in reverse order, old index 0 would read renamed[5], past the
    // end.
    n.edgeId = 100 + renamed[n.edgeIndex];
    n.edgeIndex = renamed[n.edgeIndex];
    WriteRoofFaceName(body->GetFace(f), n);
  }
  ASSERT_GE(eave, 0);
  // CreateRoof has already returned a named body, so the pass is run again to pick up the renamed
  // undersides.
  CRoofBuilderTestAccess::topoNamingEaveFaces(*builder, body);
  roofFaceName n = ReadRoofFaceName(body->GetFace(eave));
  EXPECT_EQ(n.edgeIndex, 3);
  EXPECT_EQ(n.edgeId, 103);
}

}  // namespace
}  // namespace ormo
