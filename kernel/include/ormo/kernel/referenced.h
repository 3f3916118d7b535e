#pragma once

#include "ormo/kernel/export.h"

namespace ormo {

// The empty polymorphic root of every kernel object.
class ORMO_KERNEL_API IBase {
 public:
  virtual ~IBase();
};

// Base of every curve, surface, polygon, loop, face, edge, body and memory stream.
//
// Counting rule: a new object has count 0. Ref() adds one. Unref() subtracts one and deletes
// the object when the count reaches 0 (an Unref at count 0 deletes it too: the caller held the
// only, uncounted, reference). Free() deletes the object only while nobody holds a counted
// reference, and does nothing otherwise: the last holder's Unref() then deletes it.
// So a fresh object is released with Free(); a shared one is taken with Ref() and let go with
// Unref(); callers never delete kernel objects themselves.
class ORMO_KERNEL_API CReferenced : public IBase {
 public:
  CReferenced() = default;
  // Copies start unshared: the count is not copied.
  CReferenced(const CReferenced&) : m_refCount(0) {}
  CReferenced& operator=(const CReferenced&) { return *this; }
  ~CReferenced() override;

  virtual void Ref();
  virtual void Unref();
  virtual void Free();
  int RefCount() const { return m_refCount; }

 private:
  int m_refCount = 0;
};

// Holder of one reference-counted object: Ref() when it takes a non-null object, Unref() when
// it drops it. Never throws.
template <class T>
class CRefPtr {
 public:
  CRefPtr() = default;
  explicit CRefPtr(T* p) : m_ptr(p) {
    if (m_ptr) m_ptr->Ref();
  }
  CRefPtr(const CRefPtr& o) : CRefPtr(o.m_ptr) {}
  CRefPtr& operator=(const CRefPtr& o) {
    Assign(o.m_ptr);
    return *this;
  }
  ~CRefPtr() { Reset(); }

  // Takes the new object's reference before giving back the old one; nothing happens when p
  // is already held.
  void Assign(T* p) {
    if (p == m_ptr) return;
    T* old = m_ptr;
    m_ptr = p;
    if (m_ptr) m_ptr->Ref();
    if (old) old->Unref();
  }
  void Reset() {
    T* old = m_ptr;
    m_ptr = nullptr;
    if (old) old->Unref();
  }
  T* Get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

 private:
  T* m_ptr = nullptr;
};

}  // namespace ormo
