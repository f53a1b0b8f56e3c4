#include "runtime/ForkInput.h"

#include <string>

#include "runtime/ForkContainers.h"

namespace rt {

std::optional<UnreadableInput> WhyForkCannotBeRead(const std::filesystem::path& path) {
    auto input = WhyInputCannotBeRead(path);
    if (input && input->problem != InputProblem::kNotReadable) return input;
    // The sidecar lies beside the file that links lead to, as the fork's reader finds it.
    std::error_code error;
    std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error) file = path;
    const std::filesystem::path sidecar = AppleDoublePath(file);
    if (!std::filesystem::is_regular_file(sidecar, error)) return input;
    auto fork = WhyInputCannotBeRead(sidecar);
    if (fork) {
        fork->text = "Cannot open '" + sidecar.string() + "', the resource fork of '" +
                     path.string() + "': " + fork->reason + ".";
    }
    return fork;
}

}  // namespace rt
