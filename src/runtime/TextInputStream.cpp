/*
 * Reads a text file line by line, holding one 64 KiB piece at a time in buffer_, with position_
 * marking the first unread byte. Open first runs JudgeEncoding, which reads the lines the limits
 * allow to choose UTF-8 or Mac Roman, then seeks back and refills, so ReadLine starts from the
 * file's first byte. ReadRawLine gathers a line across pieces and calls Fill only once the buffer
 * is used up. Fill records the end of the file in atEnd_ and a failed read in readError_. ReadLine
 * turns these outcomes into a stop with a message for Error().
 */
#include "runtime/TextInputStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "runtime/MacRoman.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

// The file is read in pieces of this size.
constexpr std::size_t kPieceSize = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Decodes each multi-byte sequence in full: the lead byte gives the count of continuation bytes
// and its payload bits, and each continuation byte adds six bits. "\xC0\x80" decodes to 0 with one
// extra byte, which is below 0x80, so it is refused as overlong.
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
        // The sequence needs bytes i to i + extra; a sequence cut off by the end of the line is
        // refused.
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

}  // namespace

std::unique_ptr<TextInputStream> TextInputStream::Open(const std::filesystem::path& path,
                                                       TextLimits limits) {
    const int fd = OpenPlainFileForReading(path);
    if (fd < 0) return nullptr;
    auto stream = std::unique_ptr<TextInputStream>(new TextInputStream(limits));
    stream->fd_ = fd;
    if (!stream->JudgeEncoding()) {
        // errno is saved before the reset, because closing the descriptor in the destructor may
        // change it.
        const int cause = stream->readError_ != 0 ? stream->readError_ : errno;
        stream.reset();
        errno = cause;
        return nullptr;
    }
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

bool TextInputStream::JudgeEncoding() {
    Fill();
    if (buffer_.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
    // Line ends are single bytes that no UTF-8 sequence holds, so the lines are valid UTF-8
    // exactly when the text they make is. Reading stops where the reader would stop.
    bool utf8 = true;
    std::string line;
    // A line that is too long, the end of the file or a failed read ends the judging, and the
    // lines read so far decide.
    for (std::int64_t n = 0; utf8 && n < limits_.lines; ++n) {
        if (ReadRawLine(line) != LineEnd::kLine) break;
        utf8 = IsValidUtf8(line);
    }
    // A failure here fails Open itself, since the stream could not restart at the first byte.
    if (readError_ != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    // The first pass may have reached the end; the second pass reads from the start again.
    atEnd_ = false;
    macRoman_ = !utf8;
    Fill();
    if (readError_ != 0) return false;
    // Read as Mac Roman, these three bytes are characters of the text and are kept.
    if (utf8 && buffer_.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
    return true;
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
    if (got < 0) readError_ = errno;
    buffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    // Zero bytes (end of file) and a failed read both mark the end, so Fill never reads again.
    if (buffer_.empty()) atEnd_ = true;
    return !buffer_.empty();
}

TextInputStream::LineEnd TextInputStream::ReadRawLine(std::string& line) {
    line.clear();
    if (position_ >= buffer_.size() && !Fill()) {
        return readError_ != 0 ? LineEnd::kReadFailed : LineEnd::kEndOfFile;
    }
    for (;;) {
        const std::size_t end = buffer_.find_first_of("\r\n", position_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        // Checked before appending, across pieces too. With lineBytes 4, "abc" at the end of one
        // piece and "de\n" in the next give 3 + 2 = 5, so kTooLong is returned and the line never
        // holds more than lineBytes bytes.
        if (line.size() + (stop - position_) > limits_.lineBytes) return LineEnd::kTooLong;
        line.append(buffer_, position_, stop - position_);
        position_ = stop;
        if (end == std::string::npos) {
            if (Fill()) continue;
            // The last line of the file, without a line end.
            return readError_ != 0 ? LineEnd::kReadFailed : LineEnd::kLine;
        }
        position_ = end + 1;
        // A CR may have its LF in the next piece.
        if (buffer_[end] == '\r' && (position_ < buffer_.size() || Fill()) &&
            buffer_[position_] == '\n') {
            ++position_;
        }
        return LineEnd::kLine;
    }
}

void TextInputStream::Stop(std::string why) {
    stopped_ = true;
    error_ = std::move(why);
}

std::string TextInputStream::ReadLine() {
    if (Eof()) return {};
    std::string line;
    // Taken before the read, so the number names the line that fails.
    const std::string lineNumber = std::to_string(linesRead_ + 1);
    switch (ReadRawLine(line)) {
        case LineEnd::kLine:
            break;
        case LineEnd::kEndOfFile:
            return {};
        case LineEnd::kTooLong:
            Stop("line " + lineNumber + " is longer than " + std::to_string(limits_.lineBytes) +
                 " bytes");
            return {};
        case LineEnd::kReadFailed:
            Stop("it could not be read: " + DescribeError(readError_));
            return {};
    }
    ++linesRead_;
    // Eof() answers from the buffer: it holds the next bytes, if there are any.
    if (position_ >= buffer_.size()) Fill();
    if (readError_ != 0) Stop("it could not be read: " + DescribeError(readError_));
    // The byte limit applied to the file's own bytes; a Mac Roman line may grow when converted.
    return macRoman_ ? MacRomanToUtf8(line) : line;
}

}  // namespace rt
