#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace rt {

// A text file read line by line. Lines may end in LF, CRLF or CR; a last line without a line
// end is read too. Text that is valid UTF-8 is taken as such (a byte order mark is dropped);
// any other text is read as Mac Roman, as old Mac text files are.
//
// The file is read a piece at a time, never held whole: a file of gigabytes chosen by mistake
// costs time, not the memory of the machine.
class TextInputStream {
  public:
    // nullptr when the file is not a plain file (see PlainFile.h) or cannot be read.
    static std::unique_ptr<TextInputStream> Open(const std::filesystem::path& path);
    ~TextInputStream();
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;

    std::string ReadLine();  // without its line end; "" at the end
    bool Eof() const { return position_ >= buffer_.size() && atEnd_; }
    void Close();

  private:
    TextInputStream() = default;
    // Reads the next piece of the file into the buffer, whose bytes must all have been taken;
    // false at the end of the file.
    bool Fill();

    int fd_ = -1;
    bool macRoman_ = false;
    bool atEnd_ = false;
    std::string buffer_;
    std::size_t position_ = 0;
};

}  // namespace rt
