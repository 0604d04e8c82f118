#pragma once
// A borderless form to place controls on, its client area painted into an image, and
// colour helpers for sampled pixels.
#include "controls/Outils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <cstdlib>

namespace controlstest {

// Lets posted messages and the events they cause run.
inline void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// 0xAARRGGBB of an opaque TColor.
inline QRgb Px(vcl::TColor c)
{
    const auto rgb = std::uint32_t(vcl::ColorToRGB(c));
    return qRgb(vcl::GetRValue(rgb), vcl::GetGValue(rgb), vcl::GetBValue(rgb));
}

inline bool Near(QRgb a, QRgb b, int tolerance = 1)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A picture of w x h pixels in one opaque colour.
inline vcl::TPicture SolidPicture(int w, int h, QRgb color)
{
    vcl::TBitmap bitmap(w, h);
    bitmap.MutableImage().fill(color);
    vcl::TPicture p;
    p.SetGraphic(&bitmap);
    return p;
}

// Bounding box of the pixels that differ from `background`, inside `area`.
inline QRect InkBox(const QImage &img, QRgb background, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!Near(img.pixel(x, y), background, 40))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Shows the form centred on the window system and gives what its window shows (saved as
// a PNG too when ZEL_CONTROLS_SCREENSHOT names one); a null image when it never showed.
inline QImage ShownImage(vcl::TForm *form)
{
    form->SetPosition(vcl::poScreenCenter);
    form->Show();
    QWidget *frame = vcl::FrameWidgetOf(form);
    if (!QTest::qWaitForWindowExposed(frame->windowHandle())) {
        ADD_FAILURE() << "the window was never exposed";
        return {};
    }
    zeltest::Settle();
    const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray path = qgetenv("ZEL_CONTROLS_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(shown.save(QString::fromLocal8Bit(path)));
    }
    return shown;
}

// Shows the form where it is and, on the X server, waits until it is the active one, so
// that keys reach it.
inline void ShowActive(vcl::TForm *form)
{
    form->Show();
    QWindow *window = vcl::FrameWidgetOf(form)->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (zeltest::OnWindowSystem()) {
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return vcl::Screen().ActiveForm() == form; }, 5000));
    }
    zeltest::Settle();
}

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        form = new vcl::TForm();
        form->SetBorderStyle(vcl::bsNone);
        form->SetColor(vcl::clWhite);
        form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        vcl::Screen().SetDpiProvider(nullptr);
        delete form;
        QCoreApplication::processEvents();
    }
    template <class T> T *Place(int left, int top, int width, int height, vcl::TWinControl *parent = nullptr)
    {
        auto *c = new T(form);
        c->SetParent(parent ? parent : form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    // The form's client area as painted now.
    QImage Shot()
    {
        vcl::TBitmap shot(form->ClientWidth(), form->ClientHeight());
        form->PaintTo(shot.DC(), 0, 0);
        return shot.Image().convertToFormat(QImage::Format_RGB32);
    }
    // The form's window, for real input.
    QWindow *Window() { return vcl::FrameWidgetOf(form)->windowHandle(); }
    // Shows the form where its bounds say and waits until it is on screen.
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    // The form and its controls as a 144-DPI monitor shows them.
    void ScaleTo144() { form->ChangeScale(144, 96, true); }
    vcl::TForm *form = nullptr;
};

} // namespace controlstest
