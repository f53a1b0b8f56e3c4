#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "runtime/FolderItem.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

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

// A scripted run driven from inside the process, as the operation fuzz targets drive the
// program: there is no script file; the caller runs the commands one at a time, and each
// transcript line goes to sink as the transcript would hold it. A dialog for which no answer is
// queued is cancelled (and transcribed so) instead of ending the run. Each call begins afresh:
// answers still queued are dropped.
void BeginInProcessScript(std::function<void(std::string_view line)> sink);
// Ends it: dialogs and message boxes are shown on screen again.
void EndInProcessScript();

// Runs one command of a script (without the settling that follows each in a scripted run).
// Nothing when it ran; otherwise why a scripted run would have ended there (a line it cannot
// run, a disabled menu item), with the exit status it would have had.
std::optional<ScriptAbort> RunScriptCommand(std::string_view line);

}  // namespace rt
