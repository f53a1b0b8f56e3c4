#include "runtime/TextInputStream.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "runtime/MacRoman.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07u;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// The whole content of the plain file open as fd; nullopt when a read fails.
std::optional<std::string> ReadAll(int fd) {
    std::string raw;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return raw;
        raw.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::unique_ptr<TextInputStream> TextInputStream::Open(const std::filesystem::path& path) {
    const int fd = OpenPlainFileForReading(path);
    if (fd < 0) return nullptr;
    std::optional<std::string> raw = ReadAll(fd);
    ::close(fd);
    if (!raw) return nullptr;
    auto stream = std::unique_ptr<TextInputStream>(new TextInputStream());
    if (IsValidUtf8(*raw)) {
        if (raw->starts_with("\xEF\xBB\xBF")) raw->erase(0, 3);
        stream->text_ = std::move(*raw);
    } else {
        stream->text_ = MacRomanToUtf8(*raw);
    }
    return stream;
}

std::string TextInputStream::ReadLine() {
    const std::size_t end = text_.find_first_of("\r\n", position_);
    if (end == std::string::npos) {
        std::string line = text_.substr(position_);
        position_ = text_.size();
        return line;
    }
    std::string line = text_.substr(position_, end - position_);
    position_ = end + 1;
    if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
    return line;
}

}  // namespace rt
