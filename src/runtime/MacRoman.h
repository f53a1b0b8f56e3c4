#pragma once

#include <string>
#include <string_view>

namespace rt {

// Mac Roman is the character set of resource names, Finder type codes and old Mac text files.
// Bytes below 0x80 are ASCII in both directions.

// Every Mac Roman byte has a Unicode character, so this never loses anything.
std::string MacRomanToUtf8(std::string_view macRoman);

// Characters without a Mac Roman byte, and bytes that are not valid UTF-8, become '?'.
std::string Utf8ToMacRoman(std::string_view utf8);

}  // namespace rt
