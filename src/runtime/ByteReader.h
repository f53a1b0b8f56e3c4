#pragma once

#include <cstdint>
#include <span>

namespace rt {

// A cursor over bytes in memory. Every read that would pass the end fails instead: the reader
// keeps a failed flag from then on, the read gives 0 (an empty span, a failed sub-reader) and
// the position stays where it was. A parser reads its fields and checks Ok() once, or checks
// Has() before a read whose failure it handles on its own. Offsets and lengths are 64-bit and
// checked without overflow, whatever a file claims.
class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const { return bytes_.size(); }
    std::uint64_t Position() const { return position_; }
    std::uint64_t Remaining() const { return bytes_.size() - position_; }
    bool Ok() const { return ok_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // Whether count bytes lie at offset (or at the position): no read, no failure.
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    bool Has(std::uint64_t count) const { return Has(position_, count); }

    // Moves the position; false (and failed) beyond the end.
    bool Seek(std::uint64_t position);
    bool Skip(std::uint64_t count);

    // Reads at the position and moves past what they read.
    std::uint8_t U8();
    std::uint16_t U16BE();
    std::uint32_t U24BE();
    std::uint32_t U32BE();
    std::int16_t I16BE();
    std::int32_t I32BE();
    std::uint16_t U16LE();
    std::uint32_t U32LE();
    std::int16_t I16LE();
    std::int32_t I32LE();
    std::span<const std::uint8_t> Take(std::uint64_t count);

    // Reads at an offset from the start of the bytes; the position stays.
    std::uint8_t U8At(std::uint64_t offset);
    std::uint16_t U16BEAt(std::uint64_t offset);
    std::uint32_t U24BEAt(std::uint64_t offset);
    std::uint32_t U32BEAt(std::uint64_t offset);
    std::int16_t I16BEAt(std::uint64_t offset);
    std::uint16_t U16LEAt(std::uint64_t offset);
    std::uint32_t U32LEAt(std::uint64_t offset);
    std::span<const std::uint8_t> BytesAt(std::uint64_t offset, std::uint64_t count);

    // A reader of its own over count bytes at offset; a failed, empty one (and this reader
    // failed) when they do not all lie within these bytes.
    ByteReader Sub(std::uint64_t offset, std::uint64_t count);

  private:
    std::uint64_t NumberAt(std::uint64_t offset, std::uint64_t width, bool bigEndian);
    std::uint64_t Number(std::uint64_t width, bool bigEndian);
    bool Fail() {
        ok_ = false;
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
    bool ok_ = true;
};

}  // namespace rt
