// Feeds arbitrary bytes to the resource fork reader: every container layout's locator, the fork
// parser, and the Mac Roman conversion of names. Whatever is read must write back and read again
// the same, in its own layout, also when written into the file as kept without its fork.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/ForkContainers.h"
#include "runtime/MacRoman.h"
#include "runtime/ResourceForkFormat.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckRewrite(std::span<const std::uint8_t> file, const rt::FoundFork& found) {
    const auto fork = rt::SerializeResourceFork(found.content);
    if (!fork) return;  // beyond the format's limits: refused, never written
    const auto again = rt::ParseResourceFork(*fork, rt::ForkExtent::kWhole);
    Check(again && *again == found.content);

    const auto rewritten = rt::ReplaceResourceFork(file, found.location, *fork);
    if (!rewritten) return;
    const auto& bytes = rewritten->bytes;
    Check(rewritten->fork.layout == found.location.layout);
    Check(rewritten->fork.offset + rewritten->fork.length <= bytes.size());
    bool seen = false;
    for (const auto& where : rt::LocateResourceForks(bytes, bytes.size())) {
        if (where.layout != found.location.layout || where.offset != rewritten->fork.offset)
            continue;
        const auto part = std::span(bytes).subspan(where.offset, where.length);
        const auto back = rt::ParseResourceFork(part, rt::ForkExtent::kPart);
        Check(back && *back == found.content);
        seen = true;
    }
    Check(seen);

    // How ResourceFork writes: into the file kept without its fork, twice in a row.
    const auto kept = rt::WithoutFork(file, found.location);
    Check(kept.has_value());
    const auto frame = rt::FrameResourceFork(kept->bytes, kept->fork, fork->size());
    Check(frame.has_value());
    rt::Bytes framed = frame->before;
    rt::AppendBytes(framed, *fork);
    rt::AppendBytes(framed, frame->after);
    Check(framed == bytes);
    // How ResourceFork writes a big container: from its first bytes, the other parts copied from
    // the file by range.
    const auto head = file.first(std::min(file.size(), rt::kForkProbeSize));
    const auto fromHead = rt::FrameContainer(head, file.size(), found.location, fork->size());
    Check(fromHead.has_value());
    Check(fromHead->kept.End() <= file.size() && fromHead->keptAfter.End() <= file.size());
    rt::Bytes pieced = fromHead->head;
    rt::AppendBytes(pieced, file.subspan(fromHead->kept.offset, fromHead->kept.length));
    rt::AppendBytes(pieced, *fork);
    rt::AppendBytes(pieced, fromHead->padding);
    rt::AppendBytes(pieced, file.subspan(fromHead->keptAfter.offset, fromHead->keptAfter.length));
    Check(pieced == bytes);
    // The file as written gives the same when kept again (a MacBinary header's CRC is judged
    // anew in a written file, so that one may differ).
    if (found.location.layout == rt::ForkLayout::kMacBinary) return;
    const auto keptAgain = rt::WithoutFork(bytes, rewritten->fork);
    Check(keptAgain && keptAgain->bytes == kept->bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    for (const auto& where :
         rt::LocateResourceForks(file.first(std::min(size, rt::kForkProbeSize)), size)) {
        Check(where.offset + where.length <= size);
        rt::ParseResourceFork(file.subspan(where.offset, where.length), rt::ForkExtent::kPart);
    }
    rt::ParseResourceFork(file, rt::ForkExtent::kWhole);
    if (const auto found = rt::ReadResourceForkFile(file)) {
        for (const auto& group : found->content.groups) {
            for (const auto& resource : group.resources) {
                if (!resource.name) continue;
                const std::string utf8 = rt::MacRomanToUtf8(*resource.name);
                Check(rt::Utf8ToMacRoman(utf8) == *resource.name);
            }
        }
        // Found from the first bytes and the fork's own, as ResourceFork reads a file.
        const auto fromHead =
            rt::FindResourceFork(file.first(std::min(size, rt::kForkProbeSize)), size,
                                 [file](const rt::ForkLocation& where) {
                                     return file.subspan(where.offset, where.length);
                                 });
        Check(fromHead && fromHead->content == found->content &&
              fromHead->location.offset == found->location.offset);
        CheckRewrite(file, *found);
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(rt::Utf8ToMacRoman(rt::MacRomanToUtf8(text)) == text);
    rt::Utf8ToMacRoman(text);
    return 0;
}
