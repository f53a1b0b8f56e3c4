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
    app.gFile1 = dialog.ShowModal();
    // One whose fork cannot be read counts as none chosen, once the user was told.
    if (app.gFile1 && RefuseUnreadableInput(*app.gFile1, InputKind::kResourceFork)) {
        app.gFile1.reset();
    }
    if (!app.gFile1) return;
    if (!app.gFile1->Exists()) {
        Find<rt::EditField>("EditFieldMacEntryNumber")->SetText("not found");
        return;
    }
    app.gFile2.reset();
    app.whyNoFork1.clear();
    app.whyNoFork2.clear();
    bool unread = false;
    app.gResFork1 = app.gFile1->OpenResourceFork(&app.whyNoFork1, &unread);
    app.gResFork2.reset();
    // A fork the system failed to read is told; the listing stays as it was.
    if (unread) ReportFailure(*this, app.whyNoFork1);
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
