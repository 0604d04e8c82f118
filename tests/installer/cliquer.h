#pragma once
// A click at a control's centre, sent to its form's window as a user's click comes (the
// layer routes it to the control under the point).
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zeltest {

inline void CliquerControle(vcl::TCustomForm *fiche, vcl::TControl *controle)
{
    const vcl::TPoint centre = controle->ClientToScreen({controle->Width() / 2, controle->Height() / 2});
    const vcl::TPoint origine = fiche->ClientOrigin();
    QTest::mouseClick(vcl::FrameWidgetOf(fiche)->windowHandle(), Qt::LeftButton, {},
                      QPoint(centre.X - origine.X, centre.Y - origine.Y));
    QCoreApplication::processEvents();
}

} // namespace zeltest
