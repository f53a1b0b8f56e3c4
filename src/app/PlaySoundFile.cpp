// Playing a single System 7 sound file or WAVE file from disk.
#include <memory>
#include <string>

#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/FileTypeNames.h"
#include "runtime/Sound.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {
namespace {

// The file's sound, decoded after the sound that plays has gone, so that its memory serves the
// new one; nullptr when the file gives none, and then whyNot says why when it was its length or
// the system failed to read the file.
std::shared_ptr<rt::Sound> SoundInPlaceOfThePlayingOne(const rt::FolderItem& file,
                                                       std::string& whyNot) {
    rt::Sound::Stop();
    return rt::Sound::FromAnyFile(file.Path(), &whyNot);
}

}  // namespace

bool App::MenuPlaySys7sound_Action() {
    rt::OpenDialog dialog;
    dialog.ActionButtonCaption = "Play";
    dialog.Filter = kFileTypeSpecialAny;
    dialog.Title = "Play System-7 sound-file";
    dialog.PromptText = "Select a System-7 sound-file to play the sound.";
    const auto file = dialog.ShowModal();
    // A System 7 sound file's sound is in its resource fork. A folder goes the usual way.
    if (!file || RefuseUnreadableInput(*file, InputKind::kResourceFork)) return false;
    std::string whyNot;
    if (const auto sound = SoundInPlaceOfThePlayingOne(*file, whyNot)) {
        sound->Play();
    } else {
        rt::MsgBox(whyNot.empty() ? "sorry, cannot play this file format." : whyNot);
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
    if (!file || RefuseUnreadableInput(*file) || IsNoReadableFile(*file)) return;
    // Only a sound too long to be held, or a file the system could not read, is worth a word;
    // other files stay silent.
    std::string whyNot;
    if (const auto sound = SoundInPlaceOfThePlayingOne(*file, whyNot)) {
        sound->Play();
    } else if (!whyNot.empty()) {
        rt::MsgBox(whyNot);
    }
}

void ZerlMainWindow::PushButtonPlayWave_Action() {
    TheApp().PlayAnExternalSoundFile();
}

}  // namespace zerl
