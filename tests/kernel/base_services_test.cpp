/*
 * Checks reference counting, the release observer of error records and the tolerance defaults. The
 * counting tests watch an integer that a helper raises on construction and lowers on destruction,
 * so a deletion can be seen without touching the freed object. Objects start at count zero; Free
 * while unshared, or the last Unref, deletes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormo/kernel/error_code.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Counts live instances so that every release path can be checked.
class Tracked : public CReferenced {
 public:
  // The counter is borrowed and must outlive the object, whose destructor writes through it.
  explicit Tracked(int* live) : m_live(live) { ++*m_live; }
  Tracked(const Tracked& o) : CReferenced(o), m_live(o.m_live) { ++*m_live; }
  ~Tracked() override { --*m_live; }

 private:
  int* m_live;
};

TEST(Referenced, FreeDeletesAnUnsharedObject) {
  int live = 0;
  auto* p = new Tracked(&live);
  EXPECT_EQ(p->RefCount(), 0);
  p->Free();
  EXPECT_EQ(live, 0);
}

TEST(Referenced, FreeOfASharedObjectWaitsForTheLastUnref) {
  int live = 0;
  auto* p = new Tracked(&live);
  p->Ref();
  p->Ref();
  p->Free();  // held: nothing happens
  EXPECT_EQ(live, 1);
  p->Unref();
  EXPECT_EQ(live, 1);
  p->Unref();
  EXPECT_EQ(live, 0);
}

TEST(Referenced, HolderTakesAndGivesOneReference) {
  int live = 0;
  auto* a = new Tracked(&live);
  auto* b = new Tracked(&live);
  {
    CRefPtr<Tracked> holder(a);
    EXPECT_EQ(a->RefCount(), 1);
    holder.Assign(a);  // already held: no change
    EXPECT_EQ(a->RefCount(), 1);
    holder.Assign(b);  // a is given back and, unshared, deleted
    EXPECT_EQ(live, 1);
    // At the closing brace both holders let go, taking b from 2 to 0 and deleting it.
    CRefPtr<Tracked> copy = holder;
    EXPECT_EQ(b->RefCount(), 2);
  }
  EXPECT_EQ(live, 0);
}

TEST(Referenced, CopiesStartUnshared) {
  int live = 0;
  auto* a = new Tracked(&live);
  a->Ref();
  auto* b = new Tracked(*a);
  // The count of 1 on a is not copied, so Free alone deletes b.
  EXPECT_EQ(b->RefCount(), 0);
  b->Free();
  EXPECT_EQ(live, 1);
  a->Unref();
  EXPECT_EQ(live, 0);
}

TEST(ErrorCodeRecord, ObserverSeesTheReleasedRecordByteForByte) {
  // Copy the fields, not the record: a copied ErrorCode would report its own release.
  struct Seen {
    int code, subCode;
    std::string message;
  };
  std::vector<Seen> seen;
  ErrorCode::SetReleaseObserver([&](const ErrorCode& e) {
    seen.push_back({e.code, e.subCode, e.message});
  });
  {
    ErrorCode error;
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(error.flag);
    EXPECT_TRUE(error.message.empty());
    error.code = 2;
    error.subCode = 8;
    error.message = std::string("\xCA\xE4\xC8\xEB\x00\xFF", 6);  // GBK bytes, a NUL among them
  }
  // Cleared while seen still exists, because the observer holds it by reference.
  ErrorCode::SetReleaseObserver(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 2);
  EXPECT_EQ(seen[0].subCode, 8);
  EXPECT_EQ(seen[0].message, std::string("\xCA\xE4\xC8\xEB\x00\xFF", 6));
}

TEST(Tolerances, DefaultsAndZeroFallback) {
  EXPECT_EQ(g_DistEpsilon, 1e-6);
  EXPECT_EQ(g_AngleEpsilon, 1e-6);
  EXPECT_EQ(g_ParallelEpsilon, 1e-6);
  EXPECT_EQ(g_DefaultDistEpsilon, 1e-6);
  EXPECT_EQ(g_SetLogLevelPtr, nullptr);
  EXPECT_EQ(g_GetLogLevelPtr, nullptr);
  // A zero first argument falls back to 1e-12 scaled by the second one's magnitude: 1e6 gives
  // 1e-6, whatever its sign. At 0 the result stays 1e-12, and a nonzero first argument such as 0.5
  // wins outright.
  EXPECT_EQ(EffectiveTolerance(0.0, 0.0), 1e-12);
  EXPECT_EQ(EffectiveTolerance(0.0, -1e6), 1e-6);
  EXPECT_EQ(EffectiveTolerance(0.5, 1e6), 0.5);
}

}  // namespace
}  // namespace ormo
