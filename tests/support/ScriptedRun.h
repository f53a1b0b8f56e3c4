#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"

// Runs the program headless on a script and gives back its exit status, its transcript and
// the JSON of every `dump` the script made (dump FILE names are relative to the run's folder
// when they have no slash).
class ScriptedRun {
  public:
    // The script's text; "dump NAME" lines write NAME.json into the run's folder.
    explicit ScriptedRun(const std::string& script, const std::filesystem::path& folder = {});
    // The same run, held once at the moment the program starts to create a file in
    // creationFolder (the system call that opens it, before it runs): beforeCreation is called
    // there, so that a test can change what the program reads at a point of its own choosing.
    // The program runs on by itself afterwards.
    ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                const std::filesystem::path& creationFolder,
                const std::function<void()>& beforeCreation);

    int Status() const { return status_; }
    const std::vector<std::string>& Transcript() const { return transcript_; }
    // The transcript lines that start with the prefix ("msgbox ", "progress ProgressBar2 ").
    std::vector<std::string> Lines(const std::string& prefix) const;
    // The JSON of "dump NAME".
    QJsonObject Dump(const std::string& name) const;
    // The control NAME of the main window in that dump.
    static QJsonObject Control(const QJsonObject& dump, const std::string& name,
                               const std::string& window = "ZerlMainWindow");
    // Rows of a Listbox or PopupMenu as text cells.
    static std::vector<std::vector<std::string>> Rows(const QJsonObject& control);

  private:
    // Writes the script into the run's folder; gives its path.
    std::filesystem::path WriteScript(const std::string& script) const;
    void ReadTranscript();

    TempDir own_;
    std::filesystem::path folder_;
    int status_ = -1;
    std::vector<std::string> transcript_;
};
