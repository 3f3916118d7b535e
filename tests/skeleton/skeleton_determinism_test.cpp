// The engine's output, bit for bit, on the benchmark outlines and the test outlines: each run's
// face digest (FaceDigest) against the digest recorded when the engine was first built. Any
// change to the engine must leave every digest as it is: the order of events, ties included,
// decides which records the callers get, and a faster queue or candidate search may not change
// it. On a mismatch the test prints the digest it got.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "skeleton_fixtures.h"
#include "skeleton_shapes.h"

namespace ormo::test {
namespace {

// How one outline is run.
enum class Kind {
  kFull,          // full run, 45 degrees
  kMixed,         // full run, slopes cycling through six angles
  kFinite,        // full run to a finite height, collinear mode 1
  kClipped,       // clipped run, mixed slopes, collinear mode 1
  kVerticalFull,  // full run with the first edge's face vertical
  kVerticalClip,  // clipped run with the first edge's face vertical, collinear mode 1
};

std::vector<double> Angles(Kind kind, size_t n) {
  static const double kCycle[] = {30, 45, 60, 20, 50, 35};
  std::vector<double> angles(n, kDeg45);
  if (kind == Kind::kMixed || kind == Kind::kClipped) {
    for (size_t i = 0; i < n; ++i) angles[i] = Deg(kCycle[i % 6]);
  }
  if (kind == Kind::kVerticalFull || kind == Kind::kVerticalClip) angles[0] = kPi / 2 - 1e-9;
  return angles;
}

uint64_t RunDigest(const Shape& shape, Kind kind) {
  SkeletonRun run;
  bool vertical = kind == Kind::kVerticalFull || kind == Kind::kVerticalClip;
  std::vector<bool> flags;
  if (vertical) {
    flags.assign(shape.outer.size(), false);
    flags[0] = true;
  }
  if (kind == Kind::kFinite || kind == Kind::kClipped || kind == Kind::kVerticalClip) {
    run.engine->SetCollinearMode(1);
  }
  run.Outer(shape.outer, Angles(kind, shape.outer.size()), flags);
  for (const Pts& hole : shape.holes) run.Inner(hole, Angles(kind, hole.size()));
  const double height = 0.05 * BoxDiagonal(shape.outer);
  switch (kind) {
    case Kind::kFull:
    case Kind::kMixed:
    case Kind::kVerticalFull:
      run.Full();
      break;
    case Kind::kFinite:
      run.Full(height);
      break;
    case Kind::kClipped:
    case Kind::kVerticalClip:
      run.Clipped(height);
      break;
  }
  return FaceDigest(*run.engine);
}

// One digest over several outlines, in order.
uint64_t Combined(const std::vector<Shape>& shapes, Kind kind) {
  uint64_t hash = 14695981039346656037ull;
  for (const Shape& shape : shapes) {
    uint64_t d = RunDigest(shape, kind);
    for (int i = 0; i < 8; ++i) {
      hash ^= (d >> (8 * i)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

std::vector<Shape> Seeds(uint32_t count, const std::function<Shape(uint32_t)>& make) {
  std::vector<Shape> shapes;
  for (uint32_t seed = 1; seed <= count; ++seed) shapes.push_back(make(seed));
  return shapes;
}

// The outline families: the benchmark's, the side-by-side comparison's random families and
// degenerate shapes, and the outlines of the run tests.
std::vector<Shape> Family(const std::string& name) {
  if (name == "Stars") {
    return Seeds(100, [](uint32_t s) { return Shape{"", RandomStar(s, 5 + s % 12), {}}; });
  }
  if (name == "HoledStars") {
    return Seeds(40, [](uint32_t s) {
      Pts outer = RandomStar(s + 1000, 6 + s % 8);
      return Shape{"", outer, RandomHoles(s, 1 + s % 3, {0, 0}, InscribedRadius(outer, {0, 0}))};
    });
  }
  if (name == "Combs") {
    return Seeds(40, [](uint32_t s) { return Shape{"", RandomComb(s, 2 + s % 12), {}}; });
  }
  if (name == "Simple") {
    return Seeds(40, [](uint32_t s) { return Shape{"", RandomSimple(s, 5 + s % 10), {}}; });
  }
  if (name == "LargeSimple") {
    return Seeds(6, [](uint32_t s) { return Shape{"", RandomSimple(s, 40 + 20 * s), {}}; });
  }
  if (name == "Degenerate") return DegenerateShapes();
  if (name == "RunShapes") {
    return {{"", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {}},
            {"", {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {}},
            {"", {{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}}, {}},
            {"", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}}},
            {"", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}}};
  }
  if (name == "BenchStar64") return {{"", RandomStar(17, 64), {}}};
  if (name == "BenchStar256") return {{"", RandomStar(17, 256), {}}};
  if (name == "BenchStar1024") return {{"", RandomStar(17, 1024), {}}};
  if (name == "BenchStar4096") return {{"", RandomStar(17, 4096), {}}};
  if (name == "BenchRegular256") return {{"", RegularPolygon(256, 1000, 0.1), {}}};
  if (name == "BenchRegular1024") return {{"", RegularPolygon(1024, 1000, 0.1), {}}};
  if (name == "BenchSymmetricStar256") return {{"", SymmetricStar(128), {}}};
  if (name == "BenchSymmetricStar1024") return {{"", SymmetricStar(512), {}}};
  if (name == "BenchComb1024") return {{"", RandomComb(17, 256), {}}};
  if (name == "BenchComb256") return {{"", RandomComb(17, 64), {}}};
  return {};
}

struct DigestCase {
  const char* family;
  Kind kind;
  uint64_t digest;  // recorded from the engine as first built
};

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::kFull:
      return "Full";
    case Kind::kMixed:
      return "Mixed";
    case Kind::kFinite:
      return "Finite";
    case Kind::kClipped:
      return "Clipped";
    case Kind::kVerticalFull:
      return "VerticalFull";
    case Kind::kVerticalClip:
      return "VerticalClip";
  }
  return "";
}

const DigestCase kCases[] = {
    {"Stars", Kind::kFull, 0xaa2dbe942ff7059full},
    {"Stars", Kind::kMixed, 0xd73c2b0a3d4a5f92ull},
    {"Stars", Kind::kFinite, 0x6c4b24df51d1b39aull},
    {"Stars", Kind::kClipped, 0x82c4b605045b9903ull},
    {"Stars", Kind::kVerticalFull, 0xe592dcab9095fc88ull},
    {"Stars", Kind::kVerticalClip, 0xb27816bc3c54b237ull},
    {"HoledStars", Kind::kFull, 0x58a6fc8f171bb5fcull},
    {"HoledStars", Kind::kMixed, 0xf7e270c81802a80bull},
    {"HoledStars", Kind::kFinite, 0xc5109fda785d86d9ull},
    {"HoledStars", Kind::kClipped, 0x7b7df2daf5f3eb8cull},
    {"HoledStars", Kind::kVerticalFull, 0xc7fc1133ea873a24ull},
    {"HoledStars", Kind::kVerticalClip, 0xea55e8d50eb2e4b8ull},
    {"Combs", Kind::kFull, 0xa9849ebf5cc2f942ull},
    {"Combs", Kind::kMixed, 0xd119c5b9eef76bull},
    {"Combs", Kind::kFinite, 0x240759ac026031bbull},
    {"Combs", Kind::kClipped, 0xa0bb66af9bb746d1ull},
    {"Combs", Kind::kVerticalFull, 0xbdc92412e95c6dbfull},
    {"Combs", Kind::kVerticalClip, 0x94aa2141e9fba9eaull},
    {"Simple", Kind::kFull, 0xba48117d43f03dbdull},
    {"Simple", Kind::kMixed, 0x22bd1f5afa834398ull},
    {"Simple", Kind::kFinite, 0x99dba55ff5036b46ull},
    {"Simple", Kind::kClipped, 0x5c7260552485f65ull},
    {"Simple", Kind::kVerticalFull, 0x4e5ff2ce178ba1e3ull},
    {"Simple", Kind::kVerticalClip, 0x7bad683b664bc3d0ull},
    {"LargeSimple", Kind::kFull, 0xb98b182ce05e4745ull},
    {"LargeSimple", Kind::kMixed, 0xf2bf0aa419c6effeull},
    {"LargeSimple", Kind::kFinite, 0xbb59ceb39f72f0bfull},
    {"LargeSimple", Kind::kClipped, 0xed977563f9f0f01eull},
    {"LargeSimple", Kind::kVerticalFull, 0x2969c9344f119e6cull},
    {"LargeSimple", Kind::kVerticalClip, 0x5a096997fcfe00e8ull},
    {"Degenerate", Kind::kFull, 0x4143dd8a2f3039dull},
    {"Degenerate", Kind::kMixed, 0x82d18de4043971f1ull},
    {"Degenerate", Kind::kFinite, 0x284846e804ab48a9ull},
    {"Degenerate", Kind::kClipped, 0x6bd8a60c21fa0be1ull},
    {"Degenerate", Kind::kVerticalFull, 0x2ea4ae312e5a4cf5ull},
    {"Degenerate", Kind::kVerticalClip, 0x10e64bd0fe655f6bull},
    {"RunShapes", Kind::kFull, 0x5596a62f947fab56ull},
    {"RunShapes", Kind::kMixed, 0x28522acaa8728c88ull},
    {"RunShapes", Kind::kFinite, 0x7cd112d031bb1254ull},
    {"RunShapes", Kind::kClipped, 0x460460ded41975bdull},
    {"RunShapes", Kind::kVerticalFull, 0x5668da5bc8e0af8cull},
    {"RunShapes", Kind::kVerticalClip, 0x5bdfc6ee4ec644b9ull},
    {"BenchStar64", Kind::kFull, 0x1307dcbf449448e3ull},
    {"BenchStar256", Kind::kFull, 0x7d868b5d316d3a0dull},
    {"BenchStar1024", Kind::kFull, 0xe7474203c3e8ba60ull},
    {"BenchStar4096", Kind::kFull, 0xc1a3d9c7fca52bccull},
    {"BenchRegular256", Kind::kFull, 0x58079345a1e46905ull},
    {"BenchRegular1024", Kind::kFull, 0x96800b3b3abc4e9full},
    {"BenchSymmetricStar256", Kind::kFull, 0xe12ae0f24ae62cdcull},
    {"BenchSymmetricStar1024", Kind::kFull, 0xdf1e6a202e6bfc54ull},
    {"BenchComb256", Kind::kFull, 0x5dffe903cdbf6181ull},
    {"BenchComb1024", Kind::kFull, 0xa32e9096d1262963ull},
    {"BenchStar1024", Kind::kMixed, 0xd56cc78f27addb1dull},
    {"BenchStar1024", Kind::kClipped, 0x1c64a21b5551b2dull},
    {"BenchComb1024", Kind::kMixed, 0x4d21d47c9cba6364ull},
    {"BenchComb1024", Kind::kClipped, 0xa462283c077f0387ull},
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.family << " " << KindName(c.kind); }

class SkeletonDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(SkeletonDigest, SameAsRecorded) {
  const DigestCase& c = GetParam();
  std::vector<Shape> shapes = Family(c.family);
  ASSERT_FALSE(shapes.empty()) << c.family;
  uint64_t digest = Combined(shapes, c.kind);
  EXPECT_EQ(digest, c.digest) << "{\"" << c.family << "\", Kind::k" << KindName(c.kind) << ", 0x"
                              << std::hex << digest << "ull},";
}

INSTANTIATE_TEST_SUITE_P(Outlines, SkeletonDigest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           return std::string(info.param.family) + KindName(info.param.kind);
                         });

}  // namespace
}  // namespace ormo::test
