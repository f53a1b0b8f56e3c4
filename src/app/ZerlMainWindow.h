#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/gui/Controls.h"
#include "runtime/gui/Window.h"

namespace zerl {

// The main window: four tabs ("About", "Mac sound file", "PC sound file", "Error
// protocol") and the 42 controls of its layout. The operations of every subsystem are its
// methods; each subsystem folder defines the ones that belong to it.
class ZerlMainWindow : public rt::Window {
  public:
    ZerlMainWindow();

    // The open main window, or a new one when none is open.
    static ZerlMainWindow* Instance();

    // Controls by name.
    template <class T>
    T* Find(std::string_view name) const {
        return Control<T>(name);
    }
    rt::TabPanel* TabPanelMain() const { return Find<rt::TabPanel>("TabPanelMain"); }

    // Push button handlers.
    void PushButtonPCtoMAC_Action();
    void PushButtonMacToPC_Action();
    void PushButtonPlayWave_Action();

    // Menu handlers and window events.
    void AddMenuHandlers() override;
    bool _MenuImportIndex_Action();
    bool _EditCopy_Action();
    void Event_Open();
    void Event_Close();
    void Event_Resized();
    void Event_EnableMenuItems();

    // Operations of the "PC sound file" tab.
    std::int32_t ConvertMac2PC();
    std::int32_t ConvertPC2Mac();

    // The error protocol: one row per text, at the end.
    void MakeProtocol(std::string_view text);

    static std::int32_t HiByte(std::int32_t x);
    static std::int32_t HiWord(std::int32_t x);
    static std::int32_t LoByte(std::int32_t x);
    static std::int32_t LoWord(std::int32_t x);

  protected:
    void Layout() override;
    void CreateControls() override;
    void OnOpen() override { Event_Open(); }
    void OnClose() override { Event_Close(); }
    void OnResized() override { Event_Resized(); }
    void OnEnableMenuItems() override { Event_EnableMenuItems(); }

  private:
    void _CreateControls0();
    void BindControlEvents();
};

}  // namespace zerl
