#pragma once

#include <QPixmap>
#include <cstdint>
#include <vector>

#include "runtime/gui/Controls.h"

namespace zerl {

inline constexpr int kMainWindowWidth = 420;
inline constexpr int kMainWindowHeight = 590;
inline constexpr int kMainWindowMinWidth = 420;
inline constexpr int kMainWindowMinHeight = 480;
inline constexpr int kMainWindowMaxSize = 32000;
inline constexpr int kLogoPictureId = 168;

// The pages of TabPanelMain, as its Value counts them.
inline constexpr std::int32_t kAboutTab = 0;
inline constexpr std::int32_t kMacSoundFileTab = 1;
inline constexpr std::int32_t kPcSoundFileTab = 2;
inline constexpr std::int32_t kErrorProtocolTab = 3;

// The logo of the "About" tab, picture 168 of the program's resources (transparent PNG).
const QPixmap& MyZerl301Icon129();
void ReleaseLogoPicture();

// The layout records of the main window's 42 controls, in creation order.
std::vector<rt::ControlRecord> MainWindowControls();

}  // namespace zerl
