#include "runtime/gui/Runtime.h"

#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <csignal>
#include <exception>
#include <vector>

#include "runtime/AudioOutput.h"
#include "runtime/ResourceFork.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Script.h"

namespace rt {
namespace {

std::vector<std::function<void()>>& AfterHandlerHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

int handlerDepth = 0;
constexpr qint64 kBackgroundTaskInterval = 50;  // milliseconds
// Since the last pass of the background task, or since the running handler began.
QElapsedTimer sinceLastPass;

}  // namespace

void RuntimeBackgroundTask() {
    // Painting twenty times a second shows progress well; more often only costs time (a
    // repaint of the window with its lists takes milliseconds).
    if (sinceLastPass.isValid() && sinceLastPass.elapsed() < kBackgroundTaskInterval) return;
    sinceLastPass.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool HandlerRunning() {
    return handlerDepth > 0;
}

void AddAfterHandlerHook(std::function<void()> hook) {
    AfterHandlerHooks().push_back(std::move(hook));
}

void RunHandler(const std::function<void()>& handler) {
    // The first pass comes a full interval into the work: a handler done sooner is painted
    // once, when it returns, rather than also in the half-done state of its first steps.
    if (handlerDepth == 0) sinceLastPass.start();
    ++handlerDepth;
    struct Leave {
        ~Leave() { --handlerDepth; }
    } leave;
    try {
        handler();
    } catch (const ScriptAbort&) {
        throw;
    } catch (const std::exception& error) {
        if (ScriptActive()) {
            TranscriptLine(std::string("error unhandled exception: ") + error.what());
        } else {
            QMessageBox::critical(DialogParent(), QString(),
                                  QStringLiteral("An unexpected error occurred: %1")
                                      .arg(QString::fromUtf8(error.what())));
        }
    }
    if (handlerDepth == 1) {
        for (const auto& hook : AfterHandlerHooks()) hook();
    }
}

QApplication& RuntimeInit(int& argc, char** argv) {
    static QApplication* application = nullptr;
    if (!application) {
        // A write past the user's file-size limit would otherwise end the program at once,
        // leaving no word of why; ignored, it fails with EFBIG and is told like a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sound entries are read and written one at a time, each up to many megabytes. Kept on
        // the heap, the memory of one entry serves the next instead of being mapped, faulted in
        // and unmapped again for every entry.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        application = new QApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("MyZerl"));
        // Changes to open resource forks reach the disk when each handler returns, so that a
        // crash loses at most the work of one handler.
        AddAfterHandlerHook([] {
            std::string error;
            if (!ResourceFork::FlushAll(&error)) MsgBox(error);
        });
        // A machine without a usable audio device: said once, not at every sound that stays
        // silent.
        AudioOutput::SetUnavailableHandler([](const std::string& reason) {
            MsgBox("No sound can be played: no audio device could be opened (" + reason + ").");
        });
        StartScriptIfRequested();
    }
    return *application;
}

QPixmap GetAppPicture(int id) {
    return QPixmap(QStringLiteral(":/pictures/%1.png").arg(id));
}

}  // namespace rt
