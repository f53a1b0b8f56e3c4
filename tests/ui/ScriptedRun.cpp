/*
 * Runs the program under test on a script and gathers what it leaves behind: a transcript and JSON
 * dumps. Each constructor picks a folder, either the given one or its own temporary one when the
 * given path is empty. It writes the script there, pointing relative dump names into that folder,
 * and starts the program with ZERL_SCRIPT, ZERL_TRANSCRIPT and an offscreen Qt platform. It then
 * records the exit status and reads the transcript. Most variants start the program through the
 * shell, with setpriv or prlimit words in front; the Interruption and InjectedFailure variants
 * fork and trace it with ptrace instead, so they can act at chosen system calls.
 */
#include "ScriptedRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "InjectedFailure.h"
#include "Unprivileged.h"

namespace {

// Whether the system call the tracee enters creates a file (a named one, or an unnamed one in
// a folder) at or below folder.
bool CreatesFileIn(pid_t pid, const __ptrace_syscall_info& info, const std::string& folder) {
    // Only openat is inspected, and only at its entry stop, where args[1] is the path pointer and
    // args[2] the flags.
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || info.entry.nr != SYS_openat) return false;
    const auto flags = static_cast<int>(info.entry.args[2]);
    // O_TMPFILE includes the O_DIRECTORY bit, so it is tested as a whole; a nonzero test alone
    // would also accept a plain O_DIRECTORY open.
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return false;
    const std::string path = PathInTracee(pid, info.entry.args[1]);
    // The match is on the path text the tracee passed, and "/" is appended so a sibling stays out:
    // with folder /t/a, /t/a/x matches and /t/ab does not. The folder itself matches because an
    // O_TMPFILE call names the folder.
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// The system call the tracee enters or leaves, and where it stands.
__ptrace_syscall_info SyscallInfo(pid_t pid) {
    // Zero-initialised, so when the request fails, op stays PTRACE_SYSCALL_INFO_NONE and both
    // predicates here answer false.
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
    return info;
}

// Whether the system call the tracee enters writes into the file open as fd.
bool WritesInto(const __ptrace_syscall_info& info, std::uint64_t fd) {
    // Exit stops are skipped, so each write call is seen once, at its entry.
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) return false;
    const auto nr = static_cast<long>(info.entry.nr);
    // write, pwrite64 and writev take the descriptor as their first argument.
    if (nr == SYS_write || nr == SYS_pwrite64 || nr == SYS_writev) return info.entry.args[0] == fd;
    // copy_file_range takes the source descriptor first and the destination third, so only the
    // third is compared.
    return nr == SYS_copy_file_range && info.entry.args[2] == fd;
}

// The shell's words that limit the size of the files the command after them writes.
std::string FileSizeLimitPrefix(std::uint64_t bytes) {
    // Zero means no limit and gives no words; 1024 gives "prlimit --fsize=1024 ", whose trailing
    // blank lets the next word follow directly.
    return bytes > 0 ? "prlimit --fsize=" + std::to_string(bytes) + " " : "";
}

// Starts the program traced: it stops at every system call of its main thread.
// A program traced to its end cannot be traced by the leak checker of sanitizer builds at its
// exit: tracedToTheEnd turns that check off.
pid_t StartTraced(const std::filesystem::path& script, const std::filesystem::path& transcript,
                  std::uint64_t fileSizeLimit, bool tracedToTheEnd = false) {
    // The parent gets the child's pid, or -1 if fork fails, and returns at once; everything below
    // runs only in the child.
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    // SIGXFSZ is reset to its default because an ignored disposition survives fork and exec; with
    // the default, a write past the limit ends the program instead of only failing with EFBIG.
    if (fileSizeLimit > 0) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
    }
    if (tracedToTheEnd) {
        // Existing sanitizer options are kept, and detect_leaks=0 is appended after a colon.
        const char* options = std::getenv("ASAN_OPTIONS");
        ::setenv(
            "ASAN_OPTIONS",
            ((options ? std::string(options) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    }
    ::setenv("ZERL_SCRIPT", script.c_str(), 1);
    ::setenv("ZERL_TRANSCRIPT", transcript.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Output goes to /dev/null, as on the shell route with >/dev/null 2>&1; if execl returns,
    // _exit(127) ends the child without running the exit handlers inherited from the parent.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(ZERL_PROGRAM, ZERL_PROGRAM, nullptr);
    ::_exit(127);
}

int ExitStatus(int status) {
    // A normal exit gives its code; a death by signal, such as the SIGKILL of an interrupted run,
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// own_.Path() is read in folder_'s initializer, and members are built in declaration order, so
// own_ must be declared before folder_ in the class.
ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder)
    : folder_(folder.empty() ? own_.Path() : folder) {
    Run(script, "dummy");
}

// Always uses its own temporary folder; only the audio driver differs from the default "dummy".
ScriptedRun::ScriptedRun(const std::string& script, const AudioDriver& audio)
    : folder_(own_.Path()) {
    Run(script, audio.name);
}

// The tag argument only selects this overload; the run goes through setpriv only when
// RunningAsRoot() holds.
ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const AsUnprivilegedUser&)
    : folder_(folder.empty() ? own_.Path() : folder) {
    Run(script, "dummy", true);
}

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const AddressSpaceLimit& limit)
    : folder_(folder.empty() ? own_.Path() : folder) {
    // prlimit runs env, which runs the program, so the address-space cap applies to the program
    // itself.
    Run(script, "dummy", false, "prlimit --as=" + std::to_string(limit.bytes) + " ");
}

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const FileSizeLimit& limit)
    : folder_(folder.empty() ? own_.Path() : folder) {
    Run(script, "dummy", false, FileSizeLimitPrefix(limit.bytes));
}

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const DescriptorLimit& limit)
    : folder_(folder.empty() ? own_.Path() : folder) {
    // --nofile caps the number of descriptors the program may hold open.
    Run(script, "dummy", false, "prlimit --nofile=" + std::to_string(limit.descriptors) + " ");
}

void ScriptedRun::Run(const std::string& script, const std::string& audioDriver, bool unprivileged,
                      const std::string& limits) {
    // The script is written first, so its file exists when HandOver is given its path.
    const auto scriptPath = WriteScript(script);
    std::string asUser;
    // When the tests do not run as root there is nothing to drop, and the run goes ahead as the
    // current user.
    if (unprivileged && RunningAsRoot()) {
        if (!HandOver(folder_, false) || !HandOver(scriptPath)) {
            // The run never starts and ReadTranscript is not called.
            status_ = kCouldNotDropPrivileges;
            return;
        }
        const std::string id = std::to_string(kUnprivilegedId);
        // The trailing blank lets the limit words or env follow directly.
        asUser = "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups ";
    }
    // The words chain by exec: setpriv runs prlimit, which runs env, which sets the variables and
    // runs the program. Values are single-quoted for the shell, and ZERL_PROGRAM is joined by
    // literal concatenation, so it must be a string literal.
    const std::string command = asUser + limits + "env ZERL_SCRIPT='" + scriptPath.string() +
                                "' ZERL_TRANSCRIPT='" + (folder_ / "transcript.txt").string() +
                                "' QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER='" + audioDriver +
                                "' '" ZERL_PROGRAM "' >/dev/null 2>&1";
    // std::system returns a wait status; a program ended by a signal yields -1 here.
    const int raw = std::system(command.c_str());
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // setpriv's own failure (or a shell that cannot find it)
    if (!asUser.empty() && (status_ == 127 || status_ == 126 || status_ == 1) &&
        !std::filesystem::exists(folder_ / "transcript.txt")) {
        status_ = kCouldNotDropPrivileges;
    }
    // Read even after a failed run, so Lines shows whatever the program wrote before it ended.
    ReadTranscript();
}

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const Interruption& interruption)
    : folder_(folder.empty() ? own_.Path() : folder) {
    const pid_t child =
        StartTraced(WriteScript(script), folder_ / "transcript.txt", interruption.fileSizeLimit);
    int status = 0;
    // Stopped at the start of the program.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    const std::string creationFolder = interruption.creationFolder.string();
    // Runs the tracee from stop to stop until it enters a creating openat in the folder; returns
    // false once NextSyscallStop reports that the program no longer runs.
    const auto nextCreation = [&] {
        while (NextSyscallStop(child, status)) {
            if (CreatesFileIn(child, SyscallInfo(child), creationFolder)) return true;
        }
        return false;
    };
    bool running = nextCreation();
    // The callback runs while the tracee sits at the creating call's entry, before the file
    // exists.
    if (running && interruption.beforeCreation) interruption.beforeCreation();
    if (running && interruption.killAfterWrites > 0) {
        // The new file's descriptor is what the creating call returns; a creation that fails
        // (an unnamed file where the file system has none) is followed by another.
        std::int64_t fd = -1;
        // The stop after the creating entry is that call's exit, where rval is the new descriptor;
        // a negative rval marks a failed creation and sends the search on to the next creating
        // call.
        while (running && (running = NextSyscallStop(child, status)) &&
               (fd = SyscallInfo(child).exit.rval) < 0) {
            running = nextCreation();
        }
        int writes = 0;
        while (running && (running = NextSyscallStop(child, status))) {
            if (!WritesInto(SyscallInfo(child), static_cast<std::uint64_t>(fd))) continue;
            // Counting starts at zero at each write's entry: with killAfterWrites 2, the first two
            // writes proceed and the third is killed before it runs.
            if (writes == interruption.killAfterWrites) {
                ::kill(child, SIGKILL);
                killed_ = true;
                // A killed child is not detached; the waitpid below reaps it.
                break;
            }
            ++writes;
        }
    }
    // Let go entirely: the leak checker of sanitizer builds traces the program itself at exit.
    if (running && !killed_) ::ptrace(PTRACE_DETACH, child, nullptr, 0);
    // Waits for the program's end after a detach, or reaps it after the kill.
    if (running) ::waitpid(child, &status, 0);
    // An interrupted run gets -1, since the program died by SIGKILL.
    status_ = ExitStatus(status);
    ReadTranscript();
}

ScriptedRun::ScriptedRun(const std::string& script, const std::filesystem::path& folder,
                         const InjectedFailure& failure)
    : folder_(folder.empty() ? own_.Path() : folder) {
    const pid_t child =
        StartTraced(WriteScript(script), folder_ / "transcript.txt", 0, failure.nth == 0);
    int status = 0;
    // Stopped at the start of the program.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return;
    const Traced traced = TraceWithFailure(child, failure, status);
    injectedCalls_ = traced.calls;
    failureInjected_ = traced.injected;
    injectedSyscall_ = traced.syscall;
    status_ = ExitStatus(status);
    ReadTranscript();
}

std::filesystem::path ScriptedRun::WriteScript(const std::string& script) const {
    // Relative dump names land in the run's folder.
    std::istringstream lines(script);
    std::ostringstream rewritten;
    for (std::string line; std::getline(lines, line);) {
        // Only lines starting "dump " whose name has no slash are rewritten: "dump start" becomes
        // "dump <folder>/start.json", the very path Dump("start") reads.
        if (line.rfind("dump ", 0) == 0 && line.find('/') == std::string::npos) {
            line = "dump " + (folder_ / (line.substr(5) + ".json")).string();
        }
        // Every line, the last included, ends in a newline.
        rewritten << line << "\n";
    }
    // The script file is replaced on each run, so two runs that share a folder keep only the later
    // script.
    const auto scriptPath = folder_ / "script.txt";
    std::ofstream(scriptPath) << rewritten.str();
    return scriptPath;
}

void ScriptedRun::ReadTranscript() {
    // A missing transcript leaves transcript_ unchanged; otherwise each line of the file is
    // appended.
    std::ifstream transcript(folder_ / "transcript.txt");
    for (std::string line; std::getline(transcript, line);) {
        // The peak memory that quit writes for the benchmarks differs from run to run.
        if (line.rfind("memory peak ", 0) != 0) transcript_.push_back(line);
    }
}

std::vector<std::string> ScriptedRun::Lines(const std::string& prefix) const {
    // An empty prefix returns every line.
    return StartingWith(transcript_, prefix);
}

std::vector<std::string> ScriptedRun::StartingWith(const std::vector<std::string>& lines,
                                                   const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        // An rfind starting at position 0 can only match at the start, so this is a prefix test.
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

QJsonObject ScriptedRun::Dump(const std::string& name) const {
    return ReadDump(folder_, name);
}

QJsonObject ScriptedRun::ReadDump(const std::filesystem::path& folder, const std::string& name) {
    QFile file(QString::fromStdString((folder / (name + ".json")).string()));
    // A dump that was never written, or cannot be opened, gives an empty object; text that is not
    // a JSON object also gives an empty object from QJsonDocument::object.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject ScriptedRun::Control(const QJsonObject& dump, const std::string& name,
                                 const std::string& window) {
    // Only the window whose name equals window exactly is searched, and the first control of that
    // name is returned; with no match the result is empty, so callers' field reads give defaults.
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
        // A row is either an array of cells or a single string, which becomes one cell; non-string
        // cells read as empty strings.
        if (row.isArray()) {
            for (const auto& cell : row.toArray()) cells.push_back(cell.toString().toStdString());
        } else {
            cells.push_back(row.toString().toStdString());
        }
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::vector<int>> ScriptedRun::Alignments(const QJsonObject& control) {
    std::vector<std::vector<int>> alignments;
    for (const auto& row : control["alignments"].toArray()) {
        std::vector<int> cells;
        // A row that is not an array gives an empty list of cells.
        for (const auto& cell : row.toArray()) cells.push_back(cell.toInt());
        alignments.push_back(cells);
    }
    return alignments;
}

std::vector<std::string> ScriptedRun::Protocol(const QJsonObject& dump) {
    std::vector<std::string> protocol;
    // Uses Control's default window; an empty row gives an empty entry, so the result keeps one
    // entry per row.
    for (const auto& row : Rows(Control(dump, "ListBoxProtocol"))) {
        protocol.push_back(row.empty() ? "" : row[0]);
    }
    return protocol;
}
