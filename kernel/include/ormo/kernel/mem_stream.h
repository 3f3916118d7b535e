#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/referenced.h"

namespace ormo {

// A stream of bytes in memory, read and written at one position.
//
// GMemStream(true) is writable: it owns its buffer, starts empty and grows with every write at
// its position. GMemStream(false, data, size) is a read-only view of the caller's bytes, which
// must outlive the stream; writes to it fail. With (true, data, size) the bytes are copied into
// the own buffer and the position is at their start.
// A read of n bytes past the end fails: it returns false, copies nothing and leaves the
// position at the end of the data.
// Reference-counted (see CReferenced); release a fresh stream with Free().
class ORMO_KERNEL_API GMemStream : public CReferenced {
 public:
  explicit GMemStream(bool writable, const void* data = nullptr, std::size_t size = 0);
  ~GMemStream() override;

  bool IsWritable() const { return m_writable; }
  // The bytes of the stream (null when it is empty) and their count.
  const std::uint8_t* GetData() const;
  std::size_t GetDataSize() const;

  std::size_t GetPosition() const { return m_position; }
  // False, position unchanged, beyond the end.
  bool Seek(std::size_t position);
  bool AtEnd() const { return m_position >= GetDataSize(); }

  bool Write(const void* data, std::size_t size);
  bool Read(void* data, std::size_t size);

 private:
  bool m_writable;
  std::vector<std::uint8_t> m_buffer;    // writable streams
  const std::uint8_t* m_view = nullptr;  // read-only streams
  std::size_t m_viewSize = 0;
  std::size_t m_position = 0;
};

// Writes and reads of plain values, in the order of the caller; reads must match writes (the
// archive stores no header, count, version or type marks).
class ORMO_KERNEL_API GDbArchive {
 public:
  virtual ~GDbArchive();

  virtual bool WriteInt32(std::int32_t value) = 0;
  virtual bool ReadInt32(std::int32_t& value) = 0;
  // Raw bytes as they lie in memory (an enumeration is written as its 4 bytes).
  virtual bool WriteRaw(const void* data, std::size_t size) = 0;
  virtual bool ReadRaw(void* data, std::size_t size) = 0;
  virtual bool WriteBool(bool value) = 0;
  virtual bool ReadBool(bool& value) = 0;
};

// The archive over a GMemStream. Encoding: a 32-bit integer as 4 little-endian bytes, raw bytes
// as given, a bool as one byte (0 or 1; any non-zero byte reads as true). The stream is not
// counted or released by the archive and must outlive it; a null stream makes every call fail.
// A failed read leaves the value unchanged.
class ORMO_KERNEL_API GDbArchiveImpl : public GDbArchive {
 public:
  explicit GDbArchiveImpl(GMemStream* stream) : m_stream(stream) {}

  bool WriteInt32(std::int32_t value) override;
  bool ReadInt32(std::int32_t& value) override;
  bool WriteRaw(const void* data, std::size_t size) override;
  bool ReadRaw(void* data, std::size_t size) override;
  bool WriteBool(bool value) override;
  bool ReadBool(bool& value) override;

  GMemStream* GetStream() const { return m_stream; }

 private:
  GMemStream* m_stream;
};

}  // namespace ormo
