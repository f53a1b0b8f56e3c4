#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InjectedFailure.h"
#include "TempDir.h"

// Runs the program headless on a script and gives back its exit status, its transcript and
// the JSON of every `dump` the script made (dump FILE names are relative to the run's folder
// when they have no slash).
class ScriptedRun {
  public:
    // The script's text; "dump NAME" lines write NAME.json into the run's folder.
    explicit ScriptedRun(const std::string& script, const std::filesystem::path& folder = {});
    // The run in a folder of its own, playing through SDL's audio driver of that name (the
    // others use the dummy driver, which plays into nothing).
    struct AudioDriver {
        std::string name;
    };
    ScriptedRun(const std::string& script, const AudioDriver& audio);
    // The run as the unprivileged user of Unprivileged.h (when the test runs as root), so that
    // the permissions of the files in folder count. The folder itself (not what it holds) and
    // the script are handed over to that user; the test hands over the rest it should own, and
    // the folders above must let that user through. Status() is kCouldNotDropPrivileges when
    // the program could not be started as that user.
    struct AsUnprivilegedUser {};
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const AsUnprivilegedUser&);
    // The run with its address space limited to that many bytes (as `prlimit --as` sets it), so
    // that reading a file whole or holding a sound twice runs out of memory.
    struct AddressSpaceLimit {
        std::uint64_t bytes;
    };
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const AddressSpaceLimit& limit);
    // The run with the files the program writes limited to that many bytes (as `prlimit
    // --fsize` sets it; 0: no limit), so that a write beyond it fails. The signal the system
    // sends then is left to the program, as a user's shell leaves it.
    struct FileSizeLimit {
        std::uint64_t bytes;
    };
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const FileSizeLimit& limit);
    // The run with at most that many open files (as `prlimit --nofile` sets it), so that the
    // program's opens fail with "Too many open files" once its descriptors are taken.
    struct DescriptorLimit {
        int descriptors;
    };
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const DescriptorLimit& limit);
    // A moment in a run where the test steps in: when the program starts to create a file in
    // creationFolder (the system call that opens it, before it runs).
    struct Interruption {
        std::filesystem::path creationFolder;
        // Called at that moment, so that a test can change what the program reads then.
        std::function<void()> beforeCreation = {};
        // Above 0: the program is killed (SIGKILL) once that many writes into the new file have
        // run, as by a crash in the middle of writing it.
        int killAfterWrites = 0;
        // Above 0: as FileSizeLimit.
        std::uint64_t fileSizeLimit = 0;
    };
    // The run with an interruption; a killed program has the status -1, and Killed() is true.
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const Interruption& interruption);

    // The run with one call on a file failing as the system fails it (see InjectedFailure.h);
    // with failure.nth 0 nothing fails, and the calls are only counted.
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const InjectedFailure& failure);
    // The calls on the failure's file that the run made, up to the failed one; whether one
    // failed.
    int InjectedCalls() const { return injectedCalls_; }
    bool FailureInjected() const { return failureInjected_; }
    // The system call that was failed ("newfstatat").
    const std::string& InjectedSyscall() const { return injectedSyscall_; }

    int Status() const { return status_; }
    bool Killed() const { return killed_; }
    const std::vector<std::string>& Transcript() const { return transcript_; }
    // The transcript lines that start with the prefix ("msgbox ", "progress ProgressBar2 ").
    std::vector<std::string> Lines(const std::string& prefix) const;
    // The lines that start with the prefix, of any list of transcript lines.
    static std::vector<std::string> StartingWith(const std::vector<std::string>& lines,
                                                 const std::string& prefix);
    // The JSON of "dump NAME".
    QJsonObject Dump(const std::string& name) const;
    // The JSON of a "dump NAME" that a run in folder made.
    static QJsonObject ReadDump(const std::filesystem::path& folder, const std::string& name);
    // The control NAME of the main window in that dump.
    static QJsonObject Control(const QJsonObject& dump, const std::string& name,
                               const std::string& window = "ZerlMainWindow");
    // Rows of a Listbox or PopupMenu as text cells.
    static std::vector<std::vector<std::string>> Rows(const QJsonObject& control);
    // The alignments of each row of a Listbox.
    static std::vector<std::vector<int>> Alignments(const QJsonObject& control);
    // The rows of ListBoxProtocol in that dump, each as its first cell.
    static std::vector<std::string> Protocol(const QJsonObject& dump);

  private:
    // Runs the program on the script until it ends.
    void Run(const std::string& script, const std::string& audioDriver, bool unprivileged = false,
             const std::string& limits = {});
    // Writes the script into the run's folder; gives its path.
    std::filesystem::path WriteScript(const std::string& script) const;
    void ReadTranscript();

    TempDir own_;
    std::filesystem::path folder_;
    int status_ = -1;
    bool killed_ = false;
    int injectedCalls_ = 0;
    bool failureInjected_ = false;
    std::string injectedSyscall_;
    std::vector<std::string> transcript_;
};
