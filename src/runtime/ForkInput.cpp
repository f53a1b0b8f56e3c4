#include "runtime/ForkInput.h"

#include <string>

#include "runtime/ForkContainers.h"

namespace rt {

std::optional<UnreadableInput> WhyForkCannotBeRead(const std::filesystem::path& path) {
    // The sidecar lies beside the file that links lead to, as the fork's reader finds it.
    std::error_code error;
    std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error) file = path;
    const std::filesystem::path sidecar = AppleDoublePath(file);
    // Beside a sidecar the file itself is never read: that it is a plain file is all it must
    // be, and it is not opened.
    if (!std::filesystem::is_regular_file(sidecar, error) ||
        !std::filesystem::is_regular_file(path, error)) {
        return WhyInputCannotBeRead(path);
    }
    auto fork = WhyInputCannotBeRead(sidecar);
    if (fork) {
        fork->text = "Cannot open '" + sidecar.string() + "', the resource fork of '" +
                     path.string() + "': " + fork->reason + ".";
    }
    return fork;
}

}  // namespace rt
