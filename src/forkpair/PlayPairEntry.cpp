// "Open...", "Play" and the sound pop-up: the sound fork pair reopened, and its entries played
// by number or by name.
#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/SoundForkPair.h"
#include "macpc/FileTypeNames.h"
#include "runtime/ResourceFork.h"
#include "runtime/SndResource.h"
#include "runtime/Sound.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {
namespace {

// A file whose fork cannot be read counts as none chosen, once the user was told: the players
// then answer "no file for input selected" instead of playing the forks held before.
std::optional<rt::FolderItem> AskPairFile(const char* title, const char* prompt) {
    rt::OpenDialog dialog;
    dialog.Title = title;
    dialog.PromptText = prompt;
    dialog.Filter = kFileTypeSpecialAny;
    auto file = dialog.ShowModal();
    if (file && RefuseUnreadableInput(*file, InputKind::kResourceFork)) file.reset();
    return file;
}

}  // namespace

void ZerlMainWindow::PushButtonOpen_Action() {
    App& app = TheApp();
    app.gFile1 = AskPairFile("Open resource-fork file #1",
                             "Enter name of file where the first part of the sound datas was "
                             "stored:");
    if (!app.gFile1 || !app.gFile1->Exists()) return;
    app.gFile2 = AskPairFile("Open resource-fork file #2",
                             "Enter name of file where the second part of the sound datas was "
                             "stored:");
    if (!app.gFile2) return;
    auto* entryNumber = Find<rt::EditField>("EditFieldMacEntryNumber");
    if (!app.gFile2->Exists()) {
        entryNumber->SetText("not found");
        return;
    }
    // The forks held before are dropped, not closed: whoever else holds them keeps them.
    app.whyNoFork1.clear();
    app.whyNoFork2.clear();
    bool unread1 = false;
    bool unread2 = false;
    app.gResFork1 = app.gFile1->OpenResourceFork(&app.whyNoFork1, &unread1);
    app.gResFork2 = app.gFile2->OpenResourceFork(&app.whyNoFork2, &unread2);
    // A fork the system failed to read is no fork missing: the user hears of it now, and the
    // pair is not shown as opened.
    std::string failures;
    for (const auto& [unread, why] :
         {std::pair{unread1, &app.whyNoFork1}, {unread2, &app.whyNoFork2}}) {
        if (unread) failures += (failures.empty() ? "" : "\n") + *why;
    }
    if (!failures.empty()) {
        ReportFailure(*this, failures);
        return;
    }
    auto* label = Find<rt::StaticText>("StaticText2");
    label->SetText(label->Text() + "\r" + app.gFile1->AbsolutePath() + "\r" +
                   app.gFile2->AbsolutePath());
    entryNumber->SetText(rt::Str(app.gNumberOfEntries));
}

void ZerlMainWindow::PushButtonPlay_Action() {
    const double entry = rt::Val(Find<rt::EditField>("EditFieldMacEntryNumber")->Text());
    PlayPairEntry(entry);
}

void ZerlMainWindow::PopupMenuPlay_Change() {
    PlayPairEntry(Find<rt::PopupMenu>("PopupMenuPlay")->ListIndex());
}

namespace {

// What a player says of an entry it does not play: a sound that is there is never "not found".
std::string WhyNotPlayed(const rt::SndRefusal& refusal, const std::string& entry) {
    using Refused = rt::SndRefusal::Kind;
    switch (refusal.kind) {
        case Refused::kNoResource:
            break;
        case Refused::kNoSoundHeader:
            return "Sound " + entry +
                   " cannot be played: its 'snd ' resource holds no sound header.";
        case Refused::kCompressed:
            return "Sound " + entry + " is compressed (" + refusal.what +
                   "); only uncompressed sounds are played.";
        case Refused::kUnsupported:
            return "Sound " + entry + " cannot be played: " + refusal.what + ".";
    }
    return "Sound not found " + entry;
}

}  // namespace

void ZerlMainWindow::PlayPairEntry(double entry) {
    const App& app = TheApp();
    if (!app.gFile1 || !app.gFile2) {
        rt::MsgBox("no file for input selected");
        return;
    }
    if (!app.gFile1->Exists() || !app.gFile2->Exists()) return;
    // Compared as a double: 160.5 belongs to file #2.
    const bool first = entry <= kForkSplitEntry - 1;
    const auto& fork = first ? app.gResFork1 : app.gResFork2;
    const auto& file = first ? *app.gFile1 : *app.gFile2;
    if (!fork) {
        rt::MsgBox(WithReason(
            "resource fork not found: " + file.AbsolutePath() + " or opened by another program.",
            first ? app.whyNoFork1 : app.whyNoFork2));
        return;
    }
    // A closed fork answers like one without resources: the sound is not found.
    const auto sound = fork->GetSound(rt::DoubleToInt32(entry + kSoundResIdBase));
    if (!sound) {
        rt::MsgBox(WhyNotPlayed(sound.Refusal(), rt::Str(entry)));
        return;
    }
    (*sound)->Play();
}

}  // namespace zerl
