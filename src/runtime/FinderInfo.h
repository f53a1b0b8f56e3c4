#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

// The 32-byte Finder info of a file: its Mac type and creator, then zeros (flags, location and
// the extended info, none of which we set). It goes into the AppleDouble sidecar of a file with
// a resource fork, and into the extended attribute user.com.apple.FinderInfo of any other file
// we create, where the file system allows extended attributes.
inline constexpr std::size_t kFinderInfoSize = 32;
using FinderInfo = std::array<std::uint8_t, kFinderInfoSize>;

// The one encoding of both: type and creator in Mac Roman, each padded with blanks to four bytes
// ('STR ' is a type of three letters and a blank) and cut to four; an empty code gives zeros.
// A code is four Mac Roman characters on a Mac: UTF-8 bytes copied as they are would name
// another type there.
FinderInfo MakeFinderInfo(std::string_view macTypeUtf8, std::string_view macCreatorUtf8);

// Attaches MakeFinderInfo's bytes to the file as its extended attribute. Returns false when it
// could not be attached; the file is fine all the same.
bool SetFinderInfo(const std::filesystem::path& file, const std::string& macType,
                   const std::string& macCreator);
// The same for an open file, one that may have no name yet.
bool SetFinderInfo(int fd, const std::string& macType, const std::string& macCreator);

struct MacTypeAndCreator {
    std::string type;
    std::string creator;
};
// Empty strings when the file has no Finder info attribute.
MacTypeAndCreator GetFinderInfo(const std::filesystem::path& file);

}  // namespace rt
