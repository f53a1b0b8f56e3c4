#pragma once

// Internal to the GUI runtime: our texts are UTF-8 std::strings, Qt's are QStrings.

#include <QString>
#include <string_view>

namespace rt {

inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace rt
