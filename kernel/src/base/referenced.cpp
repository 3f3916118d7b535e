/*
 * Counts references on heap objects: the Unref that reaches zero deletes, and Free deletes only
 * unreferenced objects.
 */
#include "ormo/kernel/referenced.h"

namespace ormo {

IBase::~IBase() = default;

CReferenced::~CReferenced() = default;

void CReferenced::Ref() { ++m_refCount; }

void CReferenced::Unref() {
  if (m_refCount > 0) --m_refCount;
  if (m_refCount == 0) delete this;
}

void CReferenced::Free() {
  if (m_refCount == 0) delete this;
}

}  // namespace ormo
