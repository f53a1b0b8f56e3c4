#pragma once

#include <cstdint>
#include <memory>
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
    // Bytes are also made from text (chars): the conversion is meant.
    template <class U, class Arg>
    void construct(U* place, Arg&& value) {
        ::new (static_cast<void*>(place)) U(static_cast<U>(std::forward<Arg>(value)));
    }
};

// Raw file content: sample data, resource data, image bytes. Resizing leaves the new bytes
// unset; give a value (resize(n, 0)) where zeros are meant.
using Bytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

}  // namespace rt
