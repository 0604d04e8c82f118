// Clipboard text through the desktop's clipboard, with Windows' CR LF line ends.
#include "platform/vcl/Clipbrd.h"
#include "tests/support/qstring_printer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace vcl;

TEST(Clipboard, TextKeepsWindowsLineEndsAndTheDesktopGetsPlainOnes)
{
    QClipboard *desktop = QGuiApplication::clipboard();
    struct Row {
        QString put;     // by the program
        QString desktop; // what other programs see
    } rows[] = {
        {"un", "un"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\nb", "a\nb"}, // read back as given while the desktop holds it
        {"a\r\nb\nc\r", "a\nb\nc\r"},
        {"\r\n", "\n"},
        {"\r\r\nx\r", "\r\nx\r"},
        {"", ""},
    };
    for (const Row &r : rows) {
        Clipboard().SetAsText(r.put);
        EXPECT_EQ(desktop->text(), r.desktop) << r.put.toStdString();
        EXPECT_EQ(Clipboard().AsText(), r.put) << r.put.toStdString();
    }

    // Text another program put there reads with CR LF.
    struct Outside {
        QString desktop;
        QString read;
    } outside[] = {
        {"x\ny", "x\r\ny"}, {"x\r\ny\n", "x\r\ny\r\n"}, {"\n\n", "\r\n\r\n"}, {"é", "é"},
    };
    for (const Outside &o : outside) {
        desktop->setText(o.desktop);
        EXPECT_EQ(Clipboard().AsText(), o.read) << o.desktop.toStdString();
    }
}

TEST(Clipboard, FormatsAndClear)
{
    Clipboard().Open();
    Clipboard().Open();
    Clipboard().SetAsText("texte");
    Clipboard().Close();
    EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard().HasFormat(CF_UNICODETEXT));
    EXPECT_FALSE(Clipboard().HasFormat(2)); // a bitmap
    Clipboard().Close();
    Clipboard().Close();
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard().AsText(), "");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}
