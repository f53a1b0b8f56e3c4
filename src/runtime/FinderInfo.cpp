#include "runtime/FinderInfo.h"

#include <sys/xattr.h>

#include <array>
#include <cstring>

namespace rt {
namespace {
constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";
}

bool SetFinderInfo(const std::filesystem::path& file, const std::string& macType,
                   const std::string& macCreator) {
    std::array<char, 32> info{};
    std::memcpy(info.data(), macType.data(), std::min<std::size_t>(4, macType.size()));
    std::memcpy(info.data() + 4, macCreator.data(), std::min<std::size_t>(4, macCreator.size()));
    return ::setxattr(file.c_str(), kFinderInfoAttribute, info.data(), info.size(), 0) == 0;
}

MacTypeAndCreator GetFinderInfo(const std::filesystem::path& file) {
    std::array<char, 32> info{};
    const ssize_t got = ::getxattr(file.c_str(), kFinderInfoAttribute, info.data(), info.size());
    if (got < 8) return {};
    return {std::string(info.data(), 4), std::string(info.data() + 4, 4)};
}

}  // namespace rt
