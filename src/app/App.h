#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "macpc/SoundSetConstants.h"
#include "runtime/FolderItem.h"
#include "runtime/gui/Application.h"

namespace rt {
class ResourceFork;
}

namespace zerl {

// The application object: the state that every operation shares.
class App : public rt::Application {
  public:
    App();

    std::int32_t gNumberOfEntries = 0;
    std::optional<rt::FolderItem> gFile1;
    std::shared_ptr<rt::ResourceFork> gResFork1;
    std::optional<rt::FolderItem> gFile2;
    std::shared_ptr<rt::ResourceFork> gResFork2;
    // Why the fork of gFile1 / gFile2 was not found when it was opened; empty otherwise.
    std::string whyNoFork1;
    std::string whyNoFork2;
    // The name of entry k at index k; indices 0 to kMaxSoundEntries.
    std::array<std::string, kMaxSoundEntries + 1> gSoundList;
    std::int32_t gSoundListCount = 0;

    void OnEnableMenuItems() override {}
    bool MenuPlaySys7sound_Action();
    bool MenuPlayWaveSound_Action();
    bool AppleAboutmyZerl_Action();
    void ImportIndexFile();
    void PlayAnExternalSoundFile();

    QJsonObject ScriptState() const override;
    QJsonArray ScriptFileTypes() const override;
};

// The application object, from anywhere once start-up has made it.
App& TheApp();

// The name that entry k shows in the entry lists: empty beyond the loaded names.
std::string GetSoundName(std::int32_t entry);

}  // namespace zerl
