/*
 * Moves raw bytes through a memory stream and encodes integers and booleans on top of it. A
 * writable stream owns a growing copy of its data; a read-only one just points at the caller's
 * memory, which must outlive it. Reads, writes and seeks share one position.
 */
#include "ormo/kernel/mem_stream.h"

#include <cstring>

namespace ormo {

GMemStream::GMemStream(bool writable, const void* data, std::size_t size) : m_writable(writable) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (!bytes) size = 0;
  if (writable) {
    if (size) m_buffer.assign(bytes, bytes + size);
  } else {
    m_view = bytes;
    m_viewSize = size;
  }
}

GMemStream::~GMemStream() = default;

// In a writable stream, a later Write that grows the buffer can invalidate this pointer.
const std::uint8_t* GMemStream::GetData() const {
  if (m_writable) return m_buffer.empty() ? nullptr : m_buffer.data();
  return m_view;
}

std::size_t GMemStream::GetDataSize() const { return m_writable ? m_buffer.size() : m_viewSize; }

bool GMemStream::Seek(std::size_t position) {
  // Seeking to the very end is allowed; going further is refused, which keeps the subtraction in
  // Read from wrapping.
  if (position > GetDataSize()) return false;
  m_position = position;
  return true;
}

bool GMemStream::Write(const void* data, std::size_t size) {
  if (!m_writable) return false;
  if (size == 0) return true;
  if (!data) return false;
  // Overwrites in place and grows only past the end: 4 bytes at position 8 of 10 give size 12.
  if (m_position + size > m_buffer.size()) m_buffer.resize(m_position + size);
  std::memcpy(m_buffer.data() + m_position, data, size);
  m_position += size;
  return true;
}

bool GMemStream::Read(void* data, std::size_t size) {
  std::size_t available = GetDataSize() - m_position;
  if (size > available || (size && !data)) {
    // A failed read copies nothing but jumps to the end, so later non-empty reads fail too until a
    // Seek.
    m_position = GetDataSize();
    return false;
  }
  if (size) std::memcpy(data, GetData() + m_position, size);
  m_position += size;
  return true;
}

GDbArchive::~GDbArchive() = default;

bool GDbArchiveImpl::WriteInt32(std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  // Low byte first whatever the host's order: -2 is stored as FE FF FF FF.
  std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                       static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
  return WriteRaw(b, 4);
}

bool GDbArchiveImpl::ReadInt32(std::int32_t& value) {
  std::uint8_t b[4];
  if (!ReadRaw(b, 4)) return false;
  std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                    std::uint32_t(b[3]) << 24;
  value = static_cast<std::int32_t>(u);
  return true;
}

bool GDbArchiveImpl::WriteRaw(const void* data, std::size_t size) {
  return m_stream && m_stream->Write(data, size);
}

bool GDbArchiveImpl::ReadRaw(void* data, std::size_t size) {
  return m_stream && m_stream->Read(data, size);
}

bool GDbArchiveImpl::WriteBool(bool value) {
  std::uint8_t b = value ? 1 : 0;
  return WriteRaw(&b, 1);
}

bool GDbArchiveImpl::ReadBool(bool& value) {
  std::uint8_t b;
  if (!ReadRaw(&b, 1)) return false;
  value = b != 0;
  return true;
}

}  // namespace ormo
