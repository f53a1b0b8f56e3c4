#pragma once

#include <filesystem>
#include <optional>

#include "runtime/PlainFile.h"

namespace rt {

// Why the file at path cannot be read for its resource fork; nothing when it can. The fork is
// read from the sidecar "._NAME" when that is a plain file (the file itself may then be empty
// or unreadable), otherwise from the file itself. The file chosen must be there and be no
// pipe or device in any case.
std::optional<UnreadableInput> WhyForkCannotBeRead(const std::filesystem::path& path);

}  // namespace rt
