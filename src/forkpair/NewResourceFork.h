#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Bytes.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"

namespace zerl {

// A resource fork that takes a file's name only once it is written whole, and not at all when
// it refused a resource: a failed or refused write never costs the user the file that was there
// before (its data file and its AppleDouble sidecar stay as they were; the fork code writes
// nothing under their names before the whole fork is written).
class NewResourceFork {
  public:
    // The new, empty fork of file with the Mac type and creator of the file type; nullptr when
    // it cannot be created, and then whyNot (if given) receives the reason as a sentence that
    // names the path.
    static std::unique_ptr<NewResourceFork> Create(const rt::FolderItem& file,
                                                   std::string_view fileTypeName,
                                                   std::string* whyNot = nullptr);
    ~NewResourceFork();
    NewResourceFork(const NewResourceFork&) = delete;
    NewResourceFork& operator=(const NewResourceFork&) = delete;

    // Adds a resource; false when the fork refused it (Error() says why) or refused one before.
    bool Add(rt::Bytes data, std::string_view type, std::int32_t id, std::string_view name);
    // Whether Add would take a resource of that size now; when not, the fork refuses it as Add
    // does. A resource whose size is known is so refused before its bytes are read.
    bool CanAdd(std::int64_t size, std::string_view type, std::int32_t id, std::string_view name);
    std::int32_t Added() const { return added_; }

    // Closes the fork. True when it is on the disk whole; otherwise the earlier file is as it was
    // (or there is none) and Error() names the file and the reason.
    bool Commit();
    // Closes the fork without writing it.
    void Discard();
    const std::string& Error() const { return error_; }

  private:
    NewResourceFork() = default;
    // Takes the fork's refusal over; false.
    bool Refused();

    std::shared_ptr<rt::ResourceFork> fork_;
    std::int32_t added_ = 0;
    bool failed_ = false;
    bool done_ = false;
    std::string error_;
};

// Whether the fork is there and not closed (a closed fork answers like one without resources).
inline bool IsOpenFork(const std::shared_ptr<rt::ResourceFork>& fork) {
    return fork && !fork->IsClosed();
}

// There is one fork object per stored fork: a new fork whose sidecar is that of a fork open
// elsewhere is that open fork, emptied, and closing it when written closes it for every holder. For
// each of the given forks that is open now, this opens its file's fork again once it has been
// closed so, when this object goes, so that its holder sees the file as it is then. A fork that
// cannot be opened again leaves its holder without one and with the reason, and tell hears of it
// (a sentence naming the file and why).
struct HeldFork {
    std::shared_ptr<rt::ResourceFork>* fork;
    std::string* whyNot;  // why the holder has no fork
};
class ReopenWhenClosed {
  public:
    ReopenWhenClosed(std::initializer_list<HeldFork> forks,
                     std::function<void(const std::string&)> tell);
    ~ReopenWhenClosed();
    ReopenWhenClosed(const ReopenWhenClosed&) = delete;
    ReopenWhenClosed& operator=(const ReopenWhenClosed&) = delete;

  private:
    std::vector<HeldFork> open_;
    std::function<void(const std::string&)> tell_;
};

}  // namespace zerl
