#pragma once

#include <vector>

#include "runtime/gui/Controls.h"

namespace zerl {

inline constexpr int kImportWindowWidth = 295;
inline constexpr int kImportWindowHeight = 146;
inline constexpr int kImportWindowMinSize = 64;
inline constexpr int kImportWindowMaxSize = 32000;

// The layout records of the "Import single sound" dialog's five controls, in creation order.
std::vector<rt::ControlRecord> ImportWindowControls();

}  // namespace zerl
