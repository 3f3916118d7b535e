// The engine's output, bit for bit, on the benchmark outlines and the test outlines: each run's
// face digest (FaceDigest) against the digest recorded. A change that only makes the engine
// faster must leave every digest as it is: the order of events, ties included, decides which
// records the callers get, and a faster queue or candidate search may not change it. The
// digests were recorded again when the engine came to try the splits of the vertices that its
// events make or leave without an event; where a digest changed, the side-by-side comparison
// with CGAL (the 45-degree full runs of these families) and the checks that the faces close on
// their planes show the new faces are the right ones. The digests of the runs with a vertical
// (or nearly vertical) first edge were recorded again when such edges came to collapse where
// their neighbours' planes meet them: no outline whose faces closed on their planes and tiled
// the footprint before lost that, and most of the others gained it. The digests of outlines
// where a whole loop meets in one point (regular polygons, symmetric stars, squares) were
// recorded again when such a loop came to close in one node: every one of them closed on its
// planes before and after. Eight digests of the runs with a vertical first edge were recorded
// again when a vertex beside a wall came to run exactly along the wall's line: of the 51
// outlines that changed, 49 closed on their planes and tiled before and after, 2 neither.
// The digests of three degenerate runs were recorded again when an edge whose ends had passed
// each other (its collapse taken out of order among events the queue holds
// equal) came to collapse at once: the nearly collinear square (full run) went from failing to
// agreeing with CGAL face by face; the other changed outlines failed before and after. Those of
// three families were recorded again when an edge event came to wait for a neighbouring edge's
// event lying lower within the queue tolerance: the nearly collinear square still agrees with
// CGAL, and the other changed outlines (holed stars with a steep unflagged first hole edge, the
// nearly collinear square with a vertical edge) fail the same faces in the same way before and
// after. With both of these and the wall mends together, two digests were recorded once more
// (holed stars and degenerate shapes, vertical full runs): the four outlines that changed did
// not close on their planes at 1e-6 before or after, with the same flags. One digest (holed
// stars, vertical full runs) was recorded again when a split came to wait for an event of the
// edge it cuts or of its own neighbours lying lower within the queue tolerance: the one outline
// that changed did not close on its planes at 1e-6 before or after, with the same flags. Those
// of the combs and four degenerate kinds were recorded again when a split that reaches the far
// end of the edge it cuts just as that end (a reflex vertex) gets there came to cut the loop at
// that vertex: the 139 outlines that changed (combs, their benchmark outlines, the pseudo-split,
// cross, plus and stars with a vertical edge) closed on their planes and tiled before and
// after, but one that did neither before or after. On a mismatch the test prints the digest it
// got.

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
  uint64_t digest;  // recorded from the engine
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
    {"Stars", Kind::kFull, 0x33062a83a33a721ull},
    {"Stars", Kind::kMixed, 0xc7d9cfba5a81af02ull},
    {"Stars", Kind::kFinite, 0x6c4b24df51d1b39aull},
    {"Stars", Kind::kClipped, 0x6505a73a64eb9f87ull},
    {"Stars", Kind::kVerticalFull, 0x54ee87757a55107ull},
    {"Stars", Kind::kVerticalClip, 0x2881fe6c3f5b8528ull},
    {"HoledStars", Kind::kFull, 0x7a8883bcdb362b79ull},
    {"HoledStars", Kind::kMixed, 0x1bd514685a9b1a6bull},
    {"HoledStars", Kind::kFinite, 0xc5109fda785d86d9ull},
    {"HoledStars", Kind::kClipped, 0x332620d910ab45f8ull},
    {"HoledStars", Kind::kVerticalFull, 0xdb1bd95f08783bd5ull},
    {"HoledStars", Kind::kVerticalClip, 0xc1667290bbfc19ddull},
    {"Combs", Kind::kFull, 0x49664e0573d76b75ull},
    {"Combs", Kind::kMixed, 0x962fc357f6722c47ull},
    {"Combs", Kind::kFinite, 0x3a5c655e810b76d9ull},
    {"Combs", Kind::kClipped, 0xa820a04ad5ce51b9ull},
    {"Combs", Kind::kVerticalFull, 0xc72e9c04ec9efa6cull},
    {"Combs", Kind::kVerticalClip, 0xfa48e77883810a9bull},
    {"Simple", Kind::kFull, 0x3a9961ca987d854dull},
    {"Simple", Kind::kMixed, 0x6594aaf33908448bull},
    {"Simple", Kind::kFinite, 0x380490168654325full},
    {"Simple", Kind::kClipped, 0xd28b21308e94706eull},
    {"Simple", Kind::kVerticalFull, 0x232cbdb294c736e1ull},
    {"Simple", Kind::kVerticalClip, 0x1d8b585a7ed7925eull},
    {"LargeSimple", Kind::kFull, 0x948ee0a83dae404bull},
    {"LargeSimple", Kind::kMixed, 0x4daa905e537bc8f3ull},
    {"LargeSimple", Kind::kFinite, 0xe02f5d6f6dfe686eull},
    {"LargeSimple", Kind::kClipped, 0x1917364d1d73b277ull},
    {"LargeSimple", Kind::kVerticalFull, 0x75869352356fbeb7ull},
    {"LargeSimple", Kind::kVerticalClip, 0x2b6b62c4ddee38e9ull},
    {"Degenerate", Kind::kFull, 0x222bbd10df1e9a2full},
    {"Degenerate", Kind::kMixed, 0x19af6a9109450002ull},
    {"Degenerate", Kind::kFinite, 0x519c6552325d3b38ull},
    {"Degenerate", Kind::kClipped, 0x2f01b2a1743f76a2ull},
    {"Degenerate", Kind::kVerticalFull, 0x73d82ac42c1d2789ull},
    {"Degenerate", Kind::kVerticalClip, 0x3c1d5ec478545deaull},
    {"RunShapes", Kind::kFull, 0xece5c0a92dd8eec7ull},
    {"RunShapes", Kind::kMixed, 0xb7ac11a800441d57ull},
    {"RunShapes", Kind::kFinite, 0x7cd112d031bb1254ull},
    {"RunShapes", Kind::kClipped, 0x460460ded41975bdull},
    {"RunShapes", Kind::kVerticalFull, 0x4149d23d6752fe54ull},
    {"RunShapes", Kind::kVerticalClip, 0xfb4704c6715a4a5cull},
    {"BenchStar64", Kind::kFull, 0x489b4c3f2051bc92ull},
    {"BenchStar256", Kind::kFull, 0xc32231f7325f8c63ull},
    {"BenchStar1024", Kind::kFull, 0xaa436fcfa6c2b8e6ull},
    {"BenchStar4096", Kind::kFull, 0xacbbc42b16fa13eeull},
    {"BenchRegular256", Kind::kFull, 0x7e464d0cd7ed1bb1ull},
    {"BenchRegular1024", Kind::kFull, 0x6495ef61b5be2ae6ull},
    {"BenchSymmetricStar256", Kind::kFull, 0xbc707dcebf3c6c69ull},
    {"BenchSymmetricStar1024", Kind::kFull, 0x728064e7ff4b96b5ull},
    {"BenchComb256", Kind::kFull, 0xe9eebcf5e3d55cbdull},
    {"BenchComb1024", Kind::kFull, 0xffb62585ca69610dull},
    {"BenchStar1024", Kind::kMixed, 0xbc618e70c92fd8cdull},
    {"BenchStar1024", Kind::kClipped, 0x89d88a6bd1e829a8ull},
    {"BenchComb1024", Kind::kMixed, 0x30056d30dd081398ull},
    {"BenchComb1024", Kind::kClipped, 0x99ffe7c8f7ffe0fbull},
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
