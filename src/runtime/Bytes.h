#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace rt {

// Leaves new elements uninitialised where a vector would zero them: a buffer that a read is
// about to fill need not be cleared first (sound entries run to many megabytes).
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
  public:
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    // Bytes are also made from text (chars): the conversion is meant. (Leaving plain copies to
    // the library would not make them memcpy at -O3, and g++ 12 then warns of bogus overflows:
    // bulk copies use AppendBytes and CopyBytes below.)
    template <class U, class Arg>
    void construct(U* place, Arg&& value) {
        ::new (static_cast<void*>(place)) U(static_cast<U>(std::forward<Arg>(value)));
    }
};

// Raw file content: sample data, resource data, image bytes. Resizing leaves the new bytes
// unset; give a value (resize(n, 0)) where zeros are meant.
using Bytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

// Bulk copies. A vector with an allocator of its own copies (and moves, when it grows) element
// by element, which for megabytes of sound shows; these use memcpy into storage not cleared
// first. from may lie in to.
inline void AppendBytes(Bytes& to, std::span<const std::uint8_t> from) {
    if (from.empty()) return;
    const std::size_t at = to.size();
    Bytes old;  // keeps the old storage, where from may lie, until from is copied
    if (to.capacity() - at < from.size()) {
        Bytes grown;
        grown.reserve(std::max(at + from.size(), 2 * to.capacity()));
        grown.resize(at);
        if (at > 0) std::memcpy(grown.data(), to.data(), at);
        old.swap(to);
        to.swap(grown);
    }
    to.resize(at + from.size());
    std::memcpy(to.data() + at, from.data(), from.size());
}

inline Bytes CopyBytes(std::span<const std::uint8_t> from) {
    Bytes copy;
    AppendBytes(copy, from);
    return copy;
}

}  // namespace rt
