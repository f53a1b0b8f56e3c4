#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/BinaryStream.h"
#include "runtime/FolderItem.h"

namespace rt {
class ResourceFork;
}

namespace zerl {

class ZerlMainWindow;

// The save dialog of an operation; nothing when the user cancelled. An empty button caption
// keeps the dialog's own.
std::optional<rt::FolderItem> AskSaveFile(std::string_view title, std::string_view promptText,
                                          std::string_view suggestedFileName,
                                          std::string_view actionButtonCaption = {});

// The folder dialog of an operation (the folder it writes into or reads from), with the button
// "Select" and no initial folder; nothing when the user cancelled.
std::optional<rt::FolderItem> AskFolder(std::string_view title, std::string_view promptText);

// The one file an operation reads, open for reading.
struct OperationInput {
    rt::FolderItem file;
    std::unique_ptr<rt::BinaryStream> stream;
};

// What a handler reads of the file chosen in its open dialog.
enum class InputKind {
    kFile,          // its bytes
    kResourceFork,  // its resource fork (see rt::WhyForkCannotBeRead)
};
// What a handler does with a folder chosen as its file.
enum class ChosenFolder {
    kLeftToHandler,  // goes the handler's own way, as a file it cannot use
    kRefused,        // is refused as a pipe is
};

// Right after an open dialog: tells the user in a message box, naming the file and why, when
// the chosen input cannot be read: it is not a plain file (a pipe, a device: reading one could
// wait forever) or we may not read it. True when it refused; the handler then ends as without
// a file. A missing file is left to the handler, which has its own way with it.
bool RefuseUnreadableInput(const rt::FolderItem& chosen, InputKind kind = InputKind::kFile,
                           ChosenFolder folder = ChosenFolder::kLeftToHandler);

// Asks for the input with the open dialog and opens it in the given byte order. Nothing when
// the user cancelled, or the file is missing or empty: the operation then ends as without a
// file. One that cannot be read (see RefuseUnreadableInput; a folder too) is named in a
// message box first; one whose examination or open the system fails after that check (EIO,
// EMFILE) is named with the reason through ReportFailure.
std::optional<OperationInput> OpenOperationInput(ZerlMainWindow& window, bool littleEndian);

// Ends a handler as it ends without a file when the chosen file is a folder or one the user may
// not read; one that the system fails to examine is told in a message box, naming it and why.
// True when the handler is to stop.
bool IsNoReadableFile(const rt::FolderItem& file);

// Tells in a message box why the system could not answer; true when it could not, and the
// handler is to stop.
bool ToldFailure(const rt::Answer& answer);

// A message followed by the reason for it: the message's own text, ended by a full stop, then
// the reason; the text alone when there is no reason.
std::string WithReason(const std::string& text, const std::string& reason);

// What we tell the user when a file cannot be created: the operation's text, then why
// ("cannot create output file. '/x/out' is a folder.").
std::string CannotCreateText(const std::string& text, const std::string& whyNot);

// The warning about a file whose count is not the game's ("... not equal to 323: 1401").
std::string CountNotTheGamesText(std::int64_t count);

// The refusal of a file of more entries than limit.
std::string TooManyEntriesText(std::int32_t limit);

// A progress bar's value for entry i of n on a scale of 100: i / n * 100, truncated.
std::int32_t SetProgressPercent(std::int32_t i, std::int32_t n);

// Whether output names the very file input is (by a link or another spelling of the path
// too); writing it would destroy the data being read. A failure when the system cannot say.
rt::Answer IsSameFile(const rt::FolderItem& input, const rt::FolderItem& output);

// What we tell the user when the chosen output is the input file.
std::string OutputReplacesInputText(const rt::FolderItem& output);

// A file an operation reads or writes. A new resource fork (fork set) is written to the name
// and to its AppleDouble sidecar `._NAME` beside it, a link of either name replaced; a fork
// that is read is given by the files that hold it (ForkReads).
struct OperationFile {
    rt::FolderItem file;
    bool fork = false;
};

// The files read for an open fork: its file as named and the file that stores the fork (the
// sidecar or container actually read, a link's target's).
std::vector<OperationFile> ForkReads(const rt::ResourceFork& fork);

// The first file the operation would write (a sidecar too) that is one it reads, by any
// spelling or link, device and inode where it exists; no file when there is none. When the
// system fails to examine one of them, nothing is known, and failure says why.
struct WrittenInput {
    std::optional<rt::FolderItem> file;
    std::string failure;
};
WrittenInput FindWrittenInput(const std::vector<OperationFile>& reads,
                              const std::vector<OperationFile>& writes);

// Refuses the operation before anything is written when it would write over a file it reads:
// tells the user with OutputReplacesInputText (see ReportFailure), or why that cannot be known.
// True when it refused.
bool RefuseWritingInput(ZerlMainWindow& window, const std::vector<OperationFile>& reads,
                        const std::vector<OperationFile>& writes);

// Tells the user why an operation stopped: a message box, then the same line in the protocol.
// The handler learns of it too and shows the text in place of its closing line (see
// ZerlMainWindow::RunWithClosingLine). For failures only: a warning after which the operation
// goes on is a message box or a protocol line of its own.
void ReportFailure(ZerlMainWindow& window, const std::string& text);

// What we tell the user when writing output failed: the stream's own words, which name the
// file (the input, when it gave fewer bytes than it held at first), and that nothing took the
// output's name.
std::string WriteFailureText(const rt::BinaryStream& out, const rt::FolderItem& output);

}  // namespace zerl
