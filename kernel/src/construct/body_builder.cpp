/*
 * Sets up, copies and moves a builder's own state, namely the face tags that ExtrudeStraight
 * records per body and two flags. None of it touches m_helper, so an assignment leaves the
 * target's helper as it was.
 */
#include "ormo/kernel/body_builder.h"

#include <utility>

namespace ormo {

// recordTags is stored negated: true leaves m_tagSuppressed false, which lets ExtrudeStraight fill
// m_faceTags.
GBodyBuilder::GBodyBuilder(bool recordTags, bool second)
    : m_tagSuppressed(!recordTags), m_secondFlag(second) {}

GBodyBuilder::GBodyBuilder(const GBodyBuilder& other)
    : m_faceTags(other.m_faceTags),
      m_tagSuppressed(other.m_tagSuppressed),
      m_secondFlag(other.m_secondFlag) {}

GBodyBuilder::GBodyBuilder(GBodyBuilder&& other) noexcept
    : m_faceTags(std::move(other.m_faceTags)),
      m_tagSuppressed(other.m_tagSuppressed),
      m_secondFlag(other.m_secondFlag) {}

GBodyBuilder& GBodyBuilder::operator=(const GBodyBuilder& other) {
  m_faceTags = other.m_faceTags;
  m_tagSuppressed = other.m_tagSuppressed;
  m_secondFlag = other.m_secondFlag;
  return *this;
}

GBodyBuilder& GBodyBuilder::operator=(GBodyBuilder&& other) noexcept {
  m_faceTags = std::move(other.m_faceTags);
  m_tagSuppressed = other.m_tagSuppressed;
  m_secondFlag = other.m_secondFlag;
  return *this;
}

GBodyBuilder::~GBodyBuilder() = default;

}  // namespace ormo
