#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {

// Lets pending paint events through (never user input, so no handler can start inside
// another). Cheap when called often: it does real work at most every few milliseconds.
void RuntimeBackgroundTask();

// Every event handler of the program runs through this: the handler, then the work that
// follows every handler (pending resource fork changes written, menus brought up to date).
// An exception that escapes a handler is reported instead of ending the program.
void RunHandler(const std::function<void()>& handler);

// True while an event handler runs (the window system's own events can still arrive then,
// through RuntimeBackgroundTask).
bool HandlerRunning();

// Work to do after every handler, in the order added (the fork write-back registers here).
void AddAfterHandlerHook(std::function<void()> hook);

// The transcript of a scripted run (see Script.h); does nothing outside one.
bool ScriptActive();
void TranscriptLine(std::string_view line);
// A text as the transcript writes it: line breaks as \r and \n.
std::string TranscriptText(std::string_view text);

// Thrown to end a scripted run from inside a handler (a dialog with no answer queued, a
// disabled menu item); the script runner catches it after the stack has unwound.
struct ScriptAbort {
    int exitStatus;
    std::string reason;
};

}  // namespace rt

class QApplication;
class QPixmap;

namespace rt {

// Starts the runtime: the Qt application object, and the scripted run when ZERL_SCRIPT names
// a file. Call first in main().
QApplication& RuntimeInit(int& argc, char** argv);

// Picture number id of the program's own resources; a null picture when there is none.
QPixmap GetAppPicture(int id);

}  // namespace rt
