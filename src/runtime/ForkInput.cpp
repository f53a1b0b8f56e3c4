#include "runtime/ForkInput.h"

#include <string>

#include "runtime/ForkContainers.h"

namespace rt {

std::optional<UnreadableInput> WhyForkCannotBeRead(const std::filesystem::path& path) {
    const auto failed = [](const std::filesystem::path& file, int errorNumber) {
        const std::string reason = DescribeError(errorNumber);
        return UnreadableInput{InputProblem::kNotReadable, file, reason,
                               CannotExamineText(file, errorNumber)};
    };
    // The sidecar lies beside the file that links lead to, as the fork's reader finds it; a
    // link the system cannot follow leaves the sidecar unknown.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error) return failed(path, error.value());
    const std::filesystem::path sidecar = AppleDoublePath(file);
    const FileStatus sidecarStatus = Examine(sidecar);
    const FileStatus fileStatus = Examine(path);
    // A sidecar that cannot be examined may hold the fork: it is never passed over for the file.
    if (sidecarStatus.Failed()) {
        UnreadableInput fork = failed(sidecar, sidecarStatus.error);
        fork.text = "Cannot read '" + sidecar.string() + "', the resource fork of '" +
                    path.string() + "': " + fork.reason + ".";
        return fork;
    }
    if (fileStatus.Failed()) return failed(path, fileStatus.error);
    // Beside a sidecar the file itself is never read: that it is a plain file is all it must
    // be, and it is not opened.
    if (sidecarStatus.kind != FileKind::kPlainFile || fileStatus.kind != FileKind::kPlainFile) {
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
