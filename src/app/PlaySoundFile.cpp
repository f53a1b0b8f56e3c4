// Playing a single System 7 sound file or WAVE file from disk.
#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/FileTypeNames.h"
#include "runtime/Sound.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {

bool App::MenuPlaySys7sound_Action() {
    rt::OpenDialog dialog;
    dialog.ActionButtonCaption = "Play";
    dialog.Filter = kFileTypeSpecialAny;
    dialog.Title = "Play System-7 sound-file";
    dialog.PromptText = "Select a System-7 sound-file to play the sound.";
    const auto file = dialog.ShowModal();
    // A System 7 sound file's sound is in its resource fork. A folder goes the usual way.
    if (!file || RefuseUnreadableInput(*file, InputKind::kResourceFork)) return false;
    if (const auto sound = file->OpenAsSound()) {
        sound->Play();
    } else {
        rt::MsgBox("sorry, cannot play this file format.");
    }
    return false;
}

bool App::MenuPlayWaveSound_Action() {
    PlayAnExternalSoundFile();
    return false;
}

void App::PlayAnExternalSoundFile() {
    rt::OpenDialog dialog;
    dialog.Title = "Select a sound file to play it's sound";
    dialog.Filter = kFilterWaveOrAny;
    const auto file = dialog.ShowModal();
    if (!file || RefuseUnreadableInput(*file) || file->Directory() || !file->IsReadable()) return;
    if (const auto sound = file->OpenAsSound()) sound->Play();
}

void ZerlMainWindow::PushButtonPlayWave_Action() {
    TheApp().PlayAnExternalSoundFile();
}

}  // namespace zerl
