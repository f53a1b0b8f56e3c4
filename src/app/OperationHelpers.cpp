/*
 * Helpers shared by the main window's operations: dialogs that ask for files and folders, checks
 * that refuse input that cannot be read or output that would overwrite input, the texts shown to
 * the user, and failure reporting. OpenOperationInput runs RefuseUnreadableInput, then Exists,
 * then the open. Before writing, RefuseWritingInput compares the disk files of reads and writes
 * pairwise with IsSameFile. ReportFailure shows a message box, adds a protocol line and records
 * the failure in the window. RunWithClosingLine clears that record around an operation and shows
 * the recorded failure in place of the closing line.
 */
#include "app/OperationHelpers.h"

#include <filesystem>
#include <utility>

#include "app/ZerlMainWindow.h"
#include "macpc/FileTypeNames.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/ForkContainers.h"
#include "runtime/ForkInput.h"
#include "runtime/PlainFile.h"
#include "runtime/ResourceFork.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {

std::optional<rt::FolderItem> AskSaveFile(std::string_view title, std::string_view promptText,
                                          std::string_view suggestedFileName,
                                          std::string_view actionButtonCaption) {
    rt::SaveAsDialog dialog;
    dialog.Title = std::string(title);
    dialog.PromptText = std::string(promptText);
    dialog.SuggestedFileName = std::string(suggestedFileName);
    dialog.ActionButtonCaption = std::string(actionButtonCaption);
    return dialog.ShowModal();
}

std::optional<rt::FolderItem> AskFolder(std::string_view title, std::string_view promptText) {
    rt::SelectFolderDialog dialog;
    dialog.Title = std::string(title);
    dialog.PromptText = std::string(promptText);
    dialog.ActionButtonCaption = "Select";
    dialog.InitialDirectory = std::nullopt;
    return dialog.ShowModal();
}

// Returns false when nothing is wrong, when the file is missing, and when it is a folder and the
// folder is left to the handler. Any other problem is shown with its own text and returns true.
bool RefuseUnreadableInput(const rt::FolderItem& chosen, InputKind kind, ChosenFolder folder) {
    const auto why = kind == InputKind::kResourceFork ? rt::WhyForkCannotBeRead(chosen.Path())
                                                      : rt::WhyInputCannotBeRead(chosen.Path());
    if (!why || why->problem == rt::InputProblem::kMissing) return false;
    if (why->problem == rt::InputProblem::kFolder && folder == ChosenFolder::kLeftToHandler) {
        return false;
    }
    rt::MsgBox(why->text);
    return true;
}

std::optional<OperationInput> OpenOperationInput(ZerlMainWindow& window, bool littleEndian) {
    const auto file = rt::GetOpenFolderItem(kFileTypeSpecialAny);
    // Passes kRefused, so a folder is stopped here with a message instead of reaching the open.
    if (!file || RefuseUnreadableInput(*file, InputKind::kFile, ChosenFolder::kRefused)) {
        return std::nullopt;
    }
    const rt::Answer there = file->Exists();
    // A failed examination is reported with its reason. Any answer other than Yes then ends
    // without input.
    if (there.Failed()) ReportFailure(window, there.Reason());
    if (!there.IsYes()) return std::nullopt;
    std::string whyNot;
    auto stream = file->OpenAsBinaryFile(&whyNot);
    if (!stream) {
        // It could be read a moment ago: the system failed the open (a bad disk, no descriptors
        // left), which the user must hear of.
        ReportFailure(window, whyNot);
        return std::nullopt;
    }
    // The byte order is set before the stream is handed out, so every read by the operation uses
    // it.
    stream->SetLittleEndian(littleEndian);
    // An empty file ends the operation silently, the same as cancelling.
    if (stream->Eof()) return std::nullopt;
    return OperationInput{*file, std::move(stream)};
}

bool IsNoReadableFile(const rt::FolderItem& file) {
    const rt::Answer folder = file.Directory();
    // The folder question comes first; a failed answer is shown by ToldFailure and also stops the
    // handler.
    if (ToldFailure(folder) || folder.IsYes()) return true;
    const rt::Answer readable = file.IsReadable();
    return ToldFailure(readable) || readable.IsNo();
}

bool ToldFailure(const rt::Answer& answer) {
    if (answer.Failed()) rt::MsgBox(answer.Reason());
    return answer.Failed();
}

std::string WithReason(const std::string& text, const std::string& reason) {
    if (reason.empty()) return text;
    // For example, "cannot create output file" with the reason "'/x/out' is a folder." gives
    // "cannot create output file. '/x/out' is a folder.". A text that already ends in '.' gets
    // only a space.
    return text + (text.ends_with('.') ? " " : ". ") + reason;
}

std::string CannotCreateText(const std::string& text, const std::string& whyNot) {
    return WithReason(text, whyNot);
}

std::string CountNotTheGamesText(std::int64_t count) {
    return "Number of Entries in file CC Sounds not equal to " + rt::Str(kCC2EntryCount) + ": " +
           rt::Str(count);
}

std::string TooManyEntriesText(std::int32_t limit) {
    return "Cannot process more than " + rt::Str(limit) + " entries. Process stopped.";
}

std::int32_t SetProgressPercent(std::int32_t i, std::int32_t n) {
    // A count of zero or less gives 0 instead of dividing by zero. For example, i=1 and n=3 gives
    // 33.33, truncated to 33.
    if (n <= 0) return 0;
    return static_cast<std::int32_t>(static_cast<double>(i) / static_cast<double>(n) * 100.0);
}

rt::Answer IsSameFile(const rt::FolderItem& input, const rt::FolderItem& output) {
    // Same device and inode: catches links and relative spellings alike.
    const rt::FileStatus in = rt::Examine(input.Path());
    const rt::FileStatus out = rt::Examine(output.Path());
    // The input is checked first; either failure returns at once, naming the file that could not
    // be examined.
    for (const auto& [status, file] : {std::pair{&in, &input}, {&out, &output}}) {
        if (status->Failed()) {
            return rt::Answer::Failed(rt::CannotExamineText(file->Path(), status->error));
        }
    }
    // Device and inode decide only when both files exist; otherwise the check falls through to the
    // path comparison.
    if (in.IsThere() && out.IsThere() && in.identity == out.identity) return rt::Answer::Yes();
    // Names of files not there yet: the same name by another spelling.
    std::filesystem::path canonical[2];
    for (int i = 0; i < 2; ++i) {
        const rt::FolderItem& file = i == 0 ? input : output;
        std::error_code error;
        // weakly_canonical resolves the part of the path that exists and normalizes the rest, so
        // "dir/../out" and "out" in the same folder compare equal.
        canonical[i] = std::filesystem::weakly_canonical(file.Path(), error);
        if (error) return rt::Answer::Failed(rt::CannotExamineText(file.Path(), error.value()));
    }
    return canonical[0] == canonical[1] ? rt::Answer::Yes() : rt::Answer::No();
}

std::string OutputReplacesInputText(const rt::FolderItem& output) {
    return "The output must not replace the input: '" + output.AbsolutePath() +
           "' is the file being converted. Choose another name; nothing was written.";
}

namespace {

// The files on the disk that stand for these: each file, and a new fork's sidecar beside it.
std::vector<rt::FolderItem> DiskFiles(const std::vector<OperationFile>& files) {
    std::vector<rt::FolderItem> disk;
    for (const OperationFile& f : files) {
        disk.push_back(f.file);
        // A written fork also occupies its AppleDouble sidecar, so the sidecar must be checked
        // against the reads as well.
        if (f.fork) disk.emplace_back(rt::AppleDoublePath(f.file.Path()));
    }
    return disk;
}

}  // namespace

std::vector<OperationFile> ForkReads(const rt::ResourceFork& fork) {
    // Neither entry is marked fork, so DiskFiles adds no sidecar for them: they are the files
    // actually read.
    return {{rt::FolderItem(fork.File())}, {rt::FolderItem(fork.Storage())}};
}

WrittenInput FindWrittenInput(const std::vector<OperationFile>& reads,
                              const std::vector<OperationFile>& writes) {
    const std::vector<rt::FolderItem> read = DiskFiles(reads);
    // Writes form the outer loop, so the first match in writes order is reported. Any failure
    // stops the search at once. The loop makes reads times writes IsSameFile calls.
    for (const rt::FolderItem& written : DiskFiles(writes)) {
        for (const rt::FolderItem& input : read) {
            const rt::Answer same = IsSameFile(input, written);
            if (same.Failed()) return {std::nullopt, same.Reason()};
            if (same.IsYes()) return {written, {}};
        }
    }
    return {};
}

bool RefuseWritingInput(ZerlMainWindow& window, const std::vector<OperationFile>& reads,
                        const std::vector<OperationFile>& writes) {
    const WrittenInput written = FindWrittenInput(reads, writes);
    // A failed examination takes precedence over a found file, and the text says that nothing was
    // written.
    if (!written.failure.empty()) {
        ReportFailure(window, written.failure + " Nothing was written.");
    } else if (written.file) {
        ReportFailure(window, OutputReplacesInputText(*written.file));
    }
    // Refuses in both cases, whether the collision was found or could not be ruled out.
    return written.file || !written.failure.empty();
}

void ReportFailure(ZerlMainWindow& window, const std::string& text) {
    rt::MsgBox(text);
    // Order: the message box first, then the protocol line, then the window's record of the
    // failure for RunWithClosingLine.
    window.MakeProtocol(text);
    window.NoteOperationFailure(text);
}

std::string WriteFailureText(const rt::BinaryStream& out, const rt::FolderItem& output) {
    // The input's name is in the error: say which file was not written.
    if (out.SourceFailed()) {
        return out.Error() + " '" + output.AbsolutePath() + "' was not written.";
    }
    const std::string error =
        out.Error().empty() ? "Cannot write to '" + output.AbsolutePath() + "'." : out.Error();
    return error + " The file was not written.";
}

void ZerlMainWindow::NoteOperationFailure(const std::string& text) {
    // Only the first failure of an operation is kept; later reports do not replace it.
    if (!operationFailure_) operationFailure_ = text;
}

void ZerlMainWindow::RunWithClosingLine(std::string_view textControl,
                                        const std::function<std::string()>& operation) {
    // Cleared beforehand so that a failure of an earlier operation is not shown for this one, and
    // cleared again at the end.
    operationFailure_.reset();
    const std::string closing = operation();
    auto* text = Find<rt::StaticText>(textControl);
    // On failure the closing line goes neither to the text control nor to the protocol.
    if (operationFailure_) {
        // The failure is in the protocol already.
        text->SetText(*operationFailure_);
    } else {
        text->SetText(closing);
        MakeProtocol(closing);
    }
    operationFailure_.reset();
}

}  // namespace zerl
