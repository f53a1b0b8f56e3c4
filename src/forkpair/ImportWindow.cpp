// The "Import single sound" dialog: one entry of the open fork pair replaced by the first 'snd '
// resource of a System 7 sound file (or of any file with a resource fork).
#include "forkpair/ImportWindow.h"

#include <limits>

#include "app/App.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/NewResourceFork.h"
#include "forkpair/SoundForkPair.h"
#include "runtime/ResourceFork.h"
#include "runtime/SndResource.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {
namespace {

constexpr int kImportWindowWidth = 295;
constexpr int kImportWindowHeight = 146;
constexpr int kImportWindowMinSize = 64;
constexpr int kImportWindowMaxSize = 32000;
// The highest entry number of the game's set.
constexpr std::int32_t kLastCC2Entry = kCC2EntryCount - 1;

// The dialog's controls stand on the window itself, on no page of a tab panel.
rt::ControlRecord Record(const char* name, rt::ControlKind kind, int left, int top, int width,
                         int height, const char* text, int textSize) {
    return rt::MakeControlRecord(name, kind, 0, left, top, width, height, text, textSize);
}

}  // namespace

void ZerlMainWindow::PushButtonImport_Action() {
    ImportWindow::Instance()->Show();
}

ImportWindow::ImportWindow() : rt::Window("ImportWindow") {}

ImportWindow* ImportWindow::Instance() {
    if (auto* open = rt::Window::FindOpen<ImportWindow>()) return open;
    return rt::Window::Open<ImportWindow>();
}

void ImportWindow::Layout() {
    SetTitle("Import single sound");
    SetMinimumSize(kImportWindowMinSize, kImportWindowMinSize);
    SetMaximumSize(kImportWindowMaxSize, kImportWindowMaxSize);
    SetSize(kImportWindowWidth, kImportWindowHeight);
}

void ImportWindow::CreateControls() {
    _CreateControls0();
}

void ImportWindow::_CreateControls0() {
    using rt::ControlKind;
    AddControl(Record("StaticText1", ControlKind::StaticText, 15, 19, 168, 38,
                      "Enter sound-ID to be replaced by new one (range 0..322):", 10));
    AddControl(Record("EditFieldImport", ControlKind::EditField, 195, 20, 80, 22, "", 12));
    AddControl(
        Record("PushButton1", ControlKind::PushButton, 121, 110, 154, 20, "Import new sound", 12));
    AddControl(Record("PushButtonCancel", ControlKind::PushButton, 26, 110, 69, 20, "Cancel", 12));
    AddControl(Record("StaticText2", ControlKind::StaticText, 15, 66, 260, 38,
                      "...then select System-7-sound file for import:", 10));
    Find<rt::PushButton>("PushButton1")->SetAction([this] { PushButton1_Action(); });
    Find<rt::PushButton>("PushButtonCancel")->SetAction([this] { PushButtonCancel_Action(); });
}

void ImportWindow::PushButtonCancel_Action() {
    Close();
}

void ImportWindow::PushButton1_Action() {
    rt::OpenDialog dialog;
    dialog.Title = "Open System-7-Sound file";
    dialog.PromptText = "Select a System-7-Sound file to import its sound datas:";
    dialog.Filter = "special/any";
    const auto file = dialog.ShowModal();
    if (!file) return;
    const App& app = TheApp();
    // A fork closed with the main window takes nothing in: it counts as none.
    if (!IsOpenFork(app.gResFork1) || !IsOpenFork(app.gResFork2)) {
        rt::MsgBox("no resource forks defined to store the new data in.");
        return;
    }
    const std::int32_t id =
        rt::DoubleToInt32(rt::Val(Find<rt::EditField>("EditFieldImport")->Text()));
    if (id < 0) {
        rt::MsgBox("no valid sound-ID entered in edit field.");
        return;
    }
    if (id > kLastCC2Entry) {
        rt::MsgBox("WARNING: sound-ID entered is out of bounds: limit is 322, you entered: " +
                   rt::Str(id));
    }
    const std::int64_t resourceId = std::int64_t{kSoundResIdBase} + id;
    if (resourceId > std::numeric_limits<std::int16_t>::max()) {
        rt::MsgBox("sound-ID " + rt::Str(id) + " cannot be stored: its resource ID " +
                   rt::Str(resourceId) +
                   " is beyond 32767, the highest a resource fork holds. Nothing was changed.");
        return;
    }
    if (!file->Exists()) return;
    const auto chosen = file->OpenResourceFork();
    if (!chosen) {
        rt::MsgBox("no resource fork found in file " + file->AbsolutePath());
        return;
    }
    if (chosen->ResourceCount(kSndResourceType) == 0) {
        rt::MsgBox("now 'snd ' resources in found in file " + file->AbsolutePath());
        return;
    }
    // Read before anything goes: the old entry stays when the new sound cannot be had (and the
    // chosen file may be the very fork whose first sound is about to be replaced).
    const rt::Bytes sound =
        chosen->GetResource(kSndResourceType, chosen->ResourceID(kSndResourceType, 0));
    // Only a sound that "Play" can read may take the place of a playable entry.
    if (!rt::DecodeSndResource(sound)) {
        rt::MsgBox("The first 'snd ' resource of " + file->AbsolutePath() +
                   " cannot be read: it is empty or damaged. Nothing was changed.");
        return;
    }
    const auto& target = id < kForkSplitEntry ? app.gResFork1 : app.gResFork2;
    // AddResource replaces the resource of that ID, and changes nothing when the fork refuses
    // the new one (its 16 MB, say); the runtime reports a refusal once the handler is done.
    target->AddResource(sound, kSndResourceType, static_cast<std::int32_t>(resourceId),
                        "newSound" + rt::Str(id));
}

}  // namespace zerl
