#include "runtime/FinderInfo.h"

#include <sys/xattr.h>

#include <array>
#include <cstring>

namespace rt {
namespace {
constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";

std::array<char, 32> FinderInfoBytes(const std::string& macType, const std::string& macCreator) {
    std::array<char, 32> info{};
    std::memcpy(info.data(), macType.data(), std::min<std::size_t>(4, macType.size()));
    std::memcpy(info.data() + 4, macCreator.data(), std::min<std::size_t>(4, macCreator.size()));
    return info;
}

}  // namespace

bool SetFinderInfo(const std::filesystem::path& file, const std::string& macType,
                   const std::string& macCreator) {
    const auto info = FinderInfoBytes(macType, macCreator);
    return ::setxattr(file.c_str(), kFinderInfoAttribute, info.data(), info.size(), 0) == 0;
}

bool SetFinderInfo(int fd, const std::string& macType, const std::string& macCreator) {
    const auto info = FinderInfoBytes(macType, macCreator);
    return ::fsetxattr(fd, kFinderInfoAttribute, info.data(), info.size(), 0) == 0;
}

MacTypeAndCreator GetFinderInfo(const std::filesystem::path& file) {
    std::array<char, 32> info{};
    const ssize_t got = ::getxattr(file.c_str(), kFinderInfoAttribute, info.data(), info.size());
    if (got < 8) return {};
    return {std::string(info.data(), 4), std::string(info.data() + 4, 4)};
}

}  // namespace rt
