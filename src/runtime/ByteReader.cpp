/*
 * Implements ByteReader's checked reads: every read first asks Has whether the bytes lie within
 * the span, and on failure sets the failed flag and returns 0, an empty span or a failed
 * sub-reader. Number reads at the position through NumberAt and moves on only when it succeeded,
 * while the At readers leave the position alone. The typed readers cast the assembled value down,
 * and the signed ones reinterpret its low bits as two's complement.
 */
#include "runtime/ByteReader.h"

namespace rt {

bool ByteReader::Seek(std::uint64_t position) {
    // A position equal to the size is allowed: it is the end, where Remaining() is 0.
    if (position > bytes_.size()) return Fail();
    position_ = position;
    return true;
}

bool ByteReader::Skip(std::uint64_t count) {
    if (!Has(count)) return Fail();
    position_ += count;
    return true;
}

std::uint64_t ByteReader::NumberAt(std::uint64_t offset, std::uint64_t width, bool bigEndian) {
    if (!Has(offset, width)) {
        Fail();
        return 0;
    }
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < width; ++i) {
        // Big-endian takes the bytes in order and little-endian from the last back; bytes 12 34
        // read 0x1234 big-endian and 0x3412 little-endian.
        const std::uint64_t byte = bytes_[offset + (bigEndian ? i : width - 1 - i)];
        value = (value << 8) | byte;
    }
    return value;
}

std::uint64_t ByteReader::Number(std::uint64_t width, bool bigEndian) {
    // Checked here as well, because NumberAt only returns 0 on failure and the += below would then
    // still move the position.
    if (!Has(width)) {
        Fail();
        return 0;
    }
    const std::uint64_t value = NumberAt(position_, width, bigEndian);
    position_ += width;
    return value;
}

std::uint8_t ByteReader::U8() {
    return static_cast<std::uint8_t>(Number(1, true));
}
std::uint16_t ByteReader::U16BE() {
    return static_cast<std::uint16_t>(Number(2, true));
}
std::uint32_t ByteReader::U24BE() {
    return static_cast<std::uint32_t>(Number(3, true));
}
std::uint32_t ByteReader::U32BE() {
    return static_cast<std::uint32_t>(Number(4, true));
}
std::int16_t ByteReader::I16BE() {
    // The unsigned bits are reinterpreted: 0xFFFE reads as -2.
    return static_cast<std::int16_t>(U16BE());
}
std::int32_t ByteReader::I32BE() {
    return static_cast<std::int32_t>(U32BE());
}
std::uint16_t ByteReader::U16LE() {
    return static_cast<std::uint16_t>(Number(2, false));
}
std::uint32_t ByteReader::U32LE() {
    return static_cast<std::uint32_t>(Number(4, false));
}
std::int16_t ByteReader::I16LE() {
    return static_cast<std::int16_t>(U16LE());
}
std::int32_t ByteReader::I32LE() {
    return static_cast<std::int32_t>(U32LE());
}

std::span<const std::uint8_t> ByteReader::Take(std::uint64_t count) {
    const auto taken = BytesAt(position_, count);
    // A failed BytesAt clears ok_ and gives an empty span, so a failed Take leaves the position
    // where it was.
    if (ok_) position_ += taken.size();
    return taken;
}

std::uint8_t ByteReader::U8At(std::uint64_t offset) {
    return static_cast<std::uint8_t>(NumberAt(offset, 1, true));
}
std::uint16_t ByteReader::U16BEAt(std::uint64_t offset) {
    return static_cast<std::uint16_t>(NumberAt(offset, 2, true));
}
std::uint32_t ByteReader::U24BEAt(std::uint64_t offset) {
    return static_cast<std::uint32_t>(NumberAt(offset, 3, true));
}
std::uint32_t ByteReader::U32BEAt(std::uint64_t offset) {
    return static_cast<std::uint32_t>(NumberAt(offset, 4, true));
}
std::int16_t ByteReader::I16BEAt(std::uint64_t offset) {
    return static_cast<std::int16_t>(U16BEAt(offset));
}
std::uint16_t ByteReader::U16LEAt(std::uint64_t offset) {
    return static_cast<std::uint16_t>(NumberAt(offset, 2, false));
}
std::uint32_t ByteReader::U32LEAt(std::uint64_t offset) {
    return static_cast<std::uint32_t>(NumberAt(offset, 4, false));
}

std::span<const std::uint8_t> ByteReader::BytesAt(std::uint64_t offset, std::uint64_t count) {
    if (!Has(offset, count)) {
        Fail();
        return {};
    }
    // Has has bounded offset and count by the span's size, so the casts to size_t lose nothing.
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

ByteReader ByteReader::Sub(std::uint64_t offset, std::uint64_t count) {
    if (!Has(offset, count)) {
        Fail();
        // The returned reader is empty and already failed, so its Ok() is false even before the
        // parser reads from it.
        ByteReader failed;
        failed.ok_ = false;
        return failed;
    }
    // The sub-reader views the same bytes from its own position 0, and its later failures do not
    // reach this reader.
    return ByteReader(BytesAt(offset, count));
}

}  // namespace rt
