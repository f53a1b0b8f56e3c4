#pragma once

#include <optional>
#include <string_view>

#include "runtime/FolderItem.h"
#include "runtime/gui/Dialogs.h"

namespace rt {

// Scripted runs: with ZERL_SCRIPT=FILE the program runs the commands of FILE once it has
// started and quits at their end; ZERL_TRANSCRIPT=FILE receives the transcript (standard
// output by default). Dialogs then take queued answers instead of waiting for a person.
void StartScriptIfRequested();
// Called as the event loop starts: the script's commands run from there.
void ScheduleScriptRun();

// The queued answer for a dialog of that kind: a path, or nothing for a cancel. Ends the run
// (ScriptAbort, exit status 3) when no answer is queued for it.
std::optional<FolderItem> TakeScriptDialogAnswer(DialogKind kind, std::string_view title);

}  // namespace rt
