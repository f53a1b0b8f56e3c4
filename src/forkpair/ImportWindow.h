#pragma once

#include <string_view>

#include "runtime/gui/Window.h"

namespace zerl {

// The "Import single sound" dialog: replaces one entry of the open fork pair by the first 'snd '
// resource of a file the user chooses. Not modal; one at a time.
class ImportWindow : public rt::Window {
  public:
    ImportWindow();

    // The open dialog, or a new one when none is open.
    static ImportWindow* Instance();

    template <class T>
    T* Find(std::string_view name) const {
        return Control<T>(name);
    }

    void PushButton1_Action();
    void PushButtonCancel_Action();

  protected:
    void Layout() override;
    void CreateControls() override;
    void AddMenuHandlers() override {}

  private:
    void AddLayoutControls();
    void BindControlEvents();
};

}  // namespace zerl
