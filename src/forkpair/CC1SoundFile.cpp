// "Open CC1...": Close Combat 1's 'CC Sounds', a resource fork of 'snd ' resources, becomes
// fork #1 in place of the pair, and its sounds are listed with their own names and IDs.
#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/FileTypeNames.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

void ZerlMainWindow::PushButtonCC1Open_Action() {
    App& app = TheApp();
    rt::OpenDialog dialog;
    dialog.Title = "Open CC1 resource-fork file 'CC Sounds'";
    dialog.PromptText = "Enter name of file of the CC1 sound datas:";
    dialog.Filter = kFileTypeSpecialAny;
    auto chosen = dialog.ShowModal();
    // A failure told to the user (a file whose fork cannot be read, or that the system cannot
    // examine) leaves files, forks and listing as they were: what is held is what is shown.
    if (chosen && RefuseUnreadableInput(*chosen, InputKind::kResourceFork)) return;
    const rt::Answer there = chosen ? chosen->Exists() : rt::Answer::No();
    if (there.Failed()) {
        ReportFailure(*this, there.Reason());
        return;
    }
    app.gFile1 = std::move(chosen);
    if (!app.gFile1) return;
    if (there.IsNo()) {
        Find<rt::EditField>("EditFieldMacEntryNumber")->SetText("not found");
        return;
    }
    rt::OpenedFork opened = app.gFile1->OpenResourceFork();
    if (opened.SystemFailed()) {
        ReportFailure(*this, opened.Reason());
        return;
    }
    app.gFile2.reset();
    app.gResFork1 = opened.Fork();
    app.whyNoFork1 = opened.Reason();
    app.gResFork2.reset();
    app.whyNoFork2.clear();
    if (!app.gResFork1) return;
    const rt::ResourceFork& fork = *app.gResFork1;
    app.gNumberOfEntries = fork.ResourceCount(kSndResourceType);

    auto* paths = Find<rt::StaticText>("StaticText2");
    paths->SetText(paths->Text() + "\r" + app.gFile1->AbsolutePath() + "\r");
    Find<rt::EditField>("EditFieldMacEntryNumber")->SetText(rt::Str(app.gNumberOfEntries));

    // In the fork's own index order; "Offset" shows the ID, the names are the resources' own.
    auto* list = Find<rt::Listbox>("ListBoxMac");
    list->DeleteAllRows();
    for (std::int32_t i = 0; i < app.gNumberOfEntries; ++i) {
        list->AddRow(MakeEntryNumber(i));
        const std::int32_t row = list->LastIndex();
        const std::int32_t id = fork.ResourceID(kSndResourceType, i);
        list->SetCell(row, 1, fork.ResourceName(kSndResourceType, i));
        list->SetCell(row, 2, rt::Str(id));
        list->SetCell(row, 3, rt::Str(fork.ResourceSize(kSndResourceType, id)));
        rt::RuntimeBackgroundTask();
    }
}

}  // namespace zerl
