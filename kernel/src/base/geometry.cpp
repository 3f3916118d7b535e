/*
 * Gives geometry objects an optional keyed property collection. The collection is made on first
 * request, and copying or assigning a geometry duplicates it, so no two objects share one.
 */
#include "ormo/kernel/geometry.h"

namespace ormo {

void CGeometryPropertyCollection::Set(const std::u16string& key, const CVariant& value) {
  m_values[key] = value;
}

// A missing key leaves value untouched.
bool CGeometryPropertyCollection::Get(const std::u16string& key, CVariant& value) const {
  const CVariant* v = Find(key);
  if (!v) return false;
  value = *v;
  return true;
}

const CVariant* CGeometryPropertyCollection::Find(const std::u16string& key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? nullptr : &it->second;
}

bool CGeometryPropertyCollection::Remove(const std::u16string& key) {
  return m_values.erase(key) > 0;
}

std::vector<std::u16string> CGeometryPropertyCollection::Keys() const {
  std::vector<std::u16string> keys;
  keys.reserve(m_values.size());
  for (const auto& kv : m_values) keys.push_back(kv.first);
  return keys;
}

CGeometry::CGeometry(const CGeometry& o) : CReferenced(o) { CopyPropertiesFrom(o); }

// The base assignment is not called, so the target keeps its own reference count.
CGeometry& CGeometry::operator=(const CGeometry& o) {
  if (this != &o) CopyPropertiesFrom(o);
  return *this;
}

CGeometry::~CGeometry() = default;

CGeometryPropertyCollection* CGeometry::CreateGeometryProperis() {
  if (!m_properties) m_properties = std::make_unique<CGeometryPropertyCollection>();
  return m_properties.get();
}

// Replaces the whole collection rather than merging; a source without one clears this object's.
// Pointers obtained earlier from CreateGeometryProperis or Find dangle afterwards.
void CGeometry::CopyPropertiesFrom(const CGeometry& other) {
  if (&other == this) return;
  if (other.m_properties)
    m_properties = std::make_unique<CGeometryPropertyCollection>(*other.m_properties);
  else
    m_properties.reset();
}

}  // namespace ormo
