#pragma once

// Runs the program's operations in process, as a scripted run does and through its commands
// (runtime/gui/Script.h), on files made from a fuzz input: the Qt application and the file types
// once per process, a new application object and main window per run, every dialog answered
// from the script's queue (a cancel when none is left), every message box counted, and a fresh
// folder per run that goes with it.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "macpc/SoundSetConstants.h"

namespace opsfuzz {

using Bytes = std::vector<std::uint8_t>;

// Message boxes or dialogs beyond this many in one run are a fault of their own: the user would
// face an endless row of them. Translate tells of each entry of its table that is out of bounds
// and of each entry that finds the file at its end, one box each, so a run of two such passes
// over the most entries a file may have, and the plays after it, stay below the limit.
// ZERL_FUZZ_MESSAGE_BOX_LIMIT sets another limit for message boxes.
inline constexpr int kMaxMessageBoxes = 2 * zerl::kMaxSoundEntries + 50;
inline constexpr int kMaxDialogs = 50;

// Separates the files of an input that stands for several files (a fork pair, WAVE files).
inline constexpr std::string_view kFileSeparator = "\n--ZERL-NEXT-FILE--\n";

// Starts the runtime offscreen with the dummy audio driver; once per process.
void StartProgram();

// The parts of an input between separators, at most `most` (the last one keeps any further
// separators).
std::vector<Bytes> SplitFiles(std::span<const std::uint8_t> input, std::size_t most);
Bytes JoinFiles(const std::vector<Bytes>& files);

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// One run: a new application object and the main window as it opened while it lives; when it
// ends the pair's forks are closed, as closing the window does, and the folder removed. The
// main window serves the next run too.
class OperationRun {
  public:
    OperationRun();
    ~OperationRun();
    OperationRun(const OperationRun&) = delete;
    OperationRun& operator=(const OperationRun&) = delete;

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::filesystem::path File(std::string_view name) const { return Folder() / name; }

    // The answer to the next dialog of that kind, queued as a script's "open", "save" and
    // "folder" lines queue theirs.
    void Open(const std::filesystem::path& path);
    void Save(const std::filesystem::path& path);
    void ChooseFolder(const std::filesystem::path& path);

    // As a user does, through the script commands "click", "type", "choose", "tab" and "menu":
    // a push button of a window ("ImportWindow.PushButton1"; the main window without a dot), an
    // edit field's text, a pop-up row, a tab, a menu item by its name.
    void Click(std::string_view control);
    void Type(std::string_view control, std::string_view text);
    void Choose(std::string_view control, int row);
    void Tab(int tab);  // of the main window's tab panel
    void Menu(std::string_view itemName);

  private:
    TempDir folder_;
};

// The operations that read a file: each writes the input where it belongs and drives the
// controls that read it. What they write lands in the run's folder: "Sounds.cc2" (Convert MAC to
// PC), "CC Sounds" (Convert PC to MAC), the folder "out" (both exports), the pair
// "SndResForkFile01" and "SndResForkFile02" with their sidecars (Translate).
struct Operation {
    const char* name;
    void (*run)(OperationRun& run, std::span<const std::uint8_t> input);
    void (*prepare)() = nullptr;  // what its runs share, made before the first
};
std::span<const Operation> Operations();
const Operation* FindOperation(std::string_view name);

}  // namespace opsfuzz
