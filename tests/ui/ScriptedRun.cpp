#include "ScriptedRun.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The path a traced program passes at address, read word by word.
std::string PathInTracee(pid_t pid, unsigned long long address) {
    std::string path;
    while (path.size() < 4096) {
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, pid, address + path.size(), nullptr);
        if (errno != 0) break;
        const auto* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == '\0') return path;
            path += bytes[i];
        }
    }
    return path;
}

// Whether the system call the tracee enters creates a file (a named one, or an unnamed one in
// a folder) at or below folder.
bool CreatesFileIn(pid_t pid, const __ptrace_syscall_info& info, const std::string& folder) {
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || info.entry.nr != SYS_openat) return false;
    const auto flags = static_cast<int>(info.entry.args[2]);
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return false;
    const std::string path = PathInTracee(pid, info.entry.args[1]);
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Runs the program under ptrace, stopping at each system call of its main thread until it
// starts to create a file in folder; there it calls beforeCreation and lets the program go.
// Gives the exit status, -1 when it did not exit normally.
int RunHeldAtCreation(const std::filesystem::path& script, const std::filesystem::path& transcript,
                      const std::string& folder, const std::function<void()>& beforeCreation) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::setenv("ZERL_SCRIPT", script.c_str(), 1);
        ::setenv("ZERL_TRANSCRIPT", transcript.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(ZERL_PROGRAM, ZERL_PROGRAM, nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);  // stopped at the start of the program
    if (!WIFSTOPPED(status)) return -1;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int signal = 0;
    while (true) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        if (::waitpid(child, &status, 0) != child) return -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return -1;
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // the program's own signal: deliver it
            continue;
        }
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
        if (CreatesFileIn(child, info, folder)) break;
    }
    beforeCreation();
    // Let go entirely: the leak checker of sanitizer builds traces the program itself at exit.
    ::ptrace(PTRACE_DETACH, child, nullptr, 0);
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder)
    : folder_(folder.empty() ? own_.Path() : folder) {
    const auto scriptPath = WriteScript(script);
    const std::string command = "ZERL_SCRIPT='" + scriptPath.string() + "' ZERL_TRANSCRIPT='" +
                                (folder_ / "transcript.txt").string() +
                                "' QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy '" ZERL_PROGRAM
                                "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ReadTranscript();
}

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const std::filesystem::path& creationFolder,
                         const std::function<void()>& beforeCreation)
    : folder_(folder.empty() ? own_.Path() : folder) {
    const auto scriptPath = WriteScript(script);
    status_ = RunHeldAtCreation(scriptPath, folder_ / "transcript.txt", creationFolder.string(),
                                beforeCreation);
    ReadTranscript();
}

std::filesystem::path ScriptedRun::WriteScript(const std::string& script) const {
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
    std::ofstream(scriptPath) << rewritten.str();
    return scriptPath;
}

void ScriptedRun::ReadTranscript() {
    std::ifstream transcript(folder_ / "transcript.txt");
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
