/*
 * Holds the application object's shared state and how scripts read it: a new App clears the entry
 * count, both files and forks and the name list; TheApp reaches it through the runtime's instance;
 * GetSoundName and ScriptState read the name list, each bounded by both the loaded count and the
 * array's size.
 */
#include "app/App.h"

#include "app/FileTypes.h"
#include "app/MainWindowLayout.h"
#include "app/ZerlMainWindow.h"
#include "runtime/ResourceFork.h"

namespace zerl {

// Clearing here means every new application object starts with no entries, files or forks,
// whatever an earlier one held.
App::App() {
    gNumberOfEntries = 0;
    gFile1.reset();
    gResFork1.reset();
    gFile2.reset();
    gResFork2.reset();
    gSoundListCount = 0;
}

App& TheApp() {
    // The cast is unchecked, so the runtime's instance must already exist and be an App.
    return static_cast<App&>(*rt::Application::Instance());
}

std::string GetSoundName(std::int32_t entry) {
    const App& app = TheApp();
    // Both bounds are needed: a count larger than the array, such as kMaxSoundEntries + 2, still
    // yields empty rather than reading past the end.
    if (entry < 0 || entry >= app.gSoundListCount ||
        static_cast<std::size_t>(entry) >= app.gSoundList.size()) {
        return {};
    }
    return app.gSoundList[static_cast<std::size_t>(entry)];
}

bool App::AppleAboutmyZerl_Action() {
    ZerlMainWindow::Instance()->Show();
    ZerlMainWindow::Instance()->TabPanelMain()->SetValue(kAboutTab);
    return false;
}

namespace {
QJsonValue FileOrNull(const std::optional<rt::FolderItem>& file) {
    return file ? QJsonValue(QString::fromStdString(file->AbsolutePath())) : QJsonValue();
}
// No fork gives JSON null; otherwise "open" or "closed".
QJsonValue ForkState(const std::shared_ptr<rt::ResourceFork>& fork) {
    if (!fork) return QJsonValue();
    return fork->IsClosed() ? QStringLiteral("closed") : QStringLiteral("open");
}
}  // namespace

QJsonObject App::ScriptState() const {
    QJsonObject state;
    state["gNumberOfEntries"] = gNumberOfEntries;
    state["gSoundListCount"] = gSoundListCount;
    QJsonArray names;
    // Stops at index kMaxSoundEntries, the array's last slot, even when the count claims more.
    for (std::int32_t k = 0; k < gSoundListCount && k <= kMaxSoundEntries; ++k) {
        names.append(QString::fromStdString(gSoundList[static_cast<std::size_t>(k)]));
    }
    state["gSoundList"] = names;
    state["gFile1"] = FileOrNull(gFile1);
    state["gFile2"] = FileOrNull(gFile2);
    state["gResFork1"] = ForkState(gResFork1);
    state["gResFork2"] = ForkState(gResFork2);
    return state;
}

QJsonArray App::ScriptFileTypes() const {
    return DescribeFileTypes();
}

}  // namespace zerl
