#pragma once

#include <map>
#include <vector>

#include "ormo/kernel/export.h"

namespace ormo {

class CBody;
class GBodyHelper;

// Face-role tags per body: one int per face, in face order (the i-th tag belongs to face i).
// Keyed by the body's address, so a body that is released must have its entry erased
// (EraseFaceTags) or a later body at the same address would inherit its tags.
using FaceTagMap = std::map<CBody*, std::vector<int>>;

// The kernel's solid and shell builder: its state.
//
// Flags. GBodyBuilder(recordTags, second): the tag-suppression flag is !recordTags; while it is
// clear, the builder's own construction operations record face-role tags into the face-tag
// map. The second flag is only stored and read back (it is handed on to the parameter-log
// callbacks of the library's builders).
//
// Extrusion helper. The slot holds the GBodyHelper that the straight extrusion asks for its
// sections; the caller installs it for one call and keeps ownership. The builder never
// releases it, and a copy of the builder starts without one.
//
// Copy and move are member-wise (flags and face-tag map), except the helper slot, which
// neither is copied nor moved: the target keeps its own.
class ORMO_KERNEL_API GBodyBuilder {
 public:
  GBodyBuilder(bool recordTags, bool second);
  GBodyBuilder(const GBodyBuilder& other);
  GBodyBuilder(GBodyBuilder&& other) noexcept;
  GBodyBuilder& operator=(const GBodyBuilder& other);
  GBodyBuilder& operator=(GBodyBuilder&& other) noexcept;
  ~GBodyBuilder();

  // Flags
  bool IsTagSuppressed() const { return m_tagSuppressed; }
  void SetTagSuppressed(bool suppressed) { m_tagSuppressed = suppressed; }
  bool SecondFlag() const { return m_secondFlag; }

  // Extrusion helper slot (not owned; null by default).
  GBodyHelper* Helper() const { return m_helper; }
  void SetHelper(GBodyHelper* helper) { m_helper = helper; }

  // Face-role tags, kept until a later call clears or overwrites them.
  FaceTagMap& FaceTags() { return m_faceTags; }
  const FaceTagMap& FaceTags() const { return m_faceTags; }
  // Removes the tags of one body (call it when that body is released).
  void EraseFaceTags(CBody* body) { m_faceTags.erase(body); }

 protected:
  GBodyHelper* m_helper = nullptr;
  FaceTagMap m_faceTags;
  bool m_tagSuppressed;
  bool m_secondFlag;
};

}  // namespace ormo
