// Feeds arbitrary bytes to the resource fork reader: every container layout's locator, the fork
// parser, and the Mac Roman conversion of names. Whatever the reader finds is then written back
// as the program writes it: the file opened as a ResourceFork (its sidecar missing, so the file
// itself is the container), a resource added, the fork closed. The file written must hold the
// fork read plus that resource in the same layout, keep the container's other parts, and give
// the same again when written once more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FuzzFile.h"
#include "runtime/ForkContainers.h"
#include "runtime/MacRoman.h"
#include "runtime/ResourceFork.h"
#include "runtime/ResourceForkFormat.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool WriteForkFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

rt::Bytes ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return rt::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first bytes of a file that the program reads to find its fork.
std::span<const std::uint8_t> Head(std::span<const std::uint8_t> file) {
    const auto probe = file.first(std::min(file.size(), rt::kForkProbeSize));
    return file.first(rt::ForkHeadLength(probe, file.size()));
}

// The fork of a whole file in memory, as the program finds it from the head and the fork's bytes.
rt::ReadResult<rt::FoundFork> Find(std::span<const std::uint8_t> file) {
    return rt::FindResourceFork(Head(file), file.size(), [file](const rt::ForkLocation& where) {
        return file.subspan(where.offset, where.length);
    });
}

// Opens the file's fork, adds the resource, closes it; the file as written, or nothing when the
// program did not write it (a fork beyond the format's limits, a container that cannot hold it).
std::optional<rt::Bytes> WriteBackWithAResource(const std::string& path, const rt::Bytes& added) {
    auto fork = rt::ResourceFork::Open(path).Fork();
    Check(fork != nullptr);
    if (!fork->AddResource(added, "zzzz", 1, "added")) {
        fork->CloseWithoutSaving();
        return std::nullopt;
    }
    if (!fork->Close()) return std::nullopt;
    return ReadBack(path);
}

void CheckWriteBack(std::span<const std::uint8_t> file, const rt::FoundFork& found) {
    // The file the fork is written through (a write back puts a new file in place beside it).
    const FuzzWrittenFile forkFile("fork-reader-fuzz");
    if (!WriteForkFile(forkFile.Path(), file)) return;
    const rt::Bytes added = {1, 2, 3};
    const auto written = WriteBackWithAResource(forkFile.Path(), added);
    if (!written) return;
    const auto back = Find(*written);
    Check(static_cast<bool>(back));
    Check(back->location.layout == found.location.layout);
    // The added resource replaces one of its type and ID and goes last in its type.
    rt::ResourceForkContent expected = found.content;
    const rt::ResourceType type{'z', 'z', 'z', 'z'};
    const auto ofType = [&type](const rt::ResourceTypeGroup& g) { return g.type == type; };
    auto group = std::find_if(expected.groups.begin(), expected.groups.end(), ofType);
    if (group != expected.groups.end()) {
        std::erase_if(group->resources, [](const auto& r) { return r.id == 1; });
        if (group->resources.empty()) expected.groups.erase(group);
    }
    group = std::find_if(expected.groups.begin(), expected.groups.end(), ofType);
    if (group == expected.groups.end()) {
        group = expected.groups.insert(expected.groups.end(), {type, {}});
    }
    group->resources.push_back({1, std::string("added"), 0, added});
    Check(back->content == expected);

    // The container's other parts: what lay between its header and its fork is where it was.
    const auto frame = rt::FrameContainer(Head(file), file.size(), found.location, 0);
    Check(frame.has_value());
    Check(frame->kept.End() <= written->size());
    Check(std::equal(file.begin() + static_cast<std::ptrdiff_t>(frame->kept.offset),
                     file.begin() + static_cast<std::ptrdiff_t>(frame->kept.End()),
                     written->begin() + static_cast<std::ptrdiff_t>(frame->kept.offset)));

    // Written once more with the same resource, the file stays as it is (a MacBinary header's
    // CRC is judged anew in a written file, so that one may differ).
    if (found.location.layout == rt::ForkLayout::kMacBinary) return;
    const auto again = WriteBackWithAResource(forkFile.Path(), added);
    Check(again && *again == *written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    if (const auto located = rt::LocateResourceForks(Head(file), size)) {
        for (const auto& where : *located) Check(where.offset + where.length <= size);
    }
    (void)rt::ParseResourceFork(file, rt::ForkExtent::kWhole);
    const auto found = Find(file);
    // Seen whole, the file gives the same as seen through its head.
    const auto whole = rt::FindResourceFork(file, size, [file](const rt::ForkLocation& where) {
        return file.subspan(where.offset, where.length);
    });
    Check(static_cast<bool>(whole) == static_cast<bool>(found));
    if (found) {
        Check(whole->content == found->content && whole->location.offset == found->location.offset);
        for (const auto& group : found->content.groups) {
            for (const auto& resource : group.resources) {
                if (!resource.name) continue;
                const std::string utf8 = rt::MacRomanToUtf8(*resource.name);
                Check(rt::Utf8ToMacRoman(utf8) == *resource.name);
            }
        }
        CheckWriteBack(file, *found);
    } else {
        Check(found.Reason() == whole.Reason());
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(rt::Utf8ToMacRoman(rt::MacRomanToUtf8(text)) == text);
    (void)rt::Utf8ToMacRoman(text);
    return 0;
}
