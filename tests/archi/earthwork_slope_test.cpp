// The earthwork-slope entry points with horizontal offsets: input checks and their codes, the
// parameter-log callbacks, the split into connected pieces with their values, and slopes built
// end to end for outlines whose offset has no topology event.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/closed_forms.h"
#include "support/owned.h"
#include "support/slope_fixtures.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// Both values feed the reject cases, as a height, a slope or, for the NaN, a frame origin.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// Outlines (mm)

CLoop* SquareLoop(double x0, double y0, double side) {
  // The corners run counterclockwise from the lower left, so coedges 0 to 3 are the bottom, right,
  // top and left sides. The slope arrays and the expected side faces below count on this order.
  const V2 p[4] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  return new CLoop(p, 4);
}

// The circle is a single arc over the full turn, so its loop has one coedge and takes one slope
// value. A sense of 1 makes an outer loop; the holes below pass -1.
CLoop* CircleLoop(const V2& centre, double radius, int sense) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CArc2d(centre, radius, 0.0, 2 * kPi, sense), false);
  return loop;
}

// Loops keep the order they are listed in, and the slope arrays below are laid out in that same
// order. The caller owns the returned polygon.
CPolygon* PolygonOf(std::vector<CLoop*> loops) {
  CPolygon* polygon = new CPolygon();
  for (CLoop* loop : loops) polygon->AddLoop(loop, true);
  return polygon;
}

CPolygon* Square() { return PolygonOf({SquareLoop(0, 0, 100)}); }
// The gap between the squares is 200 wide, so sides running out by 1 or 2 stay far apart and the
// outline remains two pieces.
CPolygon* TwoSquares() { return PolygonOf({SquareLoop(0, 0, 100), SquareLoop(300, 0, 100)}); }
// A square crossing itself (a bow tie): fails the validity test.
CPolygon* BowTie() {
  // Taking the corners in this order makes the first and third edges the two diagonals, which
  // cross at (50, 50).
  const V2 p[4] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
  return new CPolygon(p, 4);
}
// A valid outline with one elliptic edge: half an ellipse closed by its major axis.
CPolygon* HalfEllipse() {
  // The line runs from (-50, 0) to (50, 0) and the arc returns from there over (0, 20), so the
  // loop is closed and counterclockwise.
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop();
  polygon->AddCurve(new CLine2d({-50, 0}, {50, 0}), 0, false);
  polygon->AddCurve(new CEllipse2d({0, 0}, {1, 0}, 50, 20, 0, kPi, 1), 0, false);
  return polygon;
}
// A valid triangle whose area (5e-15 mm^2) lies below 1e-12.
CPolygon* TinyTriangle() {
  const V2 p[3] = {{0, 0}, {1e-7, 0}, {0, 1e-7}};
  return new CPolygon(p, 3);
}

// The square frustum of side 100, every side running out by 1 over height h (the prismatoid).
double SquareFrustumVolume(double h) {
  // Slope values are the whole horizontal run over the height, not a ratio, and a negative one
  // leads outward. With -1 the side is 100 at the start, 101 halfway and 102 at the end, so h = 10
  // gives 10 / 6 * 61208, about 102013.3.
  return h / 6 * (100.0 * 100 + 4 * 101.0 * 101 + 102.0 * 102);
}

// The axes stay parallel to the world's, so only the origin differs between the frames made here.
CCoord3<double> UprightAt(const V3& origin) {
  return CCoord3<double>(origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

CCoord3<double> Tilted() { return test::TiltedFrame(); }

using test::InitialRecords;
using Records = test::CoedgeRecords;
// The records expected when the offset neither merges nor drops a coedge: each one maps to the
// same loop and index in the top polygon.
Records OneToOne(const CPolygon& polygon) { return test::OneToOneRecords(polygon); }
// What the forms with outputs hand back.
using Outputs = test::SlopeOutputs;

// ---------------------------------------------------------------------------------------------
// The log callbacks

struct LogCall {
  // 1 when RecordPerEdge made the entry, 2 when RecordOneSlope did. Both recorders fill the struct
  // by position, so the order of the fields matters.
  int callback = 0;
  // Borrowed, like polygon below: the tests only compare these addresses and release the objects
  // through their own Owned holders.
  CBody* result = nullptr;
  std::string name, signature;
  CCoord3<double> frame;
  CPolygon* polygon = nullptr;
  double height = 0;
  std::vector<double> values;  // the slope array's entries, or the one slope
};

// The callbacks are free functions with no context argument, so they record into this global.
// Entries stay in firing order, and SetUp empties it before each test.
std::vector<LogCall> g_calls;

void RecordPerEdge(CBody* result, const char* name, const char* signature, int, ErrorSystem,
                   CBooleanOperate::FlowControl, double, double, bool, bool,
                   const CCoord3<double>& frame, CPolygon* polygon, double height,
                   std::pair<double*, int> slopes) {
  LogCall call{1, result, name, signature, frame, polygon, height, {}};
  // The entries are copied because the array belongs to the call being logged. A null array leaves
  // values empty.
  if (slopes.first) call.values.assign(slopes.first, slopes.first + slopes.second);
  g_calls.push_back(call);
}

void RecordOneSlope(CBody* result, const char* name, const char* signature, int, ErrorSystem,
                    CBooleanOperate::FlowControl, double, double, bool, bool,
                    const CCoord3<double>& frame, CPolygon* polygon, double height, double slope) {
  g_calls.push_back({2, result, name, signature, frame, polygon, height, {slope}});
}

std::vector<int> CallbacksFired() {
  std::vector<int> fired;
  for (const LogCall& call : g_calls) fired.push_back(call.callback);
  return fired;
}

// The four forms.
enum class Form { kPerEdge, kOneSlope, kPerEdgeOutputs, kOneSlopeOutputs };

// The name becomes the start of a parameterized test name, so it must be unique for each form and
// hold only letters, digits or underscores.
const char* FormName(Form form) {
  switch (form) {
    case Form::kPerEdge:
      return "PerEdge";
    case Form::kOneSlope:
      return "OneSlope";
    case Form::kPerEdgeOutputs:
      return "PerEdgeOutputs";
    case Form::kOneSlopeOutputs:
      return "OneSlopeOutputs";
  }
  return "";
}

// Installs both recorders and a log level function around each test and takes them out again.
// These hooks are global to the library, so one left in place would go on recording during
// unrelated tests.
class EarthworkSlopeEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    GEN_PARALOG_IN_Quorlin1Func(RecordPerEdge);
    GEN_PARALOG_IN_Quorlin2Func(RecordOneSlope);
    // A lambda without captures converts to the plain function pointer stored here.
    g_GetLogLevelPtr = [] { return 0L; };
  }
  void TearDown() override {
    GEN_PARALOG_IN_Quorlin1Func(nullptr);
    GEN_PARALOG_IN_Quorlin2Func(nullptr);
    g_GetLogLevelPtr = nullptr;
  }

  // One call of the form, every coedge running out by slope (a per-edge form gets the array,
  // or null when slopes is false).
  CBrepBody* Call(Form form, const CCoord3<double>& frame, CPolygon* polygon, double height,
                  double slope, Outputs& out, bool slopes = true) {
    // There is one value for each coedge. A null polygon still gets four, so that in that case the
    // polygon is the only bad argument.
    m_values.assign(polygon ? polygon->CoedgeCount() : 4, slope);
    // The pointer is typed double* even when null, so the calls below still pick the per-edge
    // overload; passing slope itself picks the one-slope overload.
    double* values = slopes ? m_values.data() : nullptr;
    switch (form) {
      case Form::kPerEdge:
        return builder.EarthworkSlope(frame, polygon, height, values);
      case Form::kOneSlope:
        return builder.EarthworkSlope(frame, polygon, height, slope);
      case Form::kPerEdgeOutputs:
        return builder.EarthworkSlope(frame, polygon, height, values, &out.top, &out.map);
      case Form::kOneSlopeOutputs:
        return builder.EarthworkSlope(frame, polygon, height, slope, &out.top, &out.map);
    }
    return nullptr;
  }

  // The body's tags are gone with the engine's pieces, and nothing stale is left.
  void ExpectNoTags() { EXPECT_TRUE(builder.FaceTags().empty()); }

  GArchiBodyBuilder builder;
  test::ErrorLog errors;
  // Holds the array behind the pointer that Call passes on, so it outlives that call. The next
  // Call overwrites it.
  std::vector<double> m_values;
};

// ---------------------------------------------------------------------------------------------
// Input checks

enum class Outline { kSquare, kNull, kBowTie, kHalfEllipse, kTiny, kHuge };

// Builds a new polygon on each call, which the caller must release; kNull gives a null pointer.
CPolygon* Make(Outline outline) {
  switch (outline) {
    case Outline::kSquare:
      return Square();
    case Outline::kNull:
      return nullptr;
    case Outline::kBowTie:
      return BowTie();
    case Outline::kHalfEllipse:
      return HalfEllipse();
    case Outline::kTiny:
      return TinyTriangle();
    case Outline::kHuge:
      // 2 km across: beyond the modeling range.
      return PolygonOf({SquareLoop(0, 0, 2e6)});
  }
  return nullptr;
}

// The x and y axes give +z as their cross product, but the third axis is -z.
CCoord3<double> LeftHanded() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}; }
CCoord3<double> NaNOrigin() { return UprightAt({kNaN, 0, 0}); }
// 2e8 mm is 200 km, twice the allowed distance from the origin.
CCoord3<double> FarOrigin() { return UprightAt({0, 2e8, 0}); }
CCoord3<double> Identity() { return UprightAt({0, 0, 0}); }

struct EntryCase {
  std::string name;
  Form form;
  Outline outline;
  // A function instead of a value, so the frame is built when the test runs.
  CCoord3<double> (*frame)();
  double height;
  double slope;
  bool slopes;                 // a per-edge form gets its value array
  // In the cases below 8 stands for a rejected frame, 2 for the polygon and 3 for the height.
  int subCode;                 // of the error record (code 2); 0: no record
  std::vector<int> callbacks;  // fired, in order
};

class EarthworkSlopeRejects : public EarthworkSlopeEntry,
                              public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EarthworkSlopeRejects, NullResultWithItsCode) {
  const EntryCase& c = GetParam();
  Owned<CPolygon> polygon(Make(c.outline));
  Outputs out;
  COffsetCoedgeMap untouched;
  // Presetting the map to a local object shows up any write, even one of null. The two forms
  // without outputs never receive it, so for them this check holds trivially.
  out.map = &untouched;
  Owned<CBrepBody> body(Call(c.form, c.frame(), polygon.get(), c.height, c.slope, out, c.slopes));
  EXPECT_EQ(body, nullptr);
  if (c.subCode != 0) {
    // Exactly one record: the first check that fails ends the call, so a bad frame combined with a
    // bad polygon reports the frame alone.
    ASSERT_EQ(errors.Records().size(), 1u);
    EXPECT_EQ(errors.Last().code, 2);
    EXPECT_EQ(errors.Last().subCode, c.subCode);
  } else {
    EXPECT_TRUE(errors.Records().empty());
  }
  EXPECT_EQ(CallbacksFired(), c.callbacks);
  // A rejected call is logged too, with a null result and the polygon pointer exactly as the
  // caller gave it.
  for (const LogCall& call : g_calls) {
    EXPECT_EQ(call.result, nullptr);
    EXPECT_EQ(call.polygon, polygon.get());
  }
  // Neither output is touched.
  EXPECT_EQ(out.top, nullptr);
  EXPECT_EQ(out.map, &untouched);
  // The pointer is cleared so that out does not end its life holding the address of a local
  // object.
  out.map = nullptr;
  ExpectNoTags();
}

std::vector<EntryCase> RejectCases() {
  const double eps = g_DistEpsilon;
  std::vector<EntryCase> cases;
  // Callbacks of a form whose own checks reject, and of one whose delegate does.
  const std::vector<int> own[4] = {{1}, {2}, {1}, {1}};
  // Both tables are indexed by Form and differ only at kOneSlope. If its own checks reject, just
  // callback 2 fires; once past them, the per-edge form it calls fires 1 first and 2 follows.
  const std::vector<int> delegated[4] = {{1}, {1, 2}, {1}, {1}};
  for (Form form :
       {Form::kPerEdge, Form::kOneSlope, Form::kPerEdgeOutputs, Form::kOneSlopeOutputs}) {
    // The index relies on the enumerators keeping the order of the entries in own and delegated.
    const int f = static_cast<int>(form);
    const std::string prefix = FormName(form);
    // Captures the form and prefix of the current pass, so every form gets its own copy of a case,
    // such as PerEdgeFarOrigin and OneSlopeFarOrigin.
    auto add = [&](const char* name, Outline outline, CCoord3<double> (*frame)(), double height,
                   double slope, bool slopes, int subCode, const std::vector<int>& callbacks) {
      cases.push_back(
          {prefix + name, form, outline, frame, height, slope, slopes, subCode, callbacks});
    };
    // The frame is tested first: an invalid polygon does not hide it.
    add("LeftHandedFrame", Outline::kBowTie, LeftHanded, 10, -1, true, 8, own[f]);
    add("NaNOrigin", Outline::kSquare, NaNOrigin, 10, -1, true, 8, own[f]);
    add("NullPolygon", Outline::kNull, Identity, 10, -1, true, 2, own[f]);
    add("InvalidPolygon", Outline::kBowTie, Identity, 10, -1, true, 2, own[f]);
    // The bound is strict: a height equal to the tolerance is already too small.
    add("HeightAtTolerance", Outline::kSquare, Identity, eps, -1, true, 3, own[f]);
    // Ordered comparisons with NaN are false, so a check written as height <= eps would let this
    // one through.
    add("NaNHeight", Outline::kSquare, Identity, kNaN, -1, true, 3, own[f]);
    add("InfiniteHeight", Outline::kSquare, Identity, kInfinity, -1, true, 3, own[f]);
    // The modeling range: 100 km about the origin, sizes up to 1 km.
    add("FarOrigin", Outline::kSquare, FarOrigin, 10, -1, true, 8, own[f]);
    add("HugeOutline", Outline::kHuge, Identity, 10, -1, true, 2, own[f]);
    add("TallHeight", Outline::kSquare, Identity, 2e6, -1, true, 3, own[f]);
    // The one-slope form does not judge the slope itself. The per-edge form turns it down, hence
    // the delegated callbacks, and no error record is written. The NaN and infinite slopes behave
    // alike.
    add("HugeSlope", Outline::kSquare, Identity, 10, -2e6, true, 0, delegated[f]);
    // An elliptic edge and a tiny area pass the validity test, yet they are refused by the form's
    // own checks, without a record.
    add("EllipseEdge", Outline::kHalfEllipse, Identity, 10, -1, true, 0, own[f]);
    add("TinyArea", Outline::kTiny, Identity, 10, -1, true, 0, own[f]);
    add("NaNSlope", Outline::kSquare, Identity, 10, kNaN, true, 0, delegated[f]);
    add("InfiniteSlope", Outline::kSquare, Identity, 10, -kInfinity, true, 0, delegated[f]);
    // The forms with outputs are left out because they accept a negative height:
    // NegativeHeightRunsDown builds with -5.
    if (form == Form::kPerEdge || form == Form::kOneSlope)
      add("NegativeHeight", Outline::kSquare, Identity, -5, -1, true, 3, own[f]);
    // Only these two forms take an array; for the others Call ignores the slopes flag, so the case
    // would be an ordinary successful build.
    if (form == Form::kPerEdge || form == Form::kPerEdgeOutputs)
      add("NullSlopes", Outline::kSquare, Identity, 10, -1, false, 0, own[f]);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Input, EarthworkSlopeRejects, ::testing::ValuesIn(RejectCases()),
                         [](const auto& info) { return info.param.name; });

// One missing output pointer is enough to stop the call, and the output that was supplied stays
// null. No error record is written, but each of the three calls is still logged once.
TEST_F(EarthworkSlopeEntry, NullOutputPointersBuildNothing) {
  Owned<CPolygon> square(Square());
  double slopes[4] = {-1, -1, -1, -1};
  CPolygon* top = nullptr;
  COffsetCoedgeMap* map = nullptr;
  EXPECT_EQ(builder.EarthworkSlope(Identity(), square.get(), 10, slopes, nullptr, &map), nullptr);
  EXPECT_EQ(builder.EarthworkSlope(Identity(), square.get(), 10, slopes, &top, nullptr), nullptr);
  // This form logs through callback 1 as well, since it has no callback of its own.
  EXPECT_EQ(builder.EarthworkSlope(Identity(), square.get(), 10, -1.0, nullptr, nullptr), nullptr);
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(map, nullptr);
  EXPECT_TRUE(errors.Records().empty());
  EXPECT_EQ(CallbacksFired(), (std::vector<int>{1, 1, 1}));
  ExpectNoTags();
}

TEST_F(EarthworkSlopeEntry, OneSlopeFiresCallbackOneThenTwo) {
  Owned<CPolygon> square(Square());
  const CCoord3<double> frame = UprightAt({10, 20, 30});
  Owned<CBrepBody> body(builder.EarthworkSlope(frame, square.get(), 10, -1.0));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), SquareFrustumVolume(10)));
  ASSERT_EQ(CallbacksFired(), (std::vector<int>{1, 2}));
  // Both entries carry the same body: the one-slope form returns what the per-edge form built, and
  // so logs the same pointer.
  for (const LogCall& call : g_calls) {
    EXPECT_EQ(call.result, body.get());
    EXPECT_EQ(call.name, "ormo::GArchiBodyBuilder::EarthworkSlope");
    EXPECT_EQ(call.frame.origin, frame.origin);
    EXPECT_EQ(call.polygon, square.get());
    EXPECT_EQ(call.height, 10);
  }
  EXPECT_EQ(g_calls[0].signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope(const class "
            "ormo::CCoord3<double> &,class ormo::CPolygon *,double,double *)");
  // The single slope has been spread over the square's four coedges by the time the per-edge form
  // logs it, while callback 2 below still gets the one value.
  EXPECT_EQ(g_calls[0].values, (std::vector<double>{-1, -1, -1, -1}));
  EXPECT_EQ(g_calls[1].signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope(const class "
            "ormo::CCoord3<double> &,class ormo::CPolygon *,double,double)");
  EXPECT_EQ(g_calls[1].values, (std::vector<double>{-1}));
}

TEST_F(EarthworkSlopeEntry, OutputsFormLogsItsOwnSignature) {
  Owned<CPolygon> square(Square());
  Outputs out;
  Owned<CBrepBody> body(Call(Form::kOneSlopeOutputs, Identity(), square.get(), 10, -1, out));
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(CallbacksFired(), (std::vector<int>{1}));
  EXPECT_EQ(g_calls[0].result, body.get());
  // Called with one slope, yet the logged signature is that of the per-edge form with outputs
  // (double * after the height), and the values are already spread over the coedges.
  EXPECT_EQ(g_calls[0].signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope(const class "
            "ormo::CCoord3<double> &,class ormo::CPolygon *,double,double *,class ormo::CPolygon "
            "**,class ormo::COffsetCoedgeMap **)");
  EXPECT_EQ(g_calls[0].values, (std::vector<double>{-1, -1, -1, -1}));
}

// ---------------------------------------------------------------------------------------------
// Connected pieces

TEST_F(EarthworkSlopeEntry, TwoSeparateSquaresAreUnited) {
  Owned<CPolygon> squares(TwoSquares());
  // Each square with its own values: the first runs out by 1, the second by 2.
  double slopes[8] = {-1, -1, -1, -1, -2, -2, -2, -2};
  Owned<CBrepBody> body(builder.EarthworkSlope(Identity(), squares.get(), 10, slopes));
  // The second square is 100 wide at the start, 102 halfway and 104 at the end. The pieces do not
  // meet, so the volume of the united body is the plain sum.
  const double second = 10.0 / 6 * (100.0 * 100 + 4 * 102.0 * 102 + 104.0 * 104);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), SquareFrustumVolume(10) + second, 1e-9));
  EXPECT_TRUE(errors.Records().empty());
  ExpectNoTags();
}

// A single top polygon and map are handed back only for a connected outline, so these forms refuse
// with sub-code 5 what the plain per-edge form unites.
TEST_F(EarthworkSlopeEntry, TwoSeparateSquaresAreNotOnePiece) {
  Owned<CPolygon> squares(TwoSquares());
  for (Form form : {Form::kPerEdgeOutputs, Form::kOneSlopeOutputs}) {
    // Without this the second form would find the first one's record as well, and the count of one
    // would fail.
    errors.Clear();
    Outputs out;
    Owned<CBrepBody> body(Call(form, Identity(), squares.get(), 10, -1, out));
    EXPECT_EQ(body, nullptr) << FormName(form);
    ASSERT_EQ(errors.Records().size(), 1u) << FormName(form);
    EXPECT_EQ(errors.Last().subCode, 5);
    EXPECT_EQ(out.top, nullptr);
    EXPECT_EQ(out.map, nullptr);
  }
}

// Loops listed outer A, outer B, then A's hole: the kernel groups the hole with A, and each
// piece takes the values of its own loops.
TEST_F(EarthworkSlopeEntry, PieceValuesFollowTheirLoops) {
  Owned<CPolygon> polygon(PolygonOf(
      {CircleLoop({0, 0}, 10, 1), CircleLoop({100, 0}, 10, 1), CircleLoop({0, 0}, 5, -1)}));
  // In loop order: A runs from radius 10 to 12, B from 10 to 13, and the hole from 5 to 4. Handing
  // out values by position within the pieces would give the hole B's -3 and end it at radius 2.
  // The expected volume is 404 pi for the annulus plus 532 pi for the disc.
  double slopes[3] = {-2, -3, -1};
  Owned<CBrepBody> body(builder.EarthworkSlope(Identity(), polygon.get(), 4, slopes));
  const double annulus = test::FrustumVolume(10, 12, 4) - test::FrustumVolume(5, 4, 4);
  const double disc = test::FrustumVolume(10, 13, 4);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), annulus + disc, 1e-6));
  ExpectNoTags();
}

// ---------------------------------------------------------------------------------------------
// End to end

TEST_F(EarthworkSlopeEntry, SquareFacesInOrderWithoutTags) {
  Owned<CPolygon> square(Square());
  double slopes[4] = {-1, -1, -1, -1};
  Owned<CBrepBody> body(builder.EarthworkSlope(Identity(), square.get(), 10, slopes));
  ASSERT_TRUE(test::IsSolid(body.get(), {6, 12, SquareFrustumVolume(10), 1e-9}));
  V3 point;
  // Face 0 is the outline's own plane, face 1 the far end, and the sides follow from face 2 on.
  const V3 bottom = test::FaceNormal(*body, 0, &point);
  EXPECT_NEAR(point.z, 0, 1e-12);
  EXPECT_NEAR(bottom.z, -1, 1e-12);
  const V3 top = test::FaceNormal(*body, 1, &point);
  EXPECT_NEAR(point.z, 10, 1e-12);
  EXPECT_NEAR(top.z, 1, 1e-12);
  // Sides in coedge order: below y = 0, right of x = 100, above y = 100, left of x = 0.
  const V3 outward[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    const V3 n = test::FaceNormal(*body, 2 + k);
    EXPECT_GT(n * outward[k], 0.99) << "side " << k;
    // A side leans out by 1 over a height of 10, so its normal is (10, -1) / sqrt(101) in the
    // outward and z directions. That is about 0.995 outward, above the 0.99 asked for, and -0.1 /
    // sqrt(1.01) in z.
    EXPECT_NEAR(n.z, -0.1 / std::sqrt(1.01), 1e-12) << "side " << k;
  }
  ExpectNoTags();
}

struct OutputsCase {
  const char* name;
  CCoord3<double> (*frame)();
};

class EarthworkSlopeOutputs : public EarthworkSlopeEntry,
                              public ::testing::WithParamInterface<OutputsCase> {};

CCoord3<double> Raised() { return UprightAt({10, 20, 30}); }

TEST_P(EarthworkSlopeOutputs, TopPolygonAndIdentityMap) {
  const CCoord3<double> frame = GetParam().frame();
  Owned<CPolygon> square(Square());
  Outputs out;
  Owned<CBrepBody> body(Call(Form::kPerEdgeOutputs, frame, square.get(), 10, -1, out));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), SquareFrustumVolume(10)));
  ASSERT_NE(out.top, nullptr);
  // The top polygon is given in the frame's own plane coordinates, so the area and the box limits
  // of -1 and 101 are the same for all three frames.
  EXPECT_NEAR(out.top->Area(), 102.0 * 102, 1e-9);
  const CBox2<double> box = out.top->Box();
  EXPECT_NEAR(box.min.x, -1, 1e-9);
  EXPECT_NEAR(box.max.y, 101, 1e-9);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(InitialRecords(*out.map), OneToOne(*square));
  ExpectNoTags();
}

TEST_P(EarthworkSlopeOutputs, NegativeHeightRunsDown) {
  const CCoord3<double> frame = GetParam().frame();
  Owned<CPolygon> square(Square());
  Outputs out;
  Owned<CBrepBody> body(Call(Form::kPerEdgeOutputs, frame, square.get(), -5, -1, out));
  // The volume depends on the size of the height alone, so the closed form takes 5 for a height of
  // -5.
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), SquareFrustumVolume(5), 1e-9));
  // Every edge end between the outline's plane and 5 below it, the wide end at the bottom.
  for (int e = 0; e < body->EdgeCount(); ++e) {
    const CCurve3d* curve = body->GetEdge(e)->Curve();
    for (const V3& p : {curve->StartPoint(), curve->EndPoint()}) {
      // Taken back into the frame, the limits on z and x hold for the raised and tilted cases too.
      const V3 local = frame.WorldToLocal(p);
      EXPECT_TRUE(local.z > -5 - 1e-9 && local.z < 1e-9) << "edge " << e << " at z " << local.z;
      if (local.z < -5 + 1e-9) {
        // At the wide end the corners have x = -1 or x = 101, both 51 from the centre line x = 50.
        EXPECT_NEAR(std::fabs(local.x - 50), 51, 1e-9);
      }
    }
  }
  // The output called top is the far end of the slope even when that end lies below the outline.
  ASSERT_NE(out.top, nullptr);
  EXPECT_NEAR(out.top->Area(), 102.0 * 102, 1e-9);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(InitialRecords(*out.map), OneToOne(*square));
}

INSTANTIATE_TEST_SUITE_P(Frames, EarthworkSlopeOutputs,
                         ::testing::Values(OutputsCase{"Upright", Identity},
                                           OutputsCase{"Raised", Raised},
                                           OutputsCase{"Tilted", Tilted}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EarthworkSlopeEntry, SplitSideMergesIntoOneFace) {
  // The bottom side in two collinear coedges of one value: one side face, and both coedges
  // map to the top polygon's first coedge.
  const V2 p[5] = {{0, 0}, {40, 0}, {100, 0}, {100, 100}, {0, 100}};
  Owned<CPolygon> polygon(new CPolygon(p, 5));
  // The array still has one entry for each coedge of the input, five here, although the body ends
  // up with four sides.
  double slopes[5] = {-1, -1, -1, -1, -1};
  Outputs out;
  Owned<CBrepBody> body(
      builder.EarthworkSlope(Identity(), polygon.get(), 10, slopes, &out.top, &out.map));
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, SquareFrustumVolume(10), 1e-9}));
  ASSERT_NE(out.map, nullptr);
  // Pairs of loop and coedge, listed by input coedge. The first two share (0, 0), so each later
  // one moves down by one: input coedge 2 maps to 1 and coedge 4 to 3.
  EXPECT_EQ(InitialRecords(*out.map), (Records{{{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}}}));
  ASSERT_NE(out.top, nullptr);
  EXPECT_NEAR(out.top->Area(), 102.0 * 102, 1e-9);
}

TEST_F(EarthworkSlopeEntry, CircleIsACone) {
  Owned<CPolygon> circle(PolygonOf({CircleLoop({0, 0}, 5, 1)}));
  for (Form form : {Form::kPerEdge, Form::kOneSlope}) {
    Outputs out;
    Owned<CBrepBody> body(Call(form, Identity(), circle.get(), 4, -2, out));
    // Three faces are the two discs and the cone; three edges are the two circles and the cone's
    // seam. The radius grows from 5 to 7.
    EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, test::FrustumVolume(5, 7, 4), 1e-6}))
        << FormName(form);
  }
  ExpectNoTags();
}

TEST_F(EarthworkSlopeEntry, AnnulusIsOnePieceWithItsValuesInOrder) {
  Owned<CPolygon> annulus(PolygonOf({CircleLoop({0, 0}, 10, 1), CircleLoop({0, 0}, 5, -1)}));
  // Negative values lead away from the material, so the outer circle grows from 10 to 12 while the
  // hole shrinks from 5 to 4. The top area is therefore pi * (144 - 16).
  double slopes[2] = {-2, -1};
  Outputs out;
  Owned<CBrepBody> body(
      builder.EarthworkSlope(Identity(), annulus.get(), 4, slopes, &out.top, &out.map));
  // Two flat rings and two cones make four faces; four circles and a seam on each cone make six
  // edges.
  EXPECT_TRUE(test::IsSolid(
      body.get(), {4, 6, test::FrustumVolume(10, 12, 4) - test::FrustumVolume(5, 4, 4), 1e-6}));
  ASSERT_NE(out.top, nullptr);
  EXPECT_NEAR(out.top->Area(), kPi * (12.0 * 12 - 4.0 * 4), 1e-6);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(InitialRecords(*out.map), OneToOne(*annulus));
}

}  // namespace
}  // namespace ormo
