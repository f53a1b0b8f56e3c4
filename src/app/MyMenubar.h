#pragma once

#include "runtime/gui/Menus.h"

namespace zerl {

// The program's one menu bar, "&Datei" and "&Bearbeiten"; the application and every main
// window share it.
class myMenubar : public rt::MenuBar {
  public:
    myMenubar();
    // The one instance, built on the first call.
    static myMenubar* Instance();
    static void Release();

  private:
    void Untitled1();
    void Untitled2();
};

}  // namespace zerl
