#include "runtime/TextInputStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "runtime/MacRoman.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

// The file is read in pieces of this size.
constexpr std::size_t kPieceSize = 64 * 1024;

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

// How much of data ends with whole UTF-8 sequences: a sequence cut by the end of a piece is
// left for the next piece.
std::size_t WholeSequencesLength(const std::string& data) {
    const std::size_t size = data.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(data[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        std::size_t length = 1;
        if ((byte & 0xE0) == 0xC0) {
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
        }
        return length > back ? size - back : size;
    }
    return size;
}

// Whether the whole file open as fd is valid UTF-8, read a piece at a time; nullopt when a
// read fails.
std::optional<bool> FileIsValidUtf8(int fd) {
    std::string piece(kPieceSize, '\0');
    std::string data;
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return data.empty() || IsValidUtf8(data);
        data.append(piece, 0, static_cast<std::size_t>(got));
        const std::size_t whole = WholeSequencesLength(data);
        if (!IsValidUtf8(data.substr(0, whole))) return false;
        data.erase(0, whole);
    }
}

}  // namespace

std::unique_ptr<TextInputStream> TextInputStream::Open(const std::filesystem::path& path) {
    const int fd = OpenPlainFileForReading(path);
    if (fd < 0) return nullptr;
    auto stream = std::unique_ptr<TextInputStream>(new TextInputStream());
    stream->fd_ = fd;
    const std::optional<bool> utf8 = FileIsValidUtf8(fd);
    if (!utf8 || ::lseek(fd, 0, SEEK_SET) != 0) return nullptr;
    stream->macRoman_ = !*utf8;
    stream->Fill();
    if (*utf8 && stream->buffer_.starts_with("\xEF\xBB\xBF")) stream->position_ = 3;
    return stream;
}

TextInputStream::~TextInputStream() {
    Close();
}

void TextInputStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    atEnd_ = true;
    buffer_.clear();
    position_ = 0;
}

bool TextInputStream::Fill() {
    buffer_.clear();
    position_ = 0;
    if (atEnd_) return false;
    buffer_.resize(kPieceSize);
    ssize_t got = 0;
    do {
        got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    // A read that fails ends the text, as its end would.
    buffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (buffer_.empty()) Close();
    return !buffer_.empty();
}

std::string TextInputStream::ReadLine() {
    std::string line;
    while (position_ < buffer_.size() || Fill()) {
        const std::size_t end = buffer_.find_first_of("\r\n", position_);
        if (end == std::string::npos) {
            line.append(buffer_, position_);
            position_ = buffer_.size();
            continue;
        }
        line.append(buffer_, position_, end - position_);
        position_ = end + 1;
        // A CR may have its LF in the next piece.
        if (buffer_[end] == '\r' && (position_ < buffer_.size() || Fill()) &&
            buffer_[position_] == '\n') {
            ++position_;
        }
        break;
    }
    // Eof() answers from the buffer: it holds the next bytes, if there are any.
    if (position_ >= buffer_.size()) Fill();
    return macRoman_ ? MacRomanToUtf8(line) : line;
}

}  // namespace rt
