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

// The file chosen in a dialog of "Open...": nothing when the user cancelled; refused when it
// cannot be read for its fork (the user was told).
struct PairFileChoice {
    std::optional<rt::FolderItem> file;
    bool refused = false;
};

PairFileChoice AskPairFile(const char* title, const char* prompt) {
    rt::OpenDialog dialog;
    dialog.Title = title;
    dialog.PromptText = prompt;
    dialog.Filter = kFileTypeSpecialAny;
    auto file = dialog.ShowModal();
    const bool refused = file && RefuseUnreadableInput(*file, InputKind::kResourceFork);
    return {std::move(file), refused};
}

}  // namespace

void ZerlMainWindow::PushButtonOpen_Action() {
    App& app = TheApp();
    // A failure told to the user leaves the pair as it was, files, forks, label and count: the
    // program then holds no pair that the label does not show.
    const std::optional<rt::FolderItem> earlierFile1 = app.gFile1;
    const std::optional<rt::FolderItem> earlierFile2 = app.gFile2;
    const auto fail = [&](const std::string& text) {
        app.gFile1 = earlierFile1;
        app.gFile2 = earlierFile2;
        if (!text.empty()) ReportFailure(*this, text);
    };
    const PairFileChoice first = AskPairFile("Open resource-fork file #1",
                                             "Enter name of file where the first part of the "
                                             "sound datas was stored:");
    if (first.refused) return fail({});
    app.gFile1 = first.file;
    if (!app.gFile1) return;
    const rt::Answer there1 = app.gFile1->Exists();
    if (there1.Failed()) return fail(there1.Reason());
    if (there1.IsNo()) return;
    const PairFileChoice second = AskPairFile("Open resource-fork file #2",
                                              "Enter name of file where the second part of the "
                                              "sound datas was stored:");
    if (second.refused) return fail({});
    app.gFile2 = second.file;
    if (!app.gFile2) return;
    auto* entryNumber = Find<rt::EditField>("EditFieldMacEntryNumber");
    const rt::Answer there2 = app.gFile2->Exists();
    if (there2.Failed()) return fail(there2.Reason());
    if (there2.IsNo()) {
        entryNumber->SetText("not found");
        return;
    }
    const rt::OpenedFork fork1 = app.gFile1->OpenResourceFork();
    const rt::OpenedFork fork2 = app.gFile2->OpenResourceFork();
    // A fork the system failed to read is no fork missing: the user hears of it now, and the
    // pair is not shown as opened.
    std::string failures;
    for (const rt::OpenedFork* fork : {&fork1, &fork2}) {
        if (fork->SystemFailed()) failures += (failures.empty() ? "" : "\n") + fork->Reason();
    }
    if (!failures.empty()) return fail(failures);
    // The forks held before are dropped, not closed: whoever else holds them keeps them.
    app.gResFork1 = fork1.Fork();
    app.whyNoFork1 = fork1.Reason();
    app.gResFork2 = fork2.Fork();
    app.whyNoFork2 = fork2.Reason();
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
    // A file that is not there ends it silently; one the system cannot examine is told.
    for (const rt::FolderItem* file : {&*app.gFile1, &*app.gFile2}) {
        const rt::Answer there = file->Exists();
        if (ToldFailure(there) || there.IsNo()) return;
    }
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
