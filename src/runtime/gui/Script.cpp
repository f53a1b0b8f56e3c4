/*
 * Drives the program from a line-based script for tests and benchmarks. StartScriptIfRequested
 * reads the file named by ZERL_SCRIPT and opens the transcript, and ScheduleScriptRun posts
 * RunScript once the event loop runs. RunCommands strips comments and passes each line to
 * RunCommand, which queues dialog answers or acts on windows, controls and menus;
 * TakeScriptDialogAnswer later hands a queued answer to a dialog as it shows. Errors become
 * "error" transcript lines and an exit status. An in-process mode (BeginInProcessScript,
 * RunScriptCommand, EndInProcessScript) shares the same State, sending lines to a sink and
 * cancelling dialogs that have no answer.
 */
#include "runtime/gui/Script.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/Sound.h"
#include "runtime/gui/Application.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/QtText.h"
#include "runtime/gui/Runtime.h"
#include "runtime/gui/Window.h"

namespace rt {
namespace {

// Exit status when a command is malformed or names something missing, or when the script or
// transcript cannot be opened.
constexpr int kScriptErrorStatus = 2;
// Exit status when a dialog finds no queued answer or a chosen menu item is disabled.
constexpr int kNoAnswerStatus = 3;
constexpr int kSettleMilliseconds = 500;  // at most, should something keep posting events

// Queued by the open, save, folder and cancel commands; a cancel answers a dialog of any kind, so
// its kind is never compared.
struct QueuedAnswer {
    bool cancel = false;
    DialogKind kind = DialogKind::Open;
    std::string path;
};

// One static instance serves both the file-driven run and the in-process run.
struct ScriptState {
    bool active = false;
    std::vector<std::string> lines;
    std::deque<QueuedAnswer> answers;
    std::FILE* transcript = nullptr;
    // A run driven from inside the process: its transcript lines, and a cancel for a dialog
    // without an answer.
    std::function<void(std::string_view)> sink;
    bool cancelWhenNoAnswer = false;
};

ScriptState& State() {
    static ScriptState state;
    return state;
}

const char* KindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Open:
            return "open";
        case DialogKind::Save:
            return "save";
        case DialogKind::Folder:
            return "folder";
    }
    // Reached only for a value outside the three enumerators.
    return "open";
}

// Thrown for a malformed command or a missing window, control or menu item; RunCommands turns it
// into an "error" line with status 2, and RunScriptCommand into a ScriptAbort.
struct ScriptError {
    std::string message;
};

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // A trailing carriage return is dropped as well, so script lines with CRLF endings work.
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A '#' at the start of a line or after a blank starts a comment.
std::string WithoutComment(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        // "a#b" keeps its '#', so paths and texts with an inner '#' survive; "click Ok # note"
        // leaves "click Ok ", which Trim then tidies.
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Splits off the first word; the rest of the line is the last argument.
std::pair<std::string, std::string> SplitFirst(const std::string& text) {
    // "type Name  hello world" gives "type" and "Name  hello world"; splitting that rest again
    // gives "Name" and "hello world", so only the last argument may hold blanks.
    const auto blank = text.find_first_of(" \t");
    if (blank == std::string::npos) return {text, {}};
    return {text.substr(0, blank), Trim(text.substr(blank + 1))};
}

// The first open window of that class, in OpenWindows order; it throws rather than return nullptr,
// so callers need no check.
Window* WindowNamed(const std::string& className) {
    for (Window* window : Window::OpenWindows()) {
        if (window->ClassName() == className) return window;
    }
    throw ScriptError{"no open window " + className};
}

constexpr const char* kMainWindowClass = "ZerlMainWindow";

// The main window even while a dialog window is open; the first open window without it.
Window* MainWindow() {
    for (Window* window : Window::OpenWindows()) {
        if (window->ClassName() == kMainWindowClass) return window;
    }
    // Checked before front(), which is undefined on an empty list.
    if (Window::OpenWindows().empty()) throw ScriptError{"no open window"};
    return Window::OpenWindows().front();
}

// The open window whose menu bar serves the menus: the main window's, or another's.
Window* MenuWindow() {
    // Checked first because MainWindow throws when no window is open.
    if (Window::OpenWindows().empty()) return nullptr;
    if (Window* main = MainWindow(); main->GetMenuBar()) return main;
    for (Window* window : Window::OpenWindows()) {
        if (window->GetMenuBar()) return window;
    }
    return nullptr;
}

template <class T>
T& ControlOf(const std::string& reference) {
    // A reference without a dot names a control of the main window: "Save" means
    // "ZerlMainWindow.Save", and "Prefs.Save" looks in the window of class Prefs; only the first
    // dot splits.
    std::string windowName = kMainWindowClass;
    std::string controlName = reference;
    if (const auto dot = reference.find('.'); dot != std::string::npos) {
        windowName = reference.substr(0, dot);
        controlName = reference.substr(dot + 1);
    }
    Window* window = WindowNamed(windowName);
    auto* control = window->Control<T>(controlName);
    if (!control) throw ScriptError{"no control " + controlName + " of that kind in " + windowName};
    return *control;
}

int ParseInt(const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        // A failed or out-of-range conversion lands in the catch; the used count rejects trailing
        // characters, so "12x" fails while "12" gives 12.
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        throw ScriptError{"not a number: " + text};
    }
    if (used != text.size()) throw ScriptError{"not a number: " + text};
    return value;
}

// Describes only two levels, the top-level menus and their direct items.
QJsonArray DescribeMenus() {
    QJsonArray menus;
    Application* application = Application::Instance();
    if (!application || !application->GetMenuBar()) return menus;
    // Enabled states are brought up to date first, so "enabled" shows what a user would see now.
    if (Window* window = MenuWindow()) window->UpdateMenus();
    for (const auto& menu : application->GetMenuBar()->Children()) {
        QJsonObject described;
        described["name"] = Q(menu->Name);
        described["text"] = Q(menu->Text);
        QJsonArray items;
        for (const auto& item : menu->Children()) {
            QJsonObject entry;
            entry["name"] = Q(item->Name);
            entry["text"] = Q(item->Text);
            entry["shortcut"] = Q(item->KeyboardShortcut);
            entry["enabled"] = item->Enabled;
            items.append(entry);
        }
        described["items"] = items;
        menus.append(described);
    }
    return menus;
}

void Dump(const std::string& path) {
    QJsonObject root;
    Application* application = Application::Instance();
    root["app"] = application ? application->ScriptState() : QJsonObject();
    root["clipboard"] = Q(Clipboard::Current());
    root["fileTypes"] = application ? application->ScriptFileTypes() : QJsonArray();
    root["menus"] = DescribeMenus();
    QJsonArray windows;
    for (Window* window : Window::OpenWindows()) {
        QJsonObject described;
        window->Describe(described);
        windows.append(described);
    }
    root["windows"] = windows;
    // Where dialogs open: the last one shown, and the next one that sets no folder of its own.
    QJsonObject dialogs;
    // Left out before the first dialog has been shown.
    if (const auto last = LastDialogFolder()) dialogs["lastOpenedIn"] = Q(last->AbsolutePath());
    dialogs["nextOpensIn"] = Q(DefaultDialogFolder().AbsolutePath());
    root["dialogs"] = dialogs;
    QFile file(Q(path));
    // Truncate replaces an earlier dump at the same path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ScriptError{"cannot write " + path};
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void Screenshot(const std::string& arguments) {
    // The path is the first word and so cannot hold blanks: "shot.png Prefs" grabs the window of
    // class Prefs, "shot.png" the main window.
    auto [path, windowName] = SplitFirst(arguments);
    Window* window = windowName.empty() ? MainWindow() : WindowNamed(windowName);
    // Lets pending layout and paint events land before the window is grabbed.
    QCoreApplication::processEvents();
    if (!window->HostWidget()->grab().save(Q(path), "PNG")) {
        throw ScriptError{"cannot write " + path};
    }
}

// With a window that has a menu bar, the item goes through that window; otherwise only the
// application's own menu bar is consulted, where a Quit item quits and another item needs a menu
// handler.
void ChooseMenu(const std::string& name) {
    Application* application = Application::Instance();
    if (Window* window = MenuWindow()) {
        MenuBar* bar = window->GetMenuBar();
        MenuItem* item = bar ? bar->Lookup(name) : nullptr;
        if (!item) throw ScriptError{"no menu item " + name};
        if (!window->ChooseMenuItem(*item)) {
            // ChooseMenuItem returning false is taken as a disabled item, which ends the run with
            // status 3.
            throw ScriptAbort{kNoAnswerStatus, "menu item " + name + " is disabled"};
        }
        return;
    }
    // No window with menus open: only what the application itself answers.
    if (!application || !application->GetMenuBar() || !application->GetMenuBar()->Lookup(name)) {
        throw ScriptError{"no menu item " + name};
    }
    MenuItem* item = application->GetMenuBar()->Lookup(name);
    if (item->Kind() == MenuItemKind::Quit) {
        application->Quit();
    } else if (application->HasMenuHandler(name)) {
        // Run through RunHandler so the after-handler hooks, such as the resource fork write-back,
        // follow as for a user's choice.
        RunHandler([application, name] { application->RunMenuHandler(name); });
    } else {
        throw ScriptAbort{kNoAnswerStatus, "menu item " + name + " is disabled"};
    }
}

// This process's peak resident memory so far (VmHWM), for benchmarks: what the system tells a
// parent about a child may be the parent's own peak, carried across exec.
void TranscribePeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long long kib = 0;
        // The rfind at position 0 is a prefix test; "VmHWM:   12345 kB" gives "memory peak 12345
        // kB", and without such a line nothing is written.
        if (line.rfind("VmHWM:", 0) == 0 && (std::istringstream(line.substr(6)) >> kib)) {
            TranscriptLine("memory peak " + std::to_string(kib) + " kB");
        }
    }
}

// Every sound played goes into the transcript. Under a script, closing the main window does not
// end the program.
void TranscribeSounds() {
    // Replaces any earlier observer; EndInProcessScript clears it.
    Sound::SetPlayObserver([](const Sound& sound) {
        TranscriptLine("play " + std::to_string(sound.SampleRate()) + " Hz " +
                       std::to_string(sound.Channels()) + " ch " +
                       std::to_string(sound.BitsPerSample()) + " bit " +
                       std::to_string(sound.Frames()) + " frames");
    });
    // Keeps the event loop running after the last window closes, so commands after a "close" can
    // still run.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Runs one command; false when the run is over.
bool RunCommand(const std::string& line) {
    auto [command, rest] = SplitFirst(line);
    auto& state = State();
    if (command == "open" || command == "save" || command == "folder") {
        const DialogKind kind = command == "open"   ? DialogKind::Open
                                : command == "save" ? DialogKind::Save
                                                    : DialogKind::Folder;
        // Dialog commands only queue an answer, so "open path" must come before the command that
        // makes the dialog appear.
        state.answers.push_back({false, kind, rest});
    } else if (command == "cancel") {
        state.answers.push_back({true, DialogKind::Open, {}});
    } else if (command == "click") {
        ControlOf<PushButton>(rest).Push();
    } else if (command == "choose") {
        auto [reference, index] = SplitFirst(rest);
        // "choose Kind 2" sets the popup Kind of the main window to list index 2.
        ControlOf<PopupMenu>(reference).SetListIndex(ParseInt(index));
    } else if (command == "type") {
        auto [reference, text] = SplitFirst(rest);
        ControlOf<EditField>(reference).SetText(text);
    } else if (command == "tab") {
        // Works only on the main window's tab panel.
        TabPanel* panel = MainWindow()->PagePanel();
        if (!panel) throw ScriptError{"the window has no tab panel"};
        panel->SetValue(ParseInt(rest));
    } else if (command == "menu") {
        ChooseMenu(rest);
    } else if (command == "resize") {
        auto [width, height] = SplitFirst(rest);
        MainWindow()->SetSize(ParseInt(width), ParseInt(height));
    } else if (command == "close") {
        WindowNamed(rest)->Close();
    } else if (command == "dump") {
        Dump(rest);
    } else if (command == "screenshot") {
        Screenshot(rest);
    } else if (command == "quit") {
        // The peak is recorded before quitting; returning false keeps RunScript from quitting a
        // second time.
        TranscribePeakMemory();
        if (Application* application = Application::Instance()) application->Quit(0);
        return false;
    } else {
        throw ScriptError{"unknown command: " + command};
    }
    return true;
}

// Runs the commands in order; false when one of them quit the program.
bool RunCommands(int& status) {
    for (const auto& raw : State().lines) {
        const std::string line = Trim(WithoutComment(raw));
        if (line.empty()) continue;
        try {
            if (!RunCommand(line)) return false;
            // A command that started quitting, such as a Quit menu item, ends the run as well.
            if (Application* application = Application::Instance();
                application && application->Quitting()) {
                return false;
            }
        } catch (const ScriptAbort& abort) {
            TranscriptLine("error " + abort.reason);
            status = abort.exitStatus;
            return true;
        } catch (const ScriptError& error) {
            TranscriptLine("error " + error.message);
            status = kScriptErrorStatus;
            return true;
        }
        // The transcript is complete after every command, whatever comes next.
        std::fflush(State().transcript);
        // Whatever the command set in motion (resizing, laying out, painting) settles before
        // the next, as between two actions of a user: passes of the event loop until one finds
        // nothing to do (what the first pass starts, such as a delayed layout, runs in the next).
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSettleMilliseconds);
    }
    return true;
}

void RunScript() {
    int status = 0;
    const bool quitHere = RunCommands(status);
    std::fflush(State().transcript);
    // Some command has already made the program quit, so nothing more is done here.
    if (!quitHere) return;
    if (Application* application = Application::Instance()) {
        application->Quit(status);
    } else {
        QCoreApplication::exit(status);
    }
}

}  // namespace

bool ScriptActive() {
    return State().active;
}

std::string TranscriptText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Only CR and LF are escaped, so each call gives exactly one transcript line: "a\r\nb" is
    // written with literal backslash pairs.
    for (const char c : text) {
        if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void TranscriptLine(std::string_view line) {
    auto& state = State();
    if (!state.active) return;
    // A sink gets the escaped text without a line break; a file gets it with one, and RunCommands
    // flushes the file after each command.
    if (state.sink) {
        state.sink(TranscriptText(line));
        return;
    }
    if (!state.transcript) return;
    const std::string text = TranscriptText(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), state.transcript);
}

// Takes the first queued answer of this kind, or the first cancel, whichever comes first; answers
// of other kinds stay queued in order. With [save a, open b], an open dialog takes "open b" and
// leaves "save a".
std::optional<FolderItem> TakeScriptDialogAnswer(DialogKind kind, std::string_view title) {
    auto& answers = State().answers;
    const std::string quoted = std::string(KindName(kind)) + " \"" + std::string(title) + "\"";
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (!it->cancel && it->kind != kind) continue;
        // Copied before the erase, which invalidates the iterator.
        const QueuedAnswer answer = *it;
        answers.erase(it);
        if (answer.cancel) {
            TranscriptLine("dialog " + quoted + " -> cancel");
            return std::nullopt;
        }
        TranscriptLine("dialog " + quoted + " -> " + answer.path);
        return FolderItem(answer.path);
    }
    if (State().cancelWhenNoAnswer) {
        TranscriptLine("dialog " + quoted + " -> cancel");
        return std::nullopt;
    }
    // Not caught by RunHandler, which rethrows ScriptAbort; it unwinds to RunCommands, which ends
    // the run with status 3.
    throw ScriptAbort{kNoAnswerStatus, "no answer queued for the " + quoted + " dialog"};
}

void StartScriptIfRequested() {
    const char* scriptPath = std::getenv("ZERL_SCRIPT");
    // An unset or empty ZERL_SCRIPT leaves the program unscripted.
    if (!scriptPath || !*scriptPath) return;
    auto& state = State();
    state.active = true;
    const char* transcriptPath = std::getenv("ZERL_TRANSCRIPT");
    // Transcript lines go to standard output unless ZERL_TRANSCRIPT names a file, which is opened
    // for writing and so truncated.
    state.transcript = stdout;
    if (transcriptPath && *transcriptPath) {
        state.transcript = std::fopen(transcriptPath, "w");
        if (!state.transcript) {
            std::fprintf(stderr, "cannot write the transcript %s\n", transcriptPath);
            // Exits at once, before the event loop starts.
            std::exit(kScriptErrorStatus);
        }
    }
    std::ifstream script(scriptPath);
    if (!script) {
        // The error goes to the transcript that is already open.
        TranscriptLine(std::string("error cannot read the script ") + scriptPath);
        std::exit(kScriptErrorStatus);
    }
    // All lines are read now; they run only after ScheduleScriptRun posts RunScript.
    for (std::string line; std::getline(script, line);) state.lines.push_back(line);
    TranscribeSounds();
}

void BeginInProcessScript(std::function<void(std::string_view line)> sink) {
    auto& state = State();
    state.active = true;
    state.answers.clear();
    state.sink = std::move(sink);
    // Inside the process a dialog without an answer is cancelled instead of ending the run.
    state.cancelWhenNoAnswer = true;
    TranscribeSounds();
}

void EndInProcessScript() {
    auto& state = State();
    state.active = false;
    state.answers.clear();
    state.sink = nullptr;
    state.cancelWhenNoAnswer = false;
    Sound::SetPlayObserver(nullptr);
}

std::optional<ScriptAbort> RunScriptCommand(std::string_view line) {
    try {
        // Only trimmed: comments are not stripped here, and the false that quit returns is not
        // passed on.
        RunCommand(Trim(line));
    } catch (const ScriptAbort& abort) {
        return abort;
    } catch (const ScriptError& error) {
        // A ScriptError is reported in the same form as an abort, with status 2.
        return ScriptAbort{kScriptErrorStatus, error.message};
    }
    return std::nullopt;
}

void ScheduleScriptRun() {
    // Posted only once the event loop runs: a handler that yields during start-up must not
    // start the script early.
    if (State().active) QTimer::singleShot(0, [] { RunScript(); });
}

}  // namespace rt
