#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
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
    TempDir own_;
    std::filesystem::path folder_;
    int status_ = -1;
    std::vector<std::string> transcript_;
};
