#pragma once

// The operations that read or write files, each as a scripted run in a folder of its own, for
// the sweeps that fail the system's calls on their files one at a time: what a case prepares,
// the script, which files and folders it reads and writes, and what only a run that did its work
// shows.

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"

namespace sweep {

using soundset::Bytes;
using Snapshot = std::map<std::string, Bytes>;

// What a failed run may leave of the files an operation wrote before the failure.
enum class Leaves {
    kNothing,              // the folder byte for byte as it was before the run
    kEntriesWrittenFirst,  // the exports: also files as the run without a failure makes them
    // An import followed by a play: the folder as before, or all of it as the run without a
    // failure left it, when the play after a finished import failed.
    kNothingOrAllOfTheImport,
    // "Translate": the folder as before; only where the second file of the pair cannot be
    // written once the first is, the first and its sidecar as the run without a failure made
    // them, when the run says so (kFirstOfThePairTold). A failed read never leaves them.
    kNothingOrTheFirstOfThePair,
};

// What "Translate" says when it wrote the first file of the pair and not the second.
inline const std::string kFirstOfThePairTold = "'snd '-resources were written to '";

struct SweepCase {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> prepare;  // inputs, earlier outputs
    std::string script;                                                // "{dir}" is the folder
    // The files whose opens and reads fail (the file that holds what the operation reads).
    std::vector<std::string> inputs = {};
    // A text that only a run that did its work shows (transcript, protocol, status texts, an
    // entry list's Snd-Name cells); the run without a failure must show it, no failed run may.
    std::string success;
    Leaves leaves = Leaves::kNothing;
    // A text that shows work done on another file than the chosen one (the sound of a file's own
    // fork in place of the one in its sidecar); no run may show it.
    std::string foreignWork = {};
    // The files and folders whose examining calls (stat, access, readlink) fail: each input as
    // chosen and the sidecar that holds its fork, the folders the operation reads or writes
    // ("." is the folder of the case) and its output files.
    std::vector<std::string> examined = {};
};

inline void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case: the operations that read a file, and those that only examine one.
std::vector<SweepCase> Cases();

// Every file below folder, hidden ones too, by its path from there.
Snapshot SnapshotOf(const std::filesystem::path& folder);

// A case's inputs and earlier outputs, prepared in a folder of their own, and what the folder
// held then. A preparation that failed is a fatal failure of the test.
struct Fixture {
    explicit Fixture(const SweepCase& c);
    TempDir dir;
    Snapshot before;
};

// The names of the files that differ between two snapshots: changed, added ("(new)") or taken
// away ("(gone)").
std::vector<std::string> Differences(const Snapshot& now, const Snapshot& expected);

// The files that a failed run left neither as they were before nor, where the case may keep
// them, as the run without a failure made them, and those it took away.
std::vector<std::string> WronglyChanged(const SweepCase& c, const Snapshot& now,
                                        const Snapshot& before, const Snapshot& done);

// What a run showed: its transcript, and the protocol, the status texts and the Snd-Name cells of
// the entry lists in its dump "after".
std::vector<std::string> Shown(const ScriptedRun& run);

// The lines that hold text.
std::vector<std::string> Holding(const std::vector<std::string>& lines, const std::string& text);

// The lines a run in files showed that hold the case's mark of success, with files written as
// "{dir}" so that runs in other folders compare.
std::vector<std::string> SuccessLines(const SweepCase& c, const ScriptedRun& run,
                                      const std::filesystem::path& files);

std::string Joined(const std::vector<std::string>& lines);

// Runs the case's script (with "dump after" and "quit" added) in a copy of the prepared
// fixture, with the failure's file taken in the copy, and hands the run and the copy to check.
// The program's own files (script, transcript, dump) lie beside the copy, not in it.
void RunInCopy(
    const SweepCase& c, const std::filesystem::path& fixture, const InjectedFailure& failure,
    const std::function<void(const ScriptedRun& run, const std::filesystem::path& files)>& check);

}  // namespace sweep
