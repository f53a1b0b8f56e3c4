#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace rt {

// A text file read line by line. Lines may end in LF, CRLF or CR; a last line without a line
// end is read too. Text that is valid UTF-8 is taken as such (a byte order mark is dropped);
// any other text is read as Mac Roman, as old Mac text files are.
class TextInputStream {
  public:
    // The whole file, read at once; nullptr when it is not a plain file (see PlainFile.h) or
    // cannot be read.
    static std::unique_ptr<TextInputStream> Open(const std::filesystem::path& path);

    std::string ReadLine();  // without its line end; "" at the end
    bool Eof() const { return position_ >= text_.size(); }
    void Close() { text_.clear(), position_ = 0; }

  private:
    std::string text_;
    std::size_t position_ = 0;
};

}  // namespace rt
