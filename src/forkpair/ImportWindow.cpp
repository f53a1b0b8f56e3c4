// The "Import single sound" dialog: one entry of the open fork pair replaced by the first 'snd '
// resource of a System 7 sound file (or of any file with a resource fork).
#include "forkpair/ImportWindow.h"

#include <limits>
#include <string>

#include "app/App.h"
#include "app/ButtonBindings.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/ImportWindowLayout.h"
#include "forkpair/NewResourceFork.h"
#include "forkpair/SoundForkPair.h"
#include "macpc/FileTypeNames.h"
#include "runtime/ResourceFork.h"
#include "runtime/SndResource.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {
namespace {

// The highest entry number of the game's set.
constexpr std::int32_t kLastCC2Entry = kCC2EntryCount - 1;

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
    AddLayoutControls();
    BindControlEvents();
}

void ImportWindow::AddLayoutControls() {
    for (const auto& record : ImportWindowControls()) AddControl(record);
}

void ImportWindow::BindControlEvents() {
    static constexpr ButtonBinding<ImportWindow> kBindings[] = {
        {"PushButton1", &ImportWindow::PushButton1_Action},
        {"PushButtonCancel", &ImportWindow::PushButtonCancel_Action},
    };
    BindPushButtons<ImportWindow>(*this, kBindings);
}

void ImportWindow::PushButtonCancel_Action() {
    Close();
}

void ImportWindow::PushButton1_Action() {
    rt::OpenDialog dialog;
    dialog.Title = "Open System-7-Sound file";
    dialog.PromptText = "Select a System-7-Sound file to import its sound datas:";
    dialog.Filter = kFileTypeSpecialAny;
    const auto file = dialog.ShowModal();
    if (!file || RefuseUnreadableInput(*file, InputKind::kResourceFork)) return;
    const App& app = TheApp();
    // A fork closed with the main window takes nothing in: it counts as none.
    if (!IsOpenFork(app.gResFork1) || !IsOpenFork(app.gResFork2)) {
        rt::MsgBox("no resource forks defined to store the new data in.");
        return;
    }
    const std::string typed = Find<rt::EditField>("EditFieldImport")->Text();
    const std::int32_t id = rt::DoubleToInt32(rt::Val(typed));
    // Val makes entry 0 of an empty field or a word, whose sound would be lost for one the user
    // never asked to replace.
    if (!rt::IsNumber(typed) || id < 0) {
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
    const rt::Answer there = file->Exists();
    if (there.Failed()) {
        rt::MsgBox(there.Reason() + " Nothing was changed.");
        return;
    }
    if (there.IsNo()) return;
    const rt::OpenedFork chosen = file->OpenResourceFork();
    if (!chosen) {
        // A fork the system failed to read is not told as one that is not there.
        rt::MsgBox(chosen.SystemFailed()
                       ? chosen.Reason() + " Nothing was changed."
                       : WithReason("no resource fork found in file " + file->AbsolutePath(),
                                    chosen.Reason()));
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
    // The resource goes in as it is, compressed or not, as long as it holds a sound: one without
    // a sound header would leave the entry with nothing a Mac could play.
    if (!rt::FindSoundHeader(sound)) {
        rt::MsgBox("The first 'snd ' resource of " + file->AbsolutePath() +
                   " cannot be read: it holds no sound header. Nothing was changed.");
        return;
    }
    const auto& target = id < kForkSplitEntry ? app.gResFork1 : app.gResFork2;
    // AddResource replaces the resource of that ID, and changes nothing when the fork refuses
    // the new one (its 16 MB, say); the runtime reports a refusal once the handler is done.
    target->AddResource(sound, kSndResourceType, static_cast<std::int32_t>(resourceId),
                        "newSound" + rt::Str(id));
}

}  // namespace zerl
