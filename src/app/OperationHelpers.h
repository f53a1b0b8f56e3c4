#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/BinaryStream.h"
#include "runtime/FolderItem.h"

namespace zerl {

class ZerlMainWindow;

// The save dialog of an operation; nothing when the user cancelled. An empty button caption
// keeps the dialog's own.
std::optional<rt::FolderItem> AskSaveFile(std::string_view title, std::string_view promptText,
                                          std::string_view suggestedFileName,
                                          std::string_view actionButtonCaption = {});

// The folder dialog of an operation (the folder it writes into or reads from), with the button
// "Select" and no initial folder; nothing when the user cancelled.
std::optional<rt::FolderItem> AskFolder(std::string_view title, std::string_view promptText);

// A progress bar's value for entry i of n on a scale of 100: i / n * 100, truncated.
std::int32_t SetProgressPercent(std::int32_t i, std::int32_t n);

// Whether output names the very file input is (by a link or another spelling of the path
// too); writing it would destroy the data being read.
bool IsSameFile(const rt::FolderItem& input, const rt::FolderItem& output);

// What we tell the user when the chosen output is the input file.
std::string OutputReplacesInputText(const rt::FolderItem& output);

// Tells the user why an operation stopped: a message box, then the same line in the protocol.
// The handler learns of it too and shows the text in place of its closing line (see
// ZerlMainWindow::RunWithClosingLine). For failures only: a warning after which the operation
// goes on is a message box or a protocol line of its own.
void ReportFailure(ZerlMainWindow& window, const std::string& text);

// What we tell the user when writing output failed: the stream's own words, which name the
// file (the input, when it gave fewer bytes than it held at first), and that nothing took the
// output's name.
std::string WriteFailureText(const rt::BinaryStream& out, const rt::FolderItem& output);

}  // namespace zerl
