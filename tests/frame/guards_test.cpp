/*
 * Tests the cleanup helpers by recording what they do. Scope guards run an action when their block
 * ends, whether normally or by an exception, and the release functions serve as such actions or
 * are called directly. Objects derived from CReferenced write each Ref, Unref and deletion into a
 * vector owned by the test, so comparing that vector shows the order as well as the number of
 * calls.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ormo/frame.h"

namespace ormo {
namespace {

// A kernel object that writes its Ref, Unref and destruction into a shared log.
class Logged : public CReferenced {
 public:
  Logged(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
  ~Logged() override { m_log->push_back(m_name + " deleted"); }
  void Ref() override {
    m_log->push_back(m_name + " ref");
    CReferenced::Ref();
  }
  void Unref() override {
    // Logged before the base call, because that call may delete this object and with it m_name and
    // m_log.
    m_log->push_back(m_name + " unref");
    CReferenced::Unref();
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

TEST(ScopeGuard, SeesValuesWhenItFires) {
  int seen = 0;
  {
    int value = 1;
    ScopeGuard guard([&] { seen = value; });
    EXPECT_TRUE(guard.IsActive());
    value = 7;
  }
  EXPECT_EQ(seen, 7);
}

TEST(ScopeGuard, ReverseOrderDuringAnException) {
  std::vector<int> fired;
  auto body = [&] {
    ScopeGuard first([&] { fired.push_back(1); });
    ScopeGuard second([&] { fired.push_back(2); });
    throw std::runtime_error("kernel failure");
  };
  EXPECT_THROW(body(), std::runtime_error);
  EXPECT_EQ(fired, (std::vector<int>{2, 1}));
}

TEST(ScopeGuard, DismissDisarms) {
  int fired = 0;
  {
    ScopeGuard guard([&] { ++fired; });
    guard.Dismiss();
    EXPECT_FALSE(guard.IsActive());
  }
  EXPECT_EQ(fired, 0);
}

TEST(ScopeGuard, ThrowingActionIsDropped) {
  int after = 0;
  auto body = [&] {
    ScopeGuard later([&] { ++after; });
    ScopeGuard throwing([&] { throw std::runtime_error("callback"); });
  };
  // throwing is destroyed first, so after reaches 1 only if its exception did not stop later from
  // running.
  EXPECT_NO_THROW(body());
  EXPECT_EQ(after, 1);
  // Also while another exception propagates: no second exception escapes the destructor.
  auto unwinding = [&] {
    ScopeGuard throwing([&] { throw std::logic_error("callback"); });
    throw std::runtime_error("kernel");
  };
  EXPECT_THROW(unwinding(), std::runtime_error);
}

TEST(ReleaseActions, FreeForgetAndLists) {
  std::vector<std::string> log;
  Logged* one = new Logged("one", &log);
  Logged* none = nullptr;
  Logged* forgotten = new Logged("forgotten", &log);
  std::vector<Logged*> list{new Logged("a", &log), nullptr, new Logged("b", &log)};
  {
    ScopeGuard releaseOne([&] { ReleaseObject(one); });
    ScopeGuard releaseNone([&] { ReleaseObject(none); });
    ScopeGuard releaseList([&] { ReleaseAll(list); });
    ReleaseAndForget(forgotten);
    EXPECT_EQ(forgotten, nullptr);
    ReleaseAndForget(forgotten);  // already gone: nothing happens
  }
  // forgotten goes inside the block, then the guards fire in reverse: the list, the null, then
  // one. Null entries leave no trace in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"forgotten deleted", "a deleted", "b deleted",
                                           "one deleted"}));
  EXPECT_EQ(list.size(), 3u);  // the vector itself is left alone
}

TEST(ReleaseActions, TaggedBodyLosesItsTags) {
  std::vector<std::string> log;
  Logged* body = new Logged("body", &log);
  Logged* other = new Logged("other", &log);
  std::map<CReferenced*, std::vector<int>> tags{{body, {1, 2}}, {other, {4}}};
  ReleaseTaggedBody(tags, body);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(tags.count(other), 1u);
  EXPECT_EQ(tags.size(), 1u);
  ReleaseTaggedBody(tags, body);  // already gone: nothing happens
  ReleaseObject(other);
  EXPECT_EQ(log, (std::vector<std::string>{"body deleted", "other deleted"}));
}

TEST(RefPtr, AssignTakesBeforeItGives) {
  std::vector<std::string> log;
  auto* a = new Logged("a", &log);
  auto* b = new Logged("b", &log);
  {
    RefPtr<Logged> holder(a);
    EXPECT_EQ(&RefPtrAssign(holder, a), &holder);  // already held: nothing at all
    EXPECT_EQ(log, (std::vector<std::string>{"a ref"}));
    // The holder's Ref alone makes the count 1, so a new object starts at 0.
    EXPECT_EQ(a->RefCount(), 1);
    RefPtrAssign(holder, b);
    // The new object is taken first so that it survives if releasing the old one would drop the
    // last other reference to it.
    EXPECT_EQ(log, (std::vector<std::string>{"a ref", "b ref", "a unref", "a deleted"}));
    RefPtrAssign(holder, static_cast<Logged*>(nullptr));
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(log.back(), "b deleted");
    RefPtrAssign(holder, nullptr);  // null to null: nothing
  }
  // The four entries above plus b's unref and deletion; the null assignment and the empty holder's
  // destructor add nothing.
  EXPECT_EQ(log.size(), 6u);
}

TEST(RefPtr, ReleaseOnDestruction) {
  std::vector<std::string> log;
  auto* a = new Logged("a", &log);
  a->Ref();  // a second holder keeps it alive
  { RefPtr<Logged> holder(a); }
  // The count goes 1, 2 and back to 1, so the holder's destructor gave up only its own reference.
  EXPECT_EQ(a->RefCount(), 1);
  a->Unref();
  EXPECT_EQ(log, (std::vector<std::string>{"a ref", "a ref", "a unref", "a unref", "a deleted"}));
}

}  // namespace
}  // namespace ormo
