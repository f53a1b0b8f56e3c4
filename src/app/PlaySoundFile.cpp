// Playing a single System 7 sound file or WAVE file from disk.
#include <memory>
#include <string>

#include "app/App.h"
#include "app/ZerlMainWindow.h"
#include "macpc/FileTypeNames.h"
#include "runtime/PlainFile.h"
#include "runtime/Sound.h"
#include "runtime/gui/Dialogs.h"

namespace zerl {
namespace {

// A pipe or a device chosen as the sound file would never give a sound, and reading one could
// wait for good: the user is told and nothing plays. A folder goes the usual way of each handler.
bool RefusedAsNoPlainFile(const rt::FolderItem& file) {
    if (file.Directory() || !rt::IsThereButNotPlainFile(file.Path())) return false;
    rt::MsgBox(rt::NotAPlainFileText(file.Path()));
    return true;
}

// The file's sound, decoded after the sound that plays has gone, so that its memory serves the
// new one; nullptr when the file gives none, and then tooLong says why when it was its length.
std::shared_ptr<rt::Sound> SoundInPlaceOfThePlayingOne(const rt::FolderItem& file,
                                                       std::string& tooLong) {
    rt::Sound::Stop();
    return rt::Sound::FromAnyFile(file.Path(), &tooLong);
}

}  // namespace

bool App::MenuPlaySys7sound_Action() {
    rt::OpenDialog dialog;
    dialog.ActionButtonCaption = "Play";
    dialog.Filter = kFileTypeSpecialAny;
    dialog.Title = "Play System-7 sound-file";
    dialog.PromptText = "Select a System-7 sound-file to play the sound.";
    const auto file = dialog.ShowModal();
    if (!file || RefusedAsNoPlainFile(*file)) return false;
    std::string tooLong;
    if (const auto sound = SoundInPlaceOfThePlayingOne(*file, tooLong)) {
        sound->Play();
    } else {
        rt::MsgBox(tooLong.empty() ? "sorry, cannot play this file format." : tooLong);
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
    if (!file || file->Directory() || RefusedAsNoPlainFile(*file) || !file->IsReadable()) return;
    // Only a sound too long to be held is worth a word; other files stay silent.
    std::string tooLong;
    if (const auto sound = SoundInPlaceOfThePlayingOne(*file, tooLong)) {
        sound->Play();
    } else if (!tooLong.empty()) {
        rt::MsgBox(tooLong);
    }
}

void ZerlMainWindow::PushButtonPlayWave_Action() {
    TheApp().PlayAnExternalSoundFile();
}

}  // namespace zerl
