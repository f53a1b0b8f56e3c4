#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace rt {

// How much of a text file its reader takes at most.
struct TextLimits {
    // Lines read at most; after them the stream is at its end. The encoding is judged over these
    // lines only, the rest of the file is never read.
    std::int64_t lines = std::numeric_limits<std::int64_t>::max();
    // The longest line taken, in the file's bytes without the line end: a longer line ends the
    // reading with an error instead of being held.
    std::size_t lineBytes = std::size_t{1} << 20;
};

// A text file read line by line. Lines may end in LF, CRLF or CR; a last line without a line
// end is read too. Text that is valid UTF-8 is taken as such (a byte order mark is dropped);
// any other text is read as Mac Roman, as old Mac text files are.
//
// The file is read a piece at a time, never held whole, and never further than its reader's
// limits: a file of gigabytes chosen by mistake, or one that reads without end whatever its
// size says (some files of /proc), costs neither the memory nor the time of the machine.
class TextInputStream {
  public:
    // nullptr when the file is not a plain file (see PlainFile.h) or cannot be read; errno then
    // tells why.
    static std::unique_ptr<TextInputStream> Open(const std::filesystem::path& path,
                                                 TextLimits limits = {});
    ~TextInputStream();
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;

    // Without its line end; "" at the end and after an error.
    std::string ReadLine();
    // At the end of the file, past the limit of lines, or stopped by an error.
    bool Eof() const { return stopped_ || linesRead_ >= limits_.lines || AtEndOfFile(); }
    // Why the reading stopped before the end, in words for the user ("line 3 is longer than
    // 4096 bytes"); empty when it did not.
    const std::string& Error() const { return error_; }
    void Close();

  private:
    explicit TextInputStream(TextLimits limits) : limits_(limits) {}

    enum class LineEnd { kLine, kEndOfFile, kTooLong, kReadFailed };
    // The next line as the file holds it, at most limits_.lineBytes long.
    LineEnd ReadRawLine(std::string& line);
    // Reads the next piece of the file into the buffer, whose bytes must all have been taken;
    // false at the end of the file or when the read failed.
    bool Fill();
    bool AtEndOfFile() const { return position_ >= buffer_.size() && atEnd_; }
    // Sets the encoding from the lines the reader may take (valid UTF-8 or else Mac Roman):
    // reads them once and goes back to the start of the file. False when a read or the seek
    // back fails.
    bool JudgeEncoding();
    void Stop(std::string why);

    TextLimits limits_;
    int fd_ = -1;
    bool macRoman_ = false;
    bool atEnd_ = false;
    int readError_ = 0;
    bool stopped_ = false;
    std::int64_t linesRead_ = 0;
    std::string error_;
    std::string buffer_;
    std::size_t position_ = 0;
};

}  // namespace rt
