#pragma once

// What a progress bar that counts percent shows, worked out by hand rather than by the
// program's formula: entry i of n shows i / n * 100 without its fraction, and a run without
// entries shows 0. The transcript writes a value only when it changes, from the 0 the bar
// starts at.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace progress {

struct PercentCase {
    std::int32_t i;
    std::int32_t n;
    std::int32_t percent;
};

// Every entry of the small runs the tests make, then single points.
inline const std::vector<PercentCase> kPercentCases = {
    {0, 1, 0},
    {0, 2, 0},
    {1, 2, 50},
    {0, 3, 0},
    {1, 3, 33},
    {2, 3, 66},
    {0, 4, 0},
    {1, 4, 25},
    {2, 4, 50},
    {3, 4, 75},
    {0, 5, 0},
    {1, 5, 20},
    {2, 5, 40},
    {3, 5, 60},
    {4, 5, 80},
    {0, 8, 0},
    {1, 8, 12},
    {2, 8, 25},
    {3, 8, 37},
    {4, 8, 50},
    {5, 8, 62},
    {6, 8, 75},
    {7, 8, 87},
    // The game's set: the bar moves first at entry 4 and never reaches 100.
    {3, 323, 0},
    {4, 323, 1},
    {161, 323, 49},
    {162, 323, 50},
    {322, 323, 99},
    // A whole run.
    {4, 4, 100},
    // Counts near the int32 limit: the product i * 100 must not overflow.
    {1073741823, 2147483647, 49},
    {2147483646, 2147483647, 99},
    {2147483647, 2147483647, 100},
    // No entries, or a negative count read from a file: the bar stays at 0.
    {0, 0, 0},
    {5, 0, 0},
    {0, -3, 0},
    {2, -3, 0},
    {2147483647, -2147483647 - 1, 0},
};

// The values a bar counting n entries takes while entries 0 to started - 1 begin, each once,
// from kPercentCases.
inline std::vector<std::int32_t> BarValues(std::int32_t n, std::int32_t started) {
    std::vector<std::int32_t> values;
    std::int32_t shown = 0;
    for (std::int32_t i = 0; i < started; ++i) {
        const PercentCase* found = nullptr;
        for (const PercentCase& row : kPercentCases) {
            if (row.i == i && row.n == n) found = &row;
        }
        if (found == nullptr) {
            ADD_FAILURE() << "no hand-worked percent for entry " << i << " of " << n;
            break;
        }
        if (found->percent != shown) values.push_back(found->percent);
        shown = found->percent;
    }
    return values;
}

// The values a bar counting the game's 323 entries takes: each entry moves it by less than one
// percent (100 / 323), so it shows every whole percent from 1 on, and the last entry, 322 of
// 323, shows 99.
inline std::vector<std::int32_t> GameSetBarValues() {
    std::vector<std::int32_t> values;
    for (std::int32_t percent = 1; percent <= 99; ++percent) values.push_back(percent);
    return values;
}

// The transcript's lines for values of the bar named bar.
inline std::vector<std::string> ValueLines(std::string_view bar,
                                           const std::vector<std::int32_t>& values) {
    std::vector<std::string> lines;
    for (const std::int32_t value : values) {
        lines.push_back("progress " + std::string(bar) + " value " + std::to_string(value));
    }
    return lines;
}

// The transcript's lines of the bar named bar around the values it takes: shown, each value,
// hidden.
inline std::vector<std::string> BarLines(std::string_view bar,
                                         const std::vector<std::int32_t>& values) {
    std::vector<std::string> lines = {"progress " + std::string(bar) + " visible"};
    for (const auto& line : ValueLines(bar, values)) lines.push_back(line);
    lines.push_back("progress " + std::string(bar) + " hidden");
    return lines;
}

}  // namespace progress
