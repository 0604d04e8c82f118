#include "richcontrols/Didar.Classes.Timers.h"

TCursorBlinkTimer::TCursorBlinkTimer(rtl::TComponent *owner) : vcl::TTimer(owner)
{
    SetEnabled(false);
    SetInterval(5000);
    SetOnTimer([this](vcl::TTimer *) {
        if (fCallback)
            fCallback();
    });
}
