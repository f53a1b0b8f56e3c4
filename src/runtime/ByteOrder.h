#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "runtime/Bytes.h"

namespace rt {

// Big-endian numbers of 1 to 4 bytes, as the Mac side stores them, written into bytes (the
// caller keeps offset + width within them) or appended. ByteReader reads them.
void PutBigEndian(Bytes& bytes, std::size_t offset, std::size_t width, std::uint32_t value);
void AppendBigEndian(Bytes& bytes, std::size_t width, std::uint32_t value);

// Big-endian fields appended one after the other, for on-disk structures written out field by
// field. A value keeps its low bits: signed ones go as their two's complement.
class BigEndianWriter {
  public:
    void U8(std::int64_t value) { Append(1, value); }
    void U16(std::int64_t value) { Append(2, value); }
    void U32(std::int64_t value) { Append(4, value); }
    Bytes Take() { return std::move(bytes_); }

  private:
    void Append(std::size_t width, std::int64_t value) {
        AppendBigEndian(bytes_, width, static_cast<std::uint32_t>(value));
    }
    Bytes bytes_;
};

}  // namespace rt
