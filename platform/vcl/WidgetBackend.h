#pragma once
// The Qt back end of the window system (WindowSystem.h). Each windowed control gets two
// widgets kept for its life: the frame widget over the window rectangle (non-client paint
// and hit tests, the window scroll bars) and the client widget over the client rectangle
// (content, children, client input). A top-level window's Qt window is its client area;
// its frame is the model's alone. One event filter turns the widgets' Qt events into the
// control's messages; Qt's size hints are ignored: the model's bounds are the truth for
// what the program sets, and what the window system does flows back as messages.
//
// The model never includes this header: the Qt dialogs and the tests do, to reach the
// widgets of a control.
#include "platform/vcl/Controls.h"

#include <Qt>

class QWidget;
class QScrollBar;
class QString;

namespace vcl {

// The widgets of a windowed control (never null while the control lives).
QWidget *FrameWidgetOf(const TWinControl *control);
QWidget *ClientWidgetOf(const TWinControl *control);
QScrollBar *ScrollBarOf(const TWinControl *control, int bar);

// The virtual key of a Qt key (0 when it has none) and the character the system's
// translation gives for it (0 for none).
WORD VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
char16_t CharCodeOf(WORD virtualKey, Qt::KeyboardModifiers modifiers, const QString &text);

// The Qt window that dialogs (message boxes, pickers) take as their owner: the active
// form's, else the main form's; null when no form is shown.
QWidget *DialogOwnerWindow();

} // namespace vcl
