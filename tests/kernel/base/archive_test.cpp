/*
 * These tests check the byte layout and failure rules of the archive, the memory stream under it
 * and the variant that carries byte strings. Values go through the archive into a growing stream,
 * and a second, read-only stream over the same bytes reads them back in the same order. Streams
 * made with new are reference counted, so a test takes a reference first and drops it when done.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ormo/kernel/mem_stream.h"
#include "ormo/kernel/variant.h"

namespace ormo {
namespace {

// The fixed 32-bit underlying type makes a raw write of a Kind exactly four bytes.
enum class Kind : std::int32_t { A = 0, B = 7, Minus = -2 };

TEST(Archive, RoundTripOfInt32EnumAndBool) {
  auto* out = new GMemStream(true);
  out->Ref();
  {
    GDbArchiveImpl ar(out);
    EXPECT_TRUE(ar.WriteInt32(-1));
    Kind k = Kind::B;
    EXPECT_TRUE(ar.WriteRaw(&k, sizeof k));
    EXPECT_TRUE(ar.WriteBool(true));
    EXPECT_TRUE(ar.WriteInt32(0x12345678));
  }
  ASSERT_EQ(out->GetDataSize(), 4u + 4u + 1u + 4u);
  // Integers are stored low byte first and without padding: 0x12345678 becomes 78 56 34 12, and
  // the bool takes one byte, 13 bytes in all.
  const std::uint8_t expected[] = {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 1, 0x78, 0x56, 0x34, 0x12};
  for (std::size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(out->GetData()[i], expected[i]) << i;

  GMemStream in(false, out->GetData(), out->GetDataSize());
  GDbArchiveImpl ar(&in);
  std::int32_t a = 0, d = 0;
  Kind k = Kind::A;
  bool b = false;
  EXPECT_TRUE(ar.ReadInt32(a));
  EXPECT_TRUE(ar.ReadRaw(&k, sizeof k));
  EXPECT_TRUE(ar.ReadBool(b));
  EXPECT_TRUE(ar.ReadInt32(d));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(k, Kind::B);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 0x12345678);
  EXPECT_TRUE(in.AtEnd());
  // The reading stream was built from this one's buffer, so the reference is dropped only after
  // the last read.
  out->Unref();
}

// A read that asks for more than is left fails as a whole and keeps the target's value, yet moves
// the stream to its end. The one-byte bool read then fails too, although three bytes were there at
// the start.
TEST(Archive, ShortStreamReadsFalseAndStopsAtItsEnd) {
  const char bytes[3] = {1, 2, 3};
  GMemStream in(false, bytes, 3);
  GDbArchiveImpl ar(&in);
  std::int32_t v = 42;
  EXPECT_FALSE(ar.ReadInt32(v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(in.AtEnd());
  bool b = false;
  EXPECT_FALSE(ar.ReadBool(b));
}

TEST(Archive, ReadOnlyStreamRefusesWritesAndNullStreamFails) {
  const char bytes[1] = {0};
  GMemStream in(false, bytes, 1);
  GDbArchiveImpl ar(&in);
  EXPECT_FALSE(ar.WriteInt32(1));
  EXPECT_EQ(in.GetDataSize(), 1u);
  // An archive without a stream must report failure from both calls instead of dereferencing the
  // null pointer.
  GDbArchiveImpl none(nullptr);
  std::int32_t v = 0;
  EXPECT_FALSE(none.WriteInt32(1));
  EXPECT_FALSE(none.ReadInt32(v));
}

TEST(Archive, WritableStreamStartsEmptyAndCopiesGivenBytes) {
  GMemStream empty(true);
  EXPECT_EQ(empty.GetDataSize(), 0u);
  EXPECT_EQ(empty.GetData(), nullptr);
  const char bytes[2] = {5, 6};
  GMemStream copy(true, bytes, 2);
  EXPECT_EQ(copy.GetDataSize(), 2u);
  EXPECT_NE(copy.GetData(), reinterpret_cast<const std::uint8_t*>(bytes));
  std::uint8_t b[2];
  EXPECT_TRUE(copy.Read(b, 2));
  EXPECT_EQ(b[1], 6);
}

TEST(Variant, BinarySafeByteStringThroughAStream) {
  // 21 bytes of a stored name: int32 fields with FF FF FF FF and 00 bytes, a bool.
  const std::string name(
      "\xFF\xFF\xFF\xFF\x03\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x01"
      "\x00\x00\x00\x00",
      21);
  auto* s = new GMemStream(true);
  s->Ref();
  ASSERT_TRUE(s->Write(name.data(), name.size()));
  // The length is passed explicitly because the bytes contain zeros; read as a C string, the name
  // would end after five bytes. The stream's reference is dropped before v is read, so v must not
  // depend on the stream's buffer.
  CVariant v(reinterpret_cast<const char*>(s->GetData()), s->GetDataSize());
  s->Unref();
  EXPECT_TRUE(v.IsValid());
  EXPECT_NE(v.GetVariantStru().type, VariantStru::kInvalidType);
  bool ok = false;
  std::string back = v.toString(&ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(back.size(), 21u);
  EXPECT_EQ(back, name);
  GMemStream in(false, back.data(), back.size());
  std::string again(21, '\0');
  EXPECT_TRUE(in.Read(again.data(), 21));
  EXPECT_EQ(again, name);
}

// An invalid variant converts to an empty string, so callers must look at ok or IsValid, not at
// the text.
TEST(Variant, DefaultIsInvalidWithAllBitsSet) {
  CVariant v;
  EXPECT_FALSE(v.IsValid());
  EXPECT_EQ(v.GetVariantStru().type, -1);
  EXPECT_EQ(static_cast<unsigned>(v.Type()), 0xFFFFFFFFu);
  bool ok = true;
  EXPECT_EQ(v.toString(&ok), "");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(CVariant(std::string()).IsValid());  // an empty byte string is a value
}

}  // namespace
}  // namespace ormo
