#include "OperationRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "SoundSetFiles.h"
#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MainWindowLayout.h"
#include "app/MyMenubar.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/ImportWindow.h"
#include "runtime/Sound.h"
#include "runtime/gui/Runtime.h"
#include "runtime/gui/Script.h"
#include "runtime/gui/Window.h"

// The run's transcript as the runtime's scripted run writes it, checked line by line: dialogs
// take the answers the run queued (a cancel when none is left).
namespace {

struct Session {
    int messageBoxes = 0;
    int dialogs = 0;
    std::vector<std::string> lastLines;  // what the run showed, for a finding's report
};

Session& CurrentSession() {
    static Session session;
    return session;
}

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "==opsfuzz== finding: %s\n", what.c_str());
    for (const auto& line : CurrentSession().lastLines)
        std::fprintf(stderr, "==opsfuzz==   %s\n", line.c_str());
    std::fflush(stderr);
    std::abort();
}

int MessageBoxLimit() {
    static const int limit = [] {
        const char* set = std::getenv("ZERL_FUZZ_MESSAGE_BOX_LIMIT");
        return set && std::atoi(set) > 0 ? std::atoi(set) : opsfuzz::kMaxMessageBoxes;
    }();
    return limit;
}

bool Verbose() {
    static const bool verbose = std::getenv("ZERL_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

void CheckTranscriptLine(std::string_view line) {
    Session& session = CurrentSession();
    const std::string text(line.substr(0, 300));
    if (Verbose()) std::fprintf(stderr, "  %s\n", text.c_str());
    session.lastLines.push_back(text);
    if (session.lastLines.size() > 8) session.lastLines.erase(session.lastLines.begin());
    if (line.starts_with("msgbox ") && ++session.messageBoxes > MessageBoxLimit()) {
        Finding("more than " + std::to_string(MessageBoxLimit()) + " message boxes in one run");
    }
    if (line.starts_with("dialog ") && ++session.dialogs > opsfuzz::kMaxDialogs) {
        Finding("more than " + std::to_string(opsfuzz::kMaxDialogs) + " dialogs in one run");
    }
    // A handler that lets an exception escape is a fault the user sees as "An unexpected
    // error occurred".
    if (line.starts_with("error ")) Finding(std::string(line));
}

}  // namespace

// The font configuration that the system's library keeps for the life of the process is no
// leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace opsfuzz {
namespace {

// A step the harness cannot take: its own fault, not the program's.
[[noreturn]] void HarnessFault(const std::string& what) {
    std::fprintf(stderr, "==opsfuzz== harness fault: %s\n", what.c_str());
    std::abort();
}

// One command as a script line gives it; a line the runtime cannot run is the harness's fault.
void Command(const std::string& line) {
    if (const auto abort = rt::RunScriptCommand(line)) HarnessFault(line + ": " + abort->reason);
}

void CloseAllWindows() {
    while (!rt::Window::OpenWindows().empty()) {
        rt::Window* window = rt::Window::OpenWindows().front();
        window->Close();
        if (!rt::Window::OpenWindows().empty() && rt::Window::OpenWindows().front() == window)
            delete window->HostWidget();
    }
}

std::unique_ptr<zerl::App>& TheRunApp() {
    static std::unique_ptr<zerl::App> app;
    return app;
}

// Making the main window takes most of a run's time, so runs share one: each starts from what
// its controls showed when it opened (texts, rows, pop-up rows, progress, what is shown and
// enabled).
class KeptMainWindow {
  public:
    // The window as it opened, made anew when there is none (or it was closed).
    void Reset() {
        auto* open = rt::Window::FindOpen<zerl::ZerlMainWindow>();
        if (!open || open != window_) {
            CloseAllWindows();
            window_ = zerl::ZerlMainWindow::Instance();
            Save();
            return;
        }
        for (const Saved& saved : saved_) Restore(saved);
        // A new application object: the names come from the window, as when it opens.
        window_->Event_Open();
    }
    // The run's other windows closed, and the pair's forks with them as closing it does.
    void EndRun() {
        for (rt::Window* window : std::vector(rt::Window::OpenWindows())) {
            if (window != window_) window->Close();
        }
        if (auto* open = rt::Window::FindOpen<zerl::ZerlMainWindow>()) open->Event_Close();
    }

  private:
    struct Saved {
        rt::RectControl* control;
        std::string text;
        std::int32_t value = 0;
        std::int32_t maximum = 0;
        bool visible = false;
        bool enabled = false;
        std::vector<std::string> rows;  // of a pop-up
    };

    void Save() {
        saved_.clear();
        for (const auto& control : window_->Controls()) {
            Saved saved{control.get(), {}, 0, 0, control->Visible(), control->Enabled(), {}};
            if (auto* text = dynamic_cast<rt::StaticText*>(control.get())) {
                saved.text = text->Text();
            } else if (auto* field = dynamic_cast<rt::EditField*>(control.get())) {
                saved.text = field->Text();
            } else if (auto* bar = dynamic_cast<rt::ProgressBar*>(control.get())) {
                saved.value = bar->Value();
                saved.maximum = bar->Maximum();
            } else if (auto* panel = dynamic_cast<rt::TabPanel*>(control.get())) {
                saved.value = panel->Value();
            } else if (auto* popup = dynamic_cast<rt::PopupMenu*>(control.get())) {
                for (std::int32_t row = 0; row < popup->ListCount(); ++row)
                    saved.rows.push_back(popup->List(row));
            }
            saved_.push_back(saved);
        }
    }

    static void Restore(const Saved& saved) {
        rt::RectControl* control = saved.control;
        if (auto* text = dynamic_cast<rt::StaticText*>(control)) {
            text->SetText(saved.text);
        } else if (auto* field = dynamic_cast<rt::EditField*>(control)) {
            field->SetText(saved.text);
        } else if (auto* list = dynamic_cast<rt::Listbox*>(control)) {
            list->DeleteAllRows();  // every list of the window opens empty
        } else if (auto* bar = dynamic_cast<rt::ProgressBar*>(control)) {
            bar->SetMaximum(saved.maximum);
            bar->SetValue(saved.value);
        } else if (auto* panel = dynamic_cast<rt::TabPanel*>(control)) {
            panel->SetValue(saved.value);
        } else if (auto* popup = dynamic_cast<rt::PopupMenu*>(control)) {
            RestoreRows(*popup, saved.rows);
        }
        control->SetVisible(saved.visible);
        control->SetEnabled(saved.enabled);
    }

    // Rows an imported index renamed get their names back.
    static void RestoreRows(rt::PopupMenu& popup, const std::vector<std::string>& rows) {
        bool same = popup.ListCount() == static_cast<std::int32_t>(rows.size());
        for (std::int32_t row = 0; same && row < popup.ListCount(); ++row)
            same = popup.List(row) == rows[static_cast<std::size_t>(row)];
        if (same) return;
        popup.DeleteAllRows();
        for (const std::string& row : rows) popup.AddRow(row);
    }

    zerl::ZerlMainWindow* window_ = nullptr;
    std::vector<Saved> saved_;
};

KeptMainWindow& MainWindow() {
    static KeptMainWindow window;
    return window;
}

}  // namespace

void StartProgram() {
    static bool started = false;
    if (started) return;
    started = true;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Each run's folder: in memory unless the caller chose another place.
    ::setenv("TMPDIR", "/dev/shm", 0);
    static int argc = 1;
    static char name[] = "myzerl-opsfuzz";
    static char* argv[] = {name, nullptr};
    rt::RuntimeInit(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    zerl::FileTypes::Initialize();
    zerl::myMenubar::Instance();
    // As main() does before the statics go: the file types leave the runtime's registry while
    // it still stands. Registered after both exist, this runs before their destructors.
    std::atexit([] {
        zerl::ReleaseLogoPicture();
        zerl::FileTypes::Release();
        zerl::myMenubar::Release();
    });
}

OperationRun::OperationRun() {
    StartProgram();
    CurrentSession() = Session{};
    rt::BeginInProcessScript(CheckTranscriptLine);
    auto& app = TheRunApp();
    app = std::make_unique<zerl::App>();
    app->SetMenuBar(zerl::myMenubar::Instance());
    zerl::App* shown = app.get();
    app->AddMenuHandler("MenuPlaySys7sound", [shown] { return shown->MenuPlaySys7sound_Action(); });
    app->AddMenuHandler("MenuPlayWaveSound", [shown] { return shown->MenuPlayWaveSound_Action(); });
    MainWindow().Reset();
}

OperationRun::~OperationRun() {
    // Painting what the run left (the lists' cells among it) doubles a run's time: only with
    // ZERL_FUZZ_PAINT set. Windows closed by a handler go in any case.
    static const bool paint = std::getenv("ZERL_FUZZ_PAINT") != nullptr;
    if (paint) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindow().EndRun();
    TheRunApp().reset();
}

void OperationRun::Open(const std::filesystem::path& path) {
    Command("open " + path.string());
}

void OperationRun::Save(const std::filesystem::path& path) {
    Command("save " + path.string());
}

void OperationRun::ChooseFolder(const std::filesystem::path& path) {
    Command("folder " + path.string());
}

void OperationRun::Click(std::string_view control) {
    Command("click " + std::string(control));
}

void OperationRun::Type(std::string_view control, std::string_view text) {
    Command("type " + std::string(control) + " " + std::string(text));
}

void OperationRun::Choose(std::string_view control, int row) {
    Command("choose " + std::string(control) + " " + std::to_string(row));
}

void OperationRun::Tab(int tab) {
    Command("tab " + std::to_string(tab));
}

void OperationRun::Menu(std::string_view itemName) {
    Command("menu " + std::string(itemName));
}

std::vector<Bytes> SplitFiles(std::span<const std::uint8_t> input, std::size_t most) {
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    std::vector<Bytes> files;
    std::size_t start = 0;
    while (files.size() + 1 < most) {
        const auto next = all.find(kFileSeparator, start);
        if (next == std::string_view::npos) break;
        files.emplace_back(input.begin() + static_cast<std::ptrdiff_t>(start),
                           input.begin() + static_cast<std::ptrdiff_t>(next));
        start = next + kFileSeparator.size();
    }
    files.emplace_back(input.begin() + static_cast<std::ptrdiff_t>(start), input.end());
    return files;
}

Bytes JoinFiles(const std::vector<Bytes>& files) {
    Bytes joined;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) joined.insert(joined.end(), kFileSeparator.begin(), kFileSeparator.end());
        joined.insert(joined.end(), files[i].begin(), files[i].end());
    }
    return joined;
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The input as the file of that name in the run's folder, the answer to the next open dialog.
void OpenInput(OperationRun& run, const char* name, std::span<const std::uint8_t> bytes) {
    WriteBytes(run.File(name), bytes);
    run.Open(run.File(name));
}

// "Translate" of a Mac sound file into the pair "SndResForkFile01", "SndResForkFile02".
void TranslateIntoPair(OperationRun& run, std::span<const std::uint8_t> macSoundFile) {
    OpenInput(run, "CC Sounds", macSoundFile);
    run.Save(run.File("SndResForkFile01"));
    run.Save(run.File("SndResForkFile02"));
    run.Click("PushButtonTranslate");
}

// A sound fork pair as "Translate" writes it from a small sound set, every file of its folder
// (data files and sidecars) by name; made once in a run of its own before the first input (see
// Operation::prepare), laid anew into each run that needs an open pair.
const std::vector<std::pair<std::string, Bytes>>& PairFiles() {
    static const auto files = [] {
        std::vector<std::pair<std::string, Bytes>> written;
        OperationRun run;
        std::vector<soundset::MacSound> sounds(3);
        for (std::size_t i = 0; i < sounds.size(); ++i)
            sounds[i].samples = soundset::Samples(8 + i, static_cast<std::uint32_t>(i));
        TranslateIntoPair(run, soundset::MacSoundFile(sounds));
        for (const auto& entry : std::filesystem::directory_iterator(run.Folder())) {
            const std::string name = entry.path().filename().string();
            if (name != "CC Sounds") written.emplace_back(name, soundset::ReadFile(entry.path()));
        }
        return written;
    }();
    return files;
}

// Plays a few entries of the open pair by number and by name, then builds a Mac sound file
// from it.
void PlayAndBuild(OperationRun& run) {
    for (const char* entry : {"0", "2", "161"}) {
        run.Type("EditFieldMacEntryNumber", entry);
        run.Click("PushButtonPlay");
    }
    run.Choose("PopupMenuPlay", 1);
    run.Save(run.File("CC Sounds new"));
    run.Click("PushButtonBuild");
}

void OpenPair(OperationRun& run, const std::filesystem::path& file1,
              const std::filesystem::path& file2) {
    run.Open(file1);
    run.Open(file2);
    run.Click("PushButtonOpen");
}

void MacToPc(OperationRun& run, std::span<const std::uint8_t> input) {
    OpenInput(run, "CC Sounds", input);
    run.Save(run.File("Sounds.cc2"));
    run.Click("PushButtonMacToPC");
}

void PcToMac(OperationRun& run, std::span<const std::uint8_t> input) {
    OpenInput(run, "Sounds.cc2", input);
    run.Save(run.File("CC Sounds"));
    run.Click("PushButtonPCtoMAC");
}

// The PC sound file in, the output folder for the export.
void ExportFromPc(OperationRun& run, std::span<const std::uint8_t> input, const char* button) {
    std::filesystem::create_directory(run.File("out"));
    OpenInput(run, "Sounds.cc2", input);
    run.ChooseFolder(run.File("out"));
    run.Click(button);
}

void ExtractWaves(OperationRun& run, std::span<const std::uint8_t> input) {
    ExportFromPc(run, input, "PushButtonExtractAsWave");
}

void ExtractMacSnd(OperationRun& run, std::span<const std::uint8_t> input) {
    ExportFromPc(run, input, "PushButtonExtractAsMACsnd");
}

void RepackWaves(OperationRun& run, std::span<const std::uint8_t> input) {
    const auto folder = run.File("waves");
    std::filesystem::create_directory(folder);
    const auto files = SplitFiles(input, 4);
    for (std::size_t i = 0; i < files.size(); ++i)
        WriteBytes(folder / ("Wave00" + std::to_string(i) + ".wav"), files[i]);
    run.ChooseFolder(folder);
    run.Save(run.File("Sounds.cc2"));
    run.Click("PushButtonRepackFromWave");
}

void Translate(OperationRun& run, std::span<const std::uint8_t> input) {
    TranslateIntoPair(run, input);
    OpenPair(run, run.File("SndResForkFile01"), run.File("SndResForkFile02"));
    PlayAndBuild(run);
}

void OpenForkPair(OperationRun& run, std::span<const std::uint8_t> input) {
    const auto files = SplitFiles(input, 2);
    WriteBytes(run.File("SndResForkFile01"), files[0]);
    WriteBytes(run.File("SndResForkFile02"), files.size() > 1 ? files[1] : Bytes{});
    OpenPair(run, run.File("SndResForkFile01"), run.File("SndResForkFile02"));
    PlayAndBuild(run);
}

void OpenCC1(OperationRun& run, std::span<const std::uint8_t> input) {
    OpenInput(run, "CC Sounds", input);
    run.Click("PushButtonCC1Open");
    run.Save(run.File("CC Sounds CC2-like"));
    run.Click("PushButtonCC1Create");
}

// Into each file of the pair, then the pair built into a Mac sound file.
void ImportSound(OperationRun& run, std::span<const std::uint8_t> input) {
    for (const auto& [name, bytes] : PairFiles()) WriteBytes(run.File(name), bytes);
    WriteBytes(run.File("sound"), input);
    OpenPair(run, run.File("SndResForkFile01"), run.File("SndResForkFile02"));
    run.Click("PushButtonImport");
    for (const char* entry : {"1", "200"}) {
        run.Type("ImportWindow.EditFieldImport", entry);
        run.Open(run.File("sound"));
        run.Click("ImportWindow.PushButton1");
    }
    run.Save(run.File("CC Sounds new"));
    run.Click("PushButtonBuild");
}

// The file played by a menu item of the application or by the window's button.
void PlayFile(OperationRun& run, std::span<const std::uint8_t> input, const char* name,
              const char* menuItem, const char* button) {
    OpenInput(run, name, input);
    if (menuItem) run.Menu(menuItem);
    if (button) run.Click(button);
}

void PlaySys7(OperationRun& run, std::span<const std::uint8_t> input) {
    PlayFile(run, input, "sound", "MenuPlaySys7sound", nullptr);
}

void PlayWavMenu(OperationRun& run, std::span<const std::uint8_t> input) {
    PlayFile(run, input, "sound.wav", "MenuPlayWaveSound", nullptr);
}

void PlayWaveButton(OperationRun& run, std::span<const std::uint8_t> input) {
    PlayFile(run, input, "sound.wav", nullptr, "PushButtonPlayWave");
}

// The names imported into the listing of each tab with a list (the menu item serves those two),
// each list copied afterwards: on the "PC sound file" tab after a conversion has filled
// ListBoxPC, on the "Mac sound file" tab after "Translate" has filled ListBoxMac, where the
// pop-up's rows are made anew from the names too.
void ImportIndex(OperationRun& run, std::span<const std::uint8_t> input) {
    std::vector<soundset::PcSound> pcSounds(3);
    for (std::size_t i = 0; i < pcSounds.size(); ++i)
        pcSounds[i].samples = soundset::Samples(4 + i, static_cast<std::uint32_t>(i));
    run.Tab(2);
    PcToMac(run, soundset::PcSoundFile(pcSounds));
    OpenInput(run, "index.txt", input);
    run.Menu("MenuImportIndex");
    run.Menu("EditCopy");

    std::vector<soundset::MacSound> macSounds(4);
    for (std::size_t i = 0; i < macSounds.size(); ++i)
        macSounds[i].samples = soundset::Samples(6 + i, static_cast<std::uint32_t>(i));
    run.Tab(1);
    TranslateIntoPair(run, soundset::MacSoundFile(macSounds));
    run.Open(run.File("index.txt"));
    run.Menu("MenuImportIndex");
    run.Menu("EditCopy");
}

constexpr Operation kOperations[] = {
    {"mac_to_pc", MacToPc},
    {"pc_to_mac", PcToMac},
    {"extract_waves", ExtractWaves},
    {"extract_macsnd", ExtractMacSnd},
    {"repack_waves", RepackWaves},
    {"translate", Translate},
    {"open_pair", OpenForkPair},
    {"cc1", OpenCC1},
    {"import_sound", ImportSound, [] { PairFiles(); }},
    {"play_sys7", PlaySys7},
    {"play_wav_menu", PlayWavMenu},
    {"play_wave_button", PlayWaveButton},
    {"import_index", ImportIndex},
};

}  // namespace

std::span<const Operation> Operations() {
    return kOperations;
}

const Operation* FindOperation(std::string_view name) {
    for (const Operation& operation : kOperations) {
        if (name == operation.name) return &operation;
    }
    return nullptr;
}

}  // namespace opsfuzz
