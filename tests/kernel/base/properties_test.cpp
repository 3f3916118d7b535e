/*
 * Exercises a property collection on its own, then as geometry objects carry it, and ends with a
 * curve's reference count. Values go in as CVariant objects built from std::string and come back
 * through toString. The geometry tests change the source after a copy or clone, so a collection
 * shared between the two objects would show.
 */
#include <gtest/gtest.h>

#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/line2d.h"
#include "support/owned.h"

namespace ormo {
namespace {

const std::u16string kKey = u"ROOF_TOPONAME";

TEST(PropertyCollection, KeyIsThirteenUtf16Units) {
  EXPECT_EQ(kKey.size(), 13u);
  EXPECT_EQ(sizeof(kKey[0]), 2u);
}

TEST(PropertyCollection, SetReplacesGetAndRemove) {
  CGeometryPropertyCollection c;
  CVariant v;
  EXPECT_FALSE(c.Get(kKey, v));  // not found
  c.Set(kKey, CVariant(std::string("first")));
  c.Set(kKey, CVariant(std::string("second")));
  EXPECT_EQ(c.Count(), 1);
  ASSERT_TRUE(c.Get(kKey, v));
  EXPECT_EQ(v.toString(), "second");
  // Only the case of the last letter differs, so lookup is case-sensitive.
  EXPECT_FALSE(c.Has(u"ROOF_TOPONAMe"));
  EXPECT_TRUE(c.Remove(kKey));
  EXPECT_FALSE(c.Remove(kKey));
  EXPECT_EQ(c.Find(kKey), nullptr);
}

TEST(Geometry, CreateMakesTheCollectionOnce) {
  CGeometry g;
  EXPECT_EQ(g.GetGeometryProperis(), nullptr);
  CGeometryPropertyCollection* c = g.CreateGeometryProperis();
  ASSERT_NE(c, nullptr);
  c->Set(kKey, CVariant(std::string("x")));
  EXPECT_EQ(g.CreateGeometryProperis(), c);
  EXPECT_EQ(g.GetGeometryProperis()->Count(), 1);
}

TEST(Geometry, CopyPropertiesFromCopiesAllAndIsIndependent) {
  CGeometry a, b;
  // The explicit length 2 keeps the leading NUL; without it the string would be empty.
  a.CreateGeometryProperis()->Set(kKey, CVariant(std::string("\x00\xFF", 2)));
  a.GetGeometryProperis()->Set(u"OTHER", CVariant(std::string("y")));
  // Must vanish: the copy replaces the target's collection instead of merging into it.
  b.CreateGeometryProperis()->Set(u"STALE", CVariant(std::string("z")));
  b.CopyPropertiesFrom(a);
  ASSERT_NE(b.GetGeometryProperis(), nullptr);
  EXPECT_EQ(*b.GetGeometryProperis(), *a.GetGeometryProperis());
  EXPECT_FALSE(b.GetGeometryProperis()->Has(u"STALE"));
  a.GetGeometryProperis()->Remove(kKey);
  EXPECT_TRUE(b.GetGeometryProperis()->Has(kKey));
  CGeometry none;
  // A source without a collection removes the target's, leaving null rather than an empty one.
  b.CopyPropertiesFrom(none);
  EXPECT_EQ(b.GetGeometryProperis(), nullptr);
}

TEST(Geometry, CloneOfACurveKeepsItsPropertiesUnshared) {
  auto* arc = new CArc2d({0, 0}, 2.0, 0.0, 1.0);
  test::Owned<CArc2d> releaseArc(arc);
  arc->CreateGeometryProperis()->Set(kKey, CVariant(std::string("arc")));
  CCurve2d* copy = arc->Clone();
  test::Owned<CCurve2d> releaseCopy(copy);
  arc->GetGeometryProperis()->Set(kKey, CVariant(std::string("changed")));
  CVariant v;
  ASSERT_TRUE(copy->GetGeometryProperis()->Get(kKey, v));
  EXPECT_EQ(v.toString(), "arc");
}

TEST(Geometry, CountingOfACurve) {
  auto* line = new CLine2d({0, 0}, {1, 0});
  // Free deletes only at count 0, so this Ref keeps the object alive until Unref.
  line->Ref();
  line->Free();  // held: no-op
  EXPECT_EQ(line->RefCount(), 1);
  EXPECT_EQ(line->Length(), 1.0);
  line->Unref();  // deletes (ASan reports a leak otherwise)
}

}  // namespace
}  // namespace ormo
