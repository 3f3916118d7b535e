#pragma once

#include <cstddef>
#include <string>

#include "ormo/kernel/export.h"

namespace ormo {

// The stored form of a CVariant: a type code and the value it selects.
//
// Type codes: kInvalidType (all bits set, -1) for an empty variant, kBytesType for a byte
// string. Byte strings are binary-safe: they may hold NUL and 0xFF bytes anywhere.
struct ORMO_KERNEL_API VariantStru {
  static constexpr int kInvalidType = -1;
  static constexpr int kBytesType = 1;

  int type = kInvalidType;
  std::string bytes;  // the byte string, for kBytesType
};

// A value stored in a property collection. A default variant is invalid; a variant made from a
// byte string (std::string or a pointer and a size) holds those bytes exactly.
class ORMO_KERNEL_API CVariant {
 public:
  CVariant() = default;
  explicit CVariant(const std::string& bytes);
  CVariant(const char* data, std::size_t size);

  // The stored record; its type is VariantStru::kInvalidType for an invalid variant.
  const VariantStru& GetVariantStru() const { return m_stru; }
  int Type() const { return m_stru.type; }
  bool IsValid() const { return m_stru.type != VariantStru::kInvalidType; }

  // The byte string; ok (when given) is false, and the result empty, for any other type.
  std::string toString(bool* ok = nullptr) const;

  bool operator==(const CVariant& o) const;
  bool operator!=(const CVariant& o) const { return !(*this == o); }

 private:
  VariantStru m_stru;
};

}  // namespace ormo
