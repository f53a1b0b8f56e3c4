/*
 * Instance() gives the newest application, and its destructor clears it only if no newer one has
 * replaced it. Handlers are kept by item name under a transparent comparator, so lookups by
 * string_view build no string.
 */
#include "runtime/gui/Application.h"

#include <QApplication>

#include "runtime/gui/Script.h"

namespace rt {
namespace {
Application* instance = nullptr;
}

Application::Application() {
    instance = this;
}

Application::~Application() {
    if (instance == this) instance = nullptr;
}

Application* Application::Instance() {
    return instance;
}

void Application::AddMenuHandler(std::string_view itemName, std::function<bool()> handler) {
    menuHandlers_[std::string(itemName)] = std::move(handler);
}

bool Application::RunMenuHandler(std::string_view itemName) {
    const auto found = menuHandlers_.find(itemName);
    if (found == menuHandlers_.end()) return false;
    // The handler is copied first, so one that rebinds its own item name does not destroy the
    // function it is running in.
    const auto handler = found->second;
    handler();
    return true;
}

bool Application::HasMenuHandler(std::string_view itemName) const {
    return menuHandlers_.contains(itemName);
}

int Application::Run() {
    ScheduleScriptRun();
    return QApplication::exec();
}

void Application::Quit(int status) {
    quitting_ = true;
    QCoreApplication::exit(status);
}

}  // namespace rt
