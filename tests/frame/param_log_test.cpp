/*
 * Tests the parameter log, which reports a method's arguments and result to a callback as the
 * method exits. Small test methods arm a log guard through ArmParaLog, then set a result, reject
 * their input or throw; when the guard is destroyed, the callback installed for that slot receives
 * the frame arguments and the method's own. Record copies these into g_calls and notes the order
 * in g_events, which the tests then compare. Hooks, callbacks and tolerances are globals, so the
 * fixture installs or saves them before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/messages.h"
#include "frame/param_log.h"
#include "ormo/archi_builder.h"

namespace ormo {
namespace {

// Stand-ins for kernel objects; only their addresses travel through the callbacks.
int g_objects[4] = {};
CBody* const kResult = reinterpret_cast<CBody*>(&g_objects[0]);
CPolygon* const kPolygon = reinterpret_cast<CPolygon*>(&g_objects[1]);
CArc2d* const kArc = reinterpret_cast<CArc2d*>(&g_objects[2]);
CBrepBody* const kGround = reinterpret_cast<CBrepBody*>(&g_objects[3]);

// What one callback received.
struct Call {
  int slot = 0;
  CBody* result = nullptr;
  std::string name, signature;
  int code = 0;
  ErrorSystem errors;
  CBooleanOperate::FlowControl flow;
  double distEpsilon = 0, parallelEpsilon = 0;
  bool tagSuppressed = false, secondFlag = false;
  std::vector<double> values;         // the method's numbers, frames and points flattened
  std::vector<const void*> pointers;  // the method's kernel objects and arrays
};

std::vector<Call> g_calls;
std::vector<std::string> g_events;  // order of releases and callbacks
int g_setLevelCalls = 0;
long g_logLevel = 0;

void Add(Call& c, double v) { c.values.push_back(v); }
// Object pointers convert to const void* here; the address is stored and the object is not read.
void Add(Call& c, const void* p) { c.pointers.push_back(p); }
void Add(Call& c, const CVec2<double>& p) { c.values.insert(c.values.end(), {p.x, p.y}); }
// Adds twelve numbers, origin first and then X, Y and Z, so after a leading frame the method's own
// numbers begin at index 12.
void Add(Call& c, const CCoord3<double>& f) {
  for (const CVec3<double>* v : {&f.origin, &f.X, &f.Y, &f.Z})
    c.values.insert(c.values.end(), {v->x, v->y, v->z});
}
// The array's address and its entry count go to different lists, and the entries themselves are
// not recorded.
void Add(Call& c, std::pair<double*, int> array) {
  c.pointers.push_back(array.first);
  c.values.push_back(array.second);
}

// N labels the slot and Own lists the types of the method's own arguments, references included, so
// that each instance has the function type its setter expects. The fold expression below adds the
// arguments from left to right, which keeps values and pointers in parameter order.
template <int N, class... Own>
void Record(CBody* result, const char* name, const char* signature, int code, ErrorSystem errors,
            CBooleanOperate::FlowControl flow, double dist, double parallel, bool suppressed,
            bool second, Own... own) {
  Call c;
  c.slot = N;
  c.result = result;
  c.name = name;
  c.signature = signature;
  c.code = code;
  c.errors = errors;
  c.flow = flow;
  c.distEpsilon = dist;
  c.parallelEpsilon = parallel;
  c.tagSuppressed = suppressed;
  c.secondFlag = second;
  (Add(c, own), ...);
  g_calls.push_back(std::move(c));
  g_events.push_back("callback " + std::to_string(N));
}

// Has the same parameter types as the slot 2 Record, so the same setter accepts it. The event is
// written before the throw to prove that the callback ran.
void RecordThrowing(CBody*, const char*, const char*, int, ErrorSystem,
                    CBooleanOperate::FlowControl, double, double, bool, bool,
                    const CCoord3<double>&, CPolygon*, double, double) {
  g_events.push_back("callback threw");
  throw std::runtime_error("host");
}

// How a test method ends.
struct Ending {
  CBody* answer = nullptr;  // the result it assigns
  int subCode = 0;          // non-zero: rejects its input with code 2 and this sub-code
  bool throws = false;      // throws after its temporaries are made
};

// Test methods built exactly like the builder's logged methods: result, log guard, error
// record, temporaries. One per callback; the first carries the whole frame.
CBody* LoggedOneSlope(GArchiBodyBuilder& builder, const CCoord3<double>& frame, CPolygon* polygon,
                      double height, double slope, const Ending& ending) {
  // Declared before the guard because the guard reads it at exit: locals are destroyed in reverse
  // order, so result must outlive the guard. An assignment made after arming still reaches the
  // callback.
  CBody* result = nullptr;
  auto logGuard =
      ArmParaLog<2>(result, kEarthworkSlopeOneSlopeTexts, builder, frame, polygon, height, slope);
  // This record and the temporary come after the guard, so on exit the temporary goes first, then
  // the record, and the callback fires last.
  ErrorCode error;
  ScopeGuard temporary([&] { g_events.push_back("temporary released"); });
  // Checked before throws, so an Ending that has both set returns null and does not throw.
  if (ending.subCode != 0) {
    error.code = 2;
    error.subCode = ending.subCode;
    return result;
  }
  if (ending.throws) throw std::runtime_error("kernel");
  slope = -slope;  // the log sees the argument variable as it is at exit
  result = ending.answer;
  return result;
}

CBody* LoggedPerEdge(GArchiBodyBuilder& builder, const CCoord3<double>& frame, CPolygon* polygon,
                     double height, double* slopes, int coedgeCount) {
  // The callback takes pointer and count as one argument. The pair is a local made before the
  // guard so that it still exists when the callback fires.
  std::pair<double*, int> slopeArray(slopes, coedgeCount);
  CBody* result = nullptr;
  auto logGuard = ArmParaLog<1>(result, kEarthworkSlopePerEdgeTexts, builder, frame, polygon,
                                height, slopeArray);
  result = kResult;
  return result;
}

// Delegates to the per-edge method, as the one-slope overload does.
CBody* LoggedDelegating(GArchiBodyBuilder& builder, const CCoord3<double>& frame, CPolygon* polygon,
                        double height, double slope) {
  CBody* result = nullptr;
  auto logGuard =
      ArmParaLog<2>(result, kEarthworkSlopeOneSlopeTexts, builder, frame, polygon, height, slope);
  double slopes[4] = {slope, slope, slope, slope};
  // The inner guard fires as this call returns, before the outer one, so one call to this method
  // gives two log entries with callback 1 first.
  result = LoggedPerEdge(builder, frame, polygon, height, slopes, 4);
  return result;
}

CBody* LoggedToPlane(GArchiBodyBuilder& builder, const CCoord3<double>& frame, CPolygon* polygon,
                     CPlane& bottomPlane, double height, double* angles) {
  std::pair<double*, int> angleArray(angles, 3);
  // Slot 3 takes a CPlane*, so the reference is turned into a pointer, held in a local that
  // outlives the guard.
  CPlane* plane = &bottomPlane;
  CBody* result = nullptr;
  auto logGuard = ArmParaLog<3>(result, kEarthworkSlopeToPlaneTexts, builder, frame, polygon, plane,
                                height, angleArray);
  return result;
}

CBody* LoggedHelicoid7(GArchiBodyBuilder& builder, CArc2d* arc, double a, double b, double c,
                       double d, double e, double f, double g) {
  CBody* result = nullptr;
  auto logGuard = ArmParaLog<4>(result, kHelicoidSlope7Texts, builder, arc, a, b, c, d, e, f, g);
  std::swap(b, c);  // the method may swap its elevations; the log shows them swapped
  result = kResult;
  return result;
}

CBody* LoggedDitch(GArchiBodyBuilder& builder, CBrepBody* ground, const CVec2<double>& start,
                   const CVec2<double>& end, double a, double b, double c, double d, double e,
                   double f) {
  CBody* result = nullptr;
  auto logGuard = ArmParaLog<5>(result, kDitchTexts, builder, ground, start, end, a, b, c, d, e, f);
  result = kResult;
  return result;
}

CBody* LoggedHelicoid8(GArchiBodyBuilder& builder, CArc2d* arc, double a, double b, double c,
                       double d, double e, double f, double g, double h) {
  CBody* result = nullptr;
  auto logGuard = ArmParaLog<6>(result, kHelicoidSlope8Texts, builder, arc, a, b, c, d, e, f, g, h);
  return result;
}

class ParaLog : public ::testing::Test {
 protected:
  // Starts each test with empty records, both hooks set, log level 0 and all six callbacks
  // installed, a state in which a guard fires; tests then take pieces away.
  void SetUp() override {
    g_calls.clear();
    g_events.clear();
    g_setLevelCalls = 0;
    g_logLevel = 0;
    g_SetLogLevelPtr = [] { ++g_setLevelCalls; };
    g_GetLogLevelPtr = [] { return g_logLevel; };
    GEN_PARALOG_IN_Quorlin1Func(
        &Record<1, const CCoord3<double>&, CPolygon*, double, std::pair<double*, int>>);
    GEN_PARALOG_IN_Quorlin2Func(&Record<2, const CCoord3<double>&, CPolygon*, double, double>);
    GEN_PARALOG_IN_Quorlin3Func(
        &Record<3, const CCoord3<double>&, CPolygon*, CPlane*, double, std::pair<double*, int>>);
    GEN_PARALOG_IN_Quorlin4Func(
        &Record<4, CArc2d*, double, double, double, double, double, double, double>);
    GEN_PARALOG_IN_Quorlin5Func(&Record<5, CBrepBody*, const CVec2<double>&, const CVec2<double>&,
                                        double, double, double, double, double, double>);
    GEN_PARALOG_IN_Quorlin6Func(
        &Record<6, CArc2d*, double, double, double, double, double, double, double, double>);
    // Saved so that tests may assign these globals freely; TearDown writes them back even after a
    // failed ASSERT.
    m_dist = g_DistEpsilon;
    m_angle = g_AngleEpsilon;
    m_parallel = g_ParallelEpsilon;
  }
  void TearDown() override {
    g_SetLogLevelPtr = nullptr;
    g_GetLogLevelPtr = nullptr;
    GEN_PARALOG_IN_Quorlin1Func(nullptr);
    GEN_PARALOG_IN_Quorlin2Func(nullptr);
    GEN_PARALOG_IN_Quorlin3Func(nullptr);
    GEN_PARALOG_IN_Quorlin4Func(nullptr);
    GEN_PARALOG_IN_Quorlin5Func(nullptr);
    GEN_PARALOG_IN_Quorlin6Func(nullptr);
    // Only some tests set an observer, but clearing it here keeps it from writing events in the
    // tests that follow.
    ErrorCode::SetReleaseObserver(nullptr);
    g_DistEpsilon = m_dist;
    g_AngleEpsilon = m_angle;
    g_ParallelEpsilon = m_parallel;
  }

  // The ten leading arguments every callback receives.
  static void ExpectFrameArguments(const Call& c, const GArchiBodyBuilder& builder) {
    // Expected values come from the globals and the builder as they are now, so call this before
    // changing either. With g_DistEpsilon at 0.002, the distance entry must be 1000 * 0.002 = 2.0.
    EXPECT_EQ(c.code, 51);
    EXPECT_EQ(c.errors.distEpsilon, 1000 * g_DistEpsilon);
    EXPECT_EQ(c.errors.angleEpsilon, 20 * g_AngleEpsilon);
    EXPECT_EQ(c.errors.parallelEpsilon, g_ParallelEpsilon);
    EXPECT_EQ(c.errors.reserved, 0.0);
    // These two come from the builder, unlike the record above, which follows the globals; the two
    // sources can differ within one call.
    EXPECT_EQ(c.distEpsilon, builder.GetDistEpsilon());
    EXPECT_EQ(c.parallelEpsilon, builder.GetParallelEpsilon());
    EXPECT_EQ(c.tagSuppressed, builder.IsTagSuppressed());
    EXPECT_EQ(c.secondFlag, builder.SecondFlag());
    // The Boolean flow-control defaults, in field order.
    const CBooleanOperate::FlowControl& f = c.flow;
    EXPECT_EQ(f.reservedDouble0, 0.0);
    EXPECT_EQ(f.reservedInt0, 0);
    EXPECT_TRUE(f.reservedFlag0);
    EXPECT_EQ(f.reservedInt1, 5);
    EXPECT_EQ(f.reservedWord0, 0);
    EXPECT_EQ(f.reservedWord1, 0);
    EXPECT_TRUE(f.reservedFlag1);
    EXPECT_EQ(f.reservedDouble1, 2.5);
    EXPECT_EQ(f.reservedDouble2, 1.0);
    EXPECT_TRUE(f.reservedFlag2);
    EXPECT_EQ(f.reservedInt2, 13);
    EXPECT_EQ(f.reservedDouble3, 1.3);
    EXPECT_EQ(f.reservedDouble4, 1.0);
    EXPECT_FALSE(f.reservedFlag3);
    EXPECT_EQ(f.checkMask, 0x101F);
    EXPECT_EQ(f.reservedDouble5, 1.0);
    EXPECT_EQ(f.reservedDouble6, 1.0);
    EXPECT_TRUE(f.reservedFlag4);
    EXPECT_TRUE(f.reservedFlag5);
    EXPECT_EQ(f.reservedInt3, 0);
    EXPECT_EQ(f.retryFactor, 1.0);
    EXPECT_TRUE(f.reservedFlag6);
    EXPECT_TRUE(f.reservedFlag7);
    EXPECT_TRUE(f.reservedFlag8);
  }

  // Origin and axes all differ, so a swapped pair of vectors would show up in the recorded
  // numbers.
  const CCoord3<double> m_frame{{10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double m_dist = 0, m_angle = 0, m_parallel = 0;
};

// When the callback fires, and that the entry hook is called in every case.
struct FiringCase {
  const char* name;
  bool callbackSet;
  bool getHookSet;
  // Decides only whether the entry hook is counted; it has no influence on firing.
  bool setHookSet;
  long logLevel;
  bool fires;
};

class ParaLogFiring : public ParaLog, public ::testing::WithParamInterface<FiringCase> {};

TEST_P(ParaLogFiring, ConditionsOnExit) {
  const FiringCase& c = GetParam();
  // SetUp has installed everything, so each case only removes what it lists as missing.
  if (!c.callbackSet) GEN_PARALOG_IN_Quorlin2Func(nullptr);
  if (!c.getHookSet) g_GetLogLevelPtr = nullptr;
  if (!c.setHookSet) g_SetLogLevelPtr = nullptr;
  g_logLevel = c.logLevel;
  GArchiBodyBuilder builder;
  EXPECT_EQ(LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, {kResult}), kResult);
  // The entry hook runs even when no callback is set or the level prevents logging.
  EXPECT_EQ(g_setLevelCalls, c.setHookSet ? 1 : 0);
  EXPECT_EQ(g_calls.size(), c.fires ? 1u : 0u);
}

// Firing needs the callback, the level hook and a level of exactly 0: both 1 and -1 prevent it.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParaLogFiring,
    ::testing::Values(FiringCase{"AllSet", true, true, true, 0, true},
                      FiringCase{"NoSetHookStillFires", true, true, false, 0, true},
                      FiringCase{"NoCallback", false, true, true, 0, false},
                      FiringCase{"NoGetHook", true, false, true, 0, false},
                      FiringCase{"LevelNotZero", true, true, true, 1, false},
                      FiringCase{"NegativeLevel", true, true, true, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParaLog, SettersReplaceAndSwitchOff) {
  GArchiBodyBuilder builder;
  GEN_PARALOG_IN_Quorlin2Func(&RecordThrowing);
  // Replaces the throwing callback instead of adding to it; otherwise "callback threw" would
  // appear among the events.
  GEN_PARALOG_IN_Quorlin2Func(&Record<2, const CCoord3<double>&, CPolygon*, double, double>);
  LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, {kResult});
  ASSERT_EQ(g_events, (std::vector<std::string>{"temporary released", "callback 2"}));
  GEN_PARALOG_IN_Quorlin2Func(nullptr);
  LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, {kResult});
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ParaLog, OneSlopeArgumentsInOrder) {
  GArchiBodyBuilder builder;
  builder.SetDistEpsilon(0.01);
  // Set after the builder was made, so the error record follows this 0.002 while the builder's own
  // tolerance stays at 0.01.
  g_DistEpsilon = 0.002;
  LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, {kResult});
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.result, kResult);
  EXPECT_EQ(c.name, "ormo::GArchiBodyBuilder::EarthworkSlope");
  EXPECT_EQ(c.signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope(const class "
            "ormo::CCoord3<double> &,class ormo::CPolygon *,double,double)");
  ExpectFrameArguments(c, builder);
  EXPECT_EQ(c.errors.distEpsilon, 2.0);
  EXPECT_EQ(c.distEpsilon, 0.01);
  EXPECT_FALSE(c.tagSuppressed);
  EXPECT_TRUE(c.secondFlag);
  // Twelve frame numbers, then the height 3000, then the slope, which was 0.5 on entry and -0.5 at
  // exit.
  EXPECT_EQ(c.values, (std::vector<double>{10, 20, 30, 1, 0, 0, 0, 1, 0, 0, 0, 1, 3000, -0.5}));
  EXPECT_EQ(c.pointers, (std::vector<const void*>{kPolygon}));
}

TEST_F(ParaLog, PerEdgeAndDelegationLogTwice) {
  GArchiBodyBuilder builder(false);
  LoggedDelegating(builder, m_frame, kPolygon, 1500, 2.0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"callback 1", "callback 2"}));
  ASSERT_EQ(g_calls.size(), 2u);
  const Call& inner = g_calls[0];
  EXPECT_EQ(inner.signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope(const class "
            "ormo::CCoord3<double> &,class ormo::CPolygon *,double,double *)");
  ExpectFrameArguments(inner, builder);
  EXPECT_TRUE(inner.tagSuppressed);
  ASSERT_EQ(inner.values.size(), 14u);
  EXPECT_EQ(inner.values[12], 1500.0);
  EXPECT_EQ(inner.values[13], 4.0);  // the array's entry count
  // The second pointer is a local array inside LoggedDelegating, whose address the test cannot
  // know, so only the count of pointers is checked.
  EXPECT_EQ(inner.pointers.size(), 2u);
  EXPECT_EQ(inner.pointers[0], kPolygon);
  EXPECT_EQ(g_calls[1].result, kResult);
  EXPECT_EQ(g_setLevelCalls, 2);
  EXPECT_EQ(kEarthworkSlopePerEdgeOutputsTexts.signature,
            std::string("class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope("
                        "const class ormo::CCoord3<double> &,class ormo::CPolygon *,double,"
                        "double *,class ormo::CPolygon **,class ormo::COffsetCoedgeMap **)"));
}

TEST_F(ParaLog, ToPlaneArguments) {
  GArchiBodyBuilder builder;
  int planeObject = 0;
  CPlane& plane = *reinterpret_cast<CPlane*>(&planeObject);
  double angles[3] = {0.1, 0.2, 0.3};
  EXPECT_EQ(LoggedToPlane(builder, m_frame, kPolygon, plane, 800, angles), nullptr);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.result, nullptr);
  EXPECT_EQ(c.name, "ormo::GArchiBodyBuilder::EarthworkSlope");
  EXPECT_EQ(c.signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope(const class "
            "ormo::CCoord3<double> &,class ormo::CPolygon *,class ormo::CPlane &,double,double *)");
  ExpectFrameArguments(c, builder);
  // The angle array's address comes last, and its fixed count of 3 ends up as the last value.
  EXPECT_EQ(c.pointers, (std::vector<const void*>{kPolygon, &planeObject, angles}));
  EXPECT_EQ(c.values.back(), 3.0);
  EXPECT_EQ(c.values[12], 800.0);
}

TEST_F(ParaLog, HelicoidArguments) {
  GArchiBodyBuilder builder;
  LoggedHelicoid7(builder, kArc, 1, 2, 3, 4, 5, 6, 7);
  LoggedHelicoid8(builder, kArc, 1, 2, 3, 4, 5, 6, 7, 8);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].name, "ormo::GArchiBodyBuilder::HelicoidSlope");
  EXPECT_EQ(g_calls[0].signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::HelicoidSlope(class "
            "ormo::CArc2d *,double,double,double,double,double,double,double)");
  // Inputs were 1, 2, 3 and so on; the second and third were swapped after arming, so they arrive
  // as 3, 2.
  EXPECT_EQ(g_calls[0].values, (std::vector<double>{1, 3, 2, 4, 5, 6, 7}));
  EXPECT_EQ(g_calls[0].pointers, (std::vector<const void*>{kArc}));
  EXPECT_EQ(g_calls[1].name, "ormo::GArchiBodyBuilder::HelicoidSlope");
  EXPECT_EQ(g_calls[1].signature,
            "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::HelicoidSlope(class "
            "ormo::CArc2d *,double,double,double,double,double,double,double,double)");
  EXPECT_EQ(g_calls[1].values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (const Call& c : g_calls) ExpectFrameArguments(c, builder);
}

TEST_F(ParaLog, DitchArguments) {
  GArchiBodyBuilder builder;
  builder.SetParallelEpsilon(0.03);
  // The braced points are temporaries that last until the whole call statement ends, so they still
  // exist when the guard reads them.
  LoggedDitch(builder, kGround, {100, 200}, {300, 400}, 1, 2, 3, 4, 5, 6);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.name, "ormo::GArchiBodyBuilder::Ditch");
  EXPECT_EQ(c.signature,
            "class ormo::CBody *__cdecl ormo::GArchiBodyBuilder::Ditch(class ormo::CBrepBody *,"
            "const struct ormo::CVec2<double> &,const struct ormo::CVec2<double> &,double,double,"
            "double,double,double,double)");
  ExpectFrameArguments(c, builder);
  EXPECT_EQ(c.parallelEpsilon, 0.03);
  EXPECT_EQ(c.values, (std::vector<double>{100, 200, 300, 400, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(c.pointers, (std::vector<const void*>{kGround}));
}

TEST_F(ParaLog, RecordAndTemporariesAreReleasedBeforeTheCallback) {
  // The observer gets the record as it is released, so the event shows the codes it held at that
  // moment, here 2/8 for code and sub-code.
  ErrorCode::SetReleaseObserver([](const ErrorCode& e) {
    g_events.push_back("error " + std::to_string(e.code) + "/" + std::to_string(e.subCode));
  });
  GArchiBodyBuilder builder;
  // The braces set answer to kResult and subCode to 8. The rejection returns before answer is
  // used, hence null.
  EXPECT_EQ(LoggedOneSlope(builder, m_frame, nullptr, 3000, 0.5, {kResult, 8}), nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"temporary released", "error 2/8", "callback 2"}));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].result, nullptr);  // a rejected input still logs, with a null result
}

TEST_F(ParaLog, ExceptionStillFiresWithANullResult) {
  ErrorCode::SetReleaseObserver([](const ErrorCode&) { g_events.push_back("error released"); });
  GArchiBodyBuilder builder;
  Ending ending;
  // A non-null answer makes the test meaningful: the null result below shows that the throw came
  // before the assignment.
  ending.answer = kResult;
  ending.throws = true;
  EXPECT_THROW(LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, ending), std::runtime_error);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"temporary released", "error released", "callback 2"}));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].result, nullptr);
  EXPECT_EQ(g_calls[0].values.back(), 0.5);  // thrown before the argument was changed
}

TEST_F(ParaLog, ThrowingCallbackIsDropped) {
  GEN_PARALOG_IN_Quorlin2Func(&RecordThrowing);
  GArchiBodyBuilder builder;
  EXPECT_EQ(LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, {kResult}), kResult);
  Ending ending;
  ending.throws = true;
  // Here the callback throws while the method's own exception is unwinding the stack; letting a
  // second one out of the guard would end the program.
  EXPECT_THROW(LoggedOneSlope(builder, m_frame, kPolygon, 3000, 0.5, ending), std::runtime_error);
  EXPECT_EQ(g_events.back(), "callback threw");
}

}  // namespace
}  // namespace ormo
