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

namespace sweep {

using soundset::Bytes;
using Snapshot = std::map<std::string, Bytes>;

// What a failed run may leave of the files an operation wrote before the failure.
enum class Leaves {
    kNothing,             // the folder byte for byte as it was before the run
    kEntriesWrittenFirst  // the exports: also files as the run without a failure makes them
};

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
};

inline void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case.
std::vector<SweepCase> Cases();

// Every file below folder, hidden ones too, by its path from there.
Snapshot SnapshotOf(const std::filesystem::path& folder);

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

std::string Joined(const std::vector<std::string>& lines);

// Runs the case's script (with "dump after" and "quit" added) in a copy of the prepared
// fixture, with the failure's file taken in the copy, and hands the run and the copy to check.
// The program's own files (script, transcript, dump) lie beside the copy, not in it.
void RunInCopy(
    const SweepCase& c, const std::filesystem::path& fixture, const InjectedFailure& failure,
    const std::function<void(const ScriptedRun& run, const std::filesystem::path& files)>& check);

}  // namespace sweep
