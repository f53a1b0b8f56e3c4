/*
 * Builds the layout records of the "Import single sound" dialog; ImportWindow::AddLayoutControls
 * adds each one to the window in the order this list returns them.
 */
#include "forkpair/ImportWindowLayout.h"

namespace zerl {
namespace {

using rt::ControlKind;
using rt::ControlRecord;

// The dialog's controls stand on the window itself, on no page of a tab panel.
ControlRecord Record(const char* name, ControlKind kind, int left, int top, int width, int height,
                     const char* text, int textSize) {
    return rt::MakeControlRecord(name, kind, 0, left, top, width, height, text, textSize);
}

}  // namespace

std::vector<ControlRecord> ImportWindowControls() {
    // ImportWindow finds EditFieldImport, PushButton1 and PushButtonCancel by these exact names,
    // so renaming one here breaks Find and the button bindings; the range 0..322 shown matches the
    // limit that PushButton1_Action warns about.
    return {
        Record("StaticText1", ControlKind::StaticText, 15, 19, 168, 38,
               "Enter sound-ID to be replaced by new one (range 0..322):", 10),
        Record("EditFieldImport", ControlKind::EditField, 195, 20, 80, 22, "", 12),
        Record("PushButton1", ControlKind::PushButton, 121, 110, 154, 20, "Import new sound", 12),
        Record("PushButtonCancel", ControlKind::PushButton, 26, 110, 69, 20, "Cancel", 12),
        Record("StaticText2", ControlKind::StaticText, 15, 66, 260, 38,
               "...then select System-7-sound file for import:", 10),
    };
}

}  // namespace zerl
