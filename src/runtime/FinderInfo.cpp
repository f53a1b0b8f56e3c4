/*
 * Builds the 32-byte Finder info from a type and creator and stores it as the extended attribute,
 * by path or by open descriptor; reading takes the first eight bytes back as type and creator.
 */
#include "runtime/FinderInfo.h"

#include <sys/xattr.h>

#include <algorithm>

#include "runtime/MacRoman.h"

namespace rt {
namespace {

constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";

void PutCode(FinderInfo& info, std::size_t offset, std::string_view utf8) {
    if (utf8.empty()) return;
    // Converted before padding, so the cut to four counts Mac Roman bytes, one per character,
    // rather than UTF-8 bytes.
    std::string code = Utf8ToMacRoman(utf8);
    code.resize(4, ' ');
    std::copy(code.begin(), code.end(), info.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

FinderInfo MakeFinderInfo(std::string_view macTypeUtf8, std::string_view macCreatorUtf8) {
    FinderInfo info{};
    PutCode(info, 0, macTypeUtf8);
    PutCode(info, 4, macCreatorUtf8);
    return info;
}

bool SetFinderInfo(const std::filesystem::path& file, const std::string& macType,
                   const std::string& macCreator) {
    const FinderInfo info = MakeFinderInfo(macType, macCreator);
    // Flags 0 creates the attribute or replaces one already there.
    return ::setxattr(file.c_str(), kFinderInfoAttribute, info.data(), info.size(), 0) == 0;
}

bool SetFinderInfo(int fd, const std::string& macType, const std::string& macCreator) {
    const FinderInfo info = MakeFinderInfo(macType, macCreator);
    return ::fsetxattr(fd, kFinderInfoAttribute, info.data(), info.size(), 0) == 0;
}

MacTypeAndCreator GetFinderInfo(const std::filesystem::path& file) {
    std::array<char, kFinderInfoSize> info{};
    const ssize_t got = ::getxattr(file.c_str(), kFinderInfoAttribute, info.data(), info.size());
    // A failed call gives -1, and an attribute shorter than type and creator gives fewer than 8
    // bytes; both read as no Finder info.
    if (got < 8) return {};
    return {MacRomanToUtf8(std::string_view(info.data(), 4)),
            MacRomanToUtf8(std::string_view(info.data() + 4, 4))};
}

}  // namespace rt
