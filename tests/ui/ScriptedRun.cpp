#include "ScriptedRun.h"

#include <sys/wait.h>

#include <QFile>
#include <cstdlib>
#include <fstream>
#include <sstream>

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder)
    : folder_(folder.empty() ? own_.Path() : folder) {
    // Relative dump names land in the run's folder.
    std::istringstream lines(script);
    std::ostringstream rewritten;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("dump ", 0) == 0 && line.find('/') == std::string::npos) {
            line = "dump " + (folder_ / (line.substr(5) + ".json")).string();
        }
        rewritten << line << "\n";
    }
    const auto scriptPath = folder_ / "script.txt";
    const auto transcriptPath = folder_ / "transcript.txt";
    std::ofstream(scriptPath) << rewritten.str();
    const std::string command =
        "ZERL_SCRIPT='" + scriptPath.string() + "' ZERL_TRANSCRIPT='" + transcriptPath.string() +
        "' QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy '" ZERL_PROGRAM "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream transcript(transcriptPath);
    for (std::string line; std::getline(transcript, line);) transcript_.push_back(line);
}

std::vector<std::string> ScriptedRun::Lines(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : transcript_) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

QJsonObject ScriptedRun::Dump(const std::string& name) const {
    QFile file(QString::fromStdString((folder_ / (name + ".json")).string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject ScriptedRun::Control(const QJsonObject& dump, const std::string& name,
                                 const std::string& window) {
    for (const auto& w : dump["windows"].toArray()) {
        if (w.toObject()["name"].toString().toStdString() != window) continue;
        for (const auto& c : w.toObject()["controls"].toArray()) {
            if (c.toObject()["name"].toString().toStdString() == name) return c.toObject();
        }
    }
    return {};
}

std::vector<std::vector<std::string>> ScriptedRun::Rows(const QJsonObject& control) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : control["rows"].toArray()) {
        std::vector<std::string> cells;
        if (row.isArray()) {
            for (const auto& cell : row.toArray()) cells.push_back(cell.toString().toStdString());
        } else {
            cells.push_back(row.toString().toStdString());
        }
        rows.push_back(cells);
    }
    return rows;
}
