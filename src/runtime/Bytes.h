#pragma once

#include <cstdint>
#include <vector>

namespace rt {

// Raw file content: sample data, resource data, image bytes.
using Bytes = std::vector<std::uint8_t>;

}  // namespace rt
