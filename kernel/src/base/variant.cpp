/*
 * Stores byte strings with a type tag that equality also compares, so an empty string differs from
 * a default variant.
 */
#include "ormo/kernel/variant.h"

namespace ormo {

CVariant::CVariant(const std::string& bytes) {
  m_stru.type = VariantStru::kBytesType;
  m_stru.bytes = bytes;
}

CVariant::CVariant(const char* data, std::size_t size) {
  m_stru.type = VariantStru::kBytesType;
  // Null data or zero size still makes a valid, empty string.
  if (data && size) m_stru.bytes.assign(data, size);
}

std::string CVariant::toString(bool* ok) const {
  bool isBytes = m_stru.type == VariantStru::kBytesType;
  if (ok) *ok = isBytes;
  return isBytes ? m_stru.bytes : std::string();
}

bool CVariant::operator==(const CVariant& o) const {
  return m_stru.type == o.m_stru.type && m_stru.bytes == o.m_stru.bytes;
}

}  // namespace ormo
