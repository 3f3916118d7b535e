#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/variant.h"

namespace ormo {

// Named values of one geometric entity. Keys are UTF-16 strings (std::u16string; "ROOF_TOPONAME"
// is 13 code units), compared code unit by code unit. Setting a key replaces its earlier value;
// Get of a missing key reports "not found" by returning false (or null from Find).
class ORMO_KERNEL_API CGeometryPropertyCollection {
 public:
  void Set(const std::u16string& key, const CVariant& value);
  // False when the key is not present; value is then left unchanged.
  bool Get(const std::u16string& key, CVariant& value) const;
  // The stored value, or null when the key is not present.
  const CVariant* Find(const std::u16string& key) const;
  bool Has(const std::u16string& key) const { return Find(key) != nullptr; }
  // False when the key was not present.
  bool Remove(const std::u16string& key);
  void Clear() { m_values.clear(); }
  int Count() const { return static_cast<int>(m_values.size()); }
  // The keys in ascending order.
  std::vector<std::u16string> Keys() const;

  bool operator==(const CGeometryPropertyCollection& o) const { return m_values == o.m_values; }

 private:
  std::map<std::u16string, CVariant> m_values;
};

// An entity with a property collection: the base of faces, edges and planar curves.
//
// The collection is made on demand: GetGeometryProperis() is null until CreateGeometryProperis()
// (or a copy of properties) makes one. Copying an entity copies its collection, so a clone
// keeps its properties and the two never share them.
class ORMO_KERNEL_API CGeometry : public CReferenced {
 public:
  CGeometry() = default;
  CGeometry(const CGeometry& o);
  CGeometry& operator=(const CGeometry& o);
  ~CGeometry() override;

  // The collection, or null when the entity has none.
  CGeometryPropertyCollection* GetGeometryProperis() const { return m_properties.get(); }
  // The collection, made empty first when the entity has none.
  CGeometryPropertyCollection* CreateGeometryProperis();
  // Replaces every property of this entity with a copy of those of other (none when other has
  // none).
  void CopyPropertiesFrom(const CGeometry& other);
  void ClearProperties() { m_properties.reset(); }

 private:
  std::unique_ptr<CGeometryPropertyCollection> m_properties;
};

}  // namespace ormo
