#pragma once

#include <filesystem>
#include <string>

namespace rt {

// The 32-byte Finder info (type, creator, then zeros) kept in the extended attribute
// user.com.apple.FinderInfo, where the file system allows extended attributes.
// Returns false when it could not be attached; the file is fine all the same.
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
