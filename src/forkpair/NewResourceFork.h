#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Bytes.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"

namespace zerl {

// A resource fork that takes a file's name only once it is written whole. Creating a fork
// empties the file at once, so an earlier file of that name (its data file and its AppleDouble
// sidecar) is first moved aside, and put back when the new fork cannot be created or written:
// a failed or refused write never costs the user the file that was there before.
class NewResourceFork {
  public:
    // The new, empty fork of file with the Mac type and creator of the file type; nullptr when
    // it cannot be created (the earlier file is back in place then).
    static std::unique_ptr<NewResourceFork> Create(const rt::FolderItem& file,
                                                   std::string_view fileTypeName);
    ~NewResourceFork();
    NewResourceFork(const NewResourceFork&) = delete;
    NewResourceFork& operator=(const NewResourceFork&) = delete;

    // Adds a resource; false when the fork refused it (Error() says why) or refused one before.
    bool Add(const rt::Bytes& data, std::string_view type, std::int32_t id, std::string_view name);
    std::int32_t Added() const { return added_; }

    // Closes the fork. True when it is on the disk whole; otherwise the earlier file is back
    // (or no file is left) and Error() names the file and the reason.
    bool Commit();
    // Closes the fork and puts the earlier file back (or leaves no file).
    void Discard();
    const std::string& Error() const { return error_; }

  private:
    struct Piece {
        std::filesystem::path path;
        std::filesystem::path earlier;  // where the earlier file waits; empty when there was none
    };
    NewResourceFork() = default;
    void PutEarlierBack();

    std::shared_ptr<rt::ResourceFork> fork_;
    Piece data_;
    Piece sidecar_;
    std::int32_t added_ = 0;
    bool wroteNew_ = false;  // the fork code was asked to create the file
    bool failed_ = false;
    bool done_ = false;
    std::string error_;
};

}  // namespace zerl
