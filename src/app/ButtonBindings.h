#pragma once

#include <span>

#include "runtime/gui/Controls.h"

namespace zerl {

// A push button of a window, found by name, and the window's method that handles its Action.
template <class WindowClass>
struct ButtonBinding {
    const char* control;
    void (WindowClass::*handler)();
};

// Binds each button's Action to its handler on the window.
template <class WindowClass>
void BindPushButtons(WindowClass& window, std::span<const ButtonBinding<WindowClass>> bindings) {
    for (const auto& binding : bindings) {
        auto handler = binding.handler;
        window.template Find<rt::PushButton>(binding.control)->SetAction([&window, handler] {
            (window.*handler)();
        });
    }
}

}  // namespace zerl
