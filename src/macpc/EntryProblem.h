#pragma once

#include <cstdint>
#include <string>

namespace zerl {

// The first entry of a sound set that cannot be read or converted, and why, as a sentence to
// show the user ("entry #7: its length -1 is negative.").
struct EntryProblem {
    std::int32_t entry = 0;
    std::string text;

    bool operator==(const EntryProblem&) const = default;
};

}  // namespace zerl
