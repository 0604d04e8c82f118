// The wrapping, self-sizing, hot-tracking check box and the link label with its opener:
// only web and mail addresses reach it, and the default one runs xdg-open (or its stand-in)
// from an argument vector.
#include "controls/VivuRivizo.CheckBox.h"
#include "platform/vcl/FormReader.h"
#include "tests/controls/controls_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class CheckBoxTest : public FormFixture {
protected:
    // Nothing is drawn on this 4 by 4 bitmap; its canvas is there to measure with the control's
    // font, so expected sizes follow whichever font the machine resolves.
    int TextWidth(const TFont &font, const QString &text)
    {
        TBitmap b(4, 4);
        b.Canvas().SetFont(font);
        return b.Canvas().TextWidth(text);
    }
    int TextHeight(const TFont &font)
    {
        TBitmap b(4, 4);
        b.Canvas().SetFont(font);
        return b.Canvas().TextHeight(QStringLiteral("0"));
    }
};

// Records what would have been opened, for the test's lifetime.
class RecordingOpener {
public:
    // The installed function holds `this`, so the recorder has to stay at one address while it is
    // in place. It returns true, which lets OpenUrlInBrowser report success for an address it lets
    // through.
    RecordingOpener()
    {
        fFormer = SetUrlOpener([this](const QString &url) {
            opened << url;
            return true;
        });
    }
    // Putting the former opener back also drops the function that points into this object; left
    // installed, it would write to a dead list.
    ~RecordingOpener() { SetUrlOpener(fFormer); }
    QStringList opened;

private:
    TUrlOpener fFormer;
};

} // namespace

TEST_F(CheckBoxTest, AutoSizeFollowsTheCaption)
{
    auto *check = Place<TPersoCheckBox>(10, 10, 60, 17);
    check->HandleNeeded(); // the window's styles come from CreateParams
    EXPECT_FALSE(check->AutoSize()) << "the constructor's value";
    const QString caption = QStringLiteral("Se souvenir de moi");
    check->SetCaption(caption);
    check->SetAutoSize(true);
    const int line = TextHeight(check->Font());
    EXPECT_EQ(check->Width(), 20 + TextWidth(check->Font(), caption)) << "the box's room and the caption";
    EXPECT_EQ(check->Height(), line + 4);

    // a longer caption widens it again
    check->SetCaption(caption + QStringLiteral(" sur cet ordinateur"));
    EXPECT_EQ(check->Width(), 20 + TextWidth(check->Font(), check->Caption()));

    // multi-line: the width stays, the height takes the wrapped lines
    check->SetAutoSize(false);
    // AutoSize is off while the width is set by hand: 90 pixels less the 20 for the box leave 70
    // for the text, too little for this caption on one line.
    check->SetWidth(90);
    check->SetMultiLine(true);
    EXPECT_TRUE(check->WordWrap());
    EXPECT_TRUE(check->Params().Style & BS_MULTILINE);
    check->SetAutoSize(true);
    EXPECT_EQ(check->Width(), 90);
    EXPECT_GE(check->Height(), 2 * line + 4);
    const int wrapped = check->Height();
    check->SetWidth(400);
    check->AdjustSize();
    EXPECT_EQ(check->Height(), line + 4) << "one line once it fits";
    EXPECT_LT(check->Height(), wrapped);

    check->SetMultiLine(false);
    EXPECT_FALSE(check->Params().Style & BS_MULTILINE);
    EXPECT_TRUE(check->Params().Style & BS_TOP);
}

TEST_F(CheckBoxTest, HotTrackingPutsTheFontBack)
{
    auto *check = Place<TPersoCheckBox>(10, 10, 150, 17);
    check->SetCaption(QStringLiteral("Se souvenir de moi"));
    ASSERT_TRUE(check->ParentFont());
    const TColor before = check->Font().Color();

    check->Perform(CM_MOUSEENTER);
    EXPECT_EQ(check->Font().Color(), before) << "no hot tracking unless asked";
    check->Perform(CM_MOUSELEAVE);

    check->SetHotTrack(true);
    check->Perform(CM_MOUSEENTER);
    EXPECT_EQ(check->Font().Color(), clHighlight);
    EXPECT_TRUE(check->Font().Style().testFlag(fsUnderline));
    check->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(check->Font().Color(), before);
    EXPECT_FALSE(check->Font().Style().testFlag(fsUnderline));
    EXPECT_TRUE(check->ParentFont()) << "the parent's font again";

    // an underline of its own stays; no link look leaves the style alone
    check->Font().SetStyle(TFontStyles(fsUnderline));
    // An underline set before the enter must survive the leave, so the leave has to restore a
    // remembered style, not simply strip the underline.
    check->Perform(CM_MOUSEENTER);
    check->Perform(CM_MOUSELEAVE);
    EXPECT_TRUE(check->Font().Style().testFlag(fsUnderline));
    check->Font().SetStyle({});
    check->SetHotTrackLink(false);
    check->SetHotTrackColor(clRed);
    check->Perform(CM_MOUSEENTER);
    EXPECT_EQ(check->Font().Color(), clRed);
    EXPECT_FALSE(check->Font().Style().testFlag(fsUnderline));
    check->Perform(CM_MOUSELEAVE);
}

TEST_F(CheckBoxTest, OnlyWebAndMailAddressesOpen)
{
    struct {
        const char *url;
        bool opens;
    } rows[] = {
        {"https://www.example.com/aide?page=1", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/", true},
        {"https://example.com/guide d'installation", true},
        {"mailto:support@example.com", true},
        {"", false},
        {"/usr/bin/xterm", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/f", false},
        {"http://", false},
        {"mailto:", false},
        {"-display :1", false},
        {"example.com", false},
    };
    RecordingOpener opener;
    for (const auto &row : rows) {
        const QString url = QString::fromLatin1(row.url);
        EXPECT_EQ(IsOpenableUrl(url), row.opens) << row.url;
        opener.opened.clear();
        EXPECT_EQ(OpenUrlInBrowser(url), row.opens) << row.url;
        const QString encoded = QUrl(url).toString(QUrl::FullyEncoded);
        EXPECT_EQ(opener.opened, row.opens ? QStringList{encoded} : QStringList{}) << row.url;
    }
}

TEST_F(CheckBoxTest, LinkLabelClickOpensItsAddressAfterOnClick)
{
    RecordingOpener opener;
    auto *link = Place<TPersoUrlLabel>(10, 10, 10, 10);
    link->SetCaption(QStringLiteral("Aide en ligne"));
    EXPECT_EQ(link->Cursor(), crHandPoint);
    EXPECT_TRUE(link->AutoSize());
    QStringList order;
    // The handler notes how many addresses had been opened when it ran. Had the opener gone first,
    // the note would read 1 instead of 0.
    link->OnClick = [&](TControl *) { order << QStringLiteral("OnClick (%1 opened)").arg(opener.opened.size()); };

    link->Click();
    EXPECT_EQ(order, QStringList{"OnClick (0 opened)"});
    EXPECT_TRUE(opener.opened.isEmpty()) << "no address: OnClick only";

    link->SetUrl(QStringLiteral("https://www.example.com/aide"));
    // A press and a release at the same point take the mouse path, where the earlier call to
    // Click() went straight to the action.
    link->Perform(WM_LBUTTONDOWN, 0, PointToLParam({2, 2}));
    link->Perform(WM_LBUTTONUP, 0, PointToLParam({2, 2}));
    EXPECT_EQ(order.last(), QStringLiteral("OnClick (0 opened)")) << "OnClick runs before the opener";
    EXPECT_EQ(opener.opened, QStringList{"https://www.example.com/aide"});

    link->SetUrl(QStringLiteral("/bin/sh"));
    link->Click();
    EXPECT_EQ(opener.opened.size(), 1) << "a path is never opened";
}

TEST_F(CheckBoxTest, LinkLabelHoverShowsTheLinkLook)
{
    auto *link = Place<TPersoUrlLabel>(10, 10, 10, 10);
    link->SetCaption(QStringLiteral("Aide en ligne"));
    // Bold and green differ from the plain look, so the leave must bring back what the font was,
    // not a default. During the hover the underline is added to the bold rather than replacing it.
    link->Font().SetStyle(TFontStyles(fsBold));
    link->Font().SetColor(clGreen);
    int enters = 0;
    link->OnMouseEnter = [&](TControl *) { ++enters; };
    link->Perform(CM_MOUSEENTER);
    EXPECT_EQ(link->Font().Color(), clHighlight);
    EXPECT_EQ(link->Font().Style(), TFontStyles(fsBold | fsUnderline));
    EXPECT_EQ(enters, 0) << "the label handles the enter itself";
    link->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(link->Font().Color(), clGreen);
    EXPECT_EQ(link->Font().Style(), TFontStyles(fsBold));
}

TEST_F(CheckBoxTest, DefaultOpenerPassesTheAddressAsOneArgument)
{
    // a stand-in for xdg-open that writes each argument on its own line
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("opener"));
    const QString out = dir.filePath(QStringLiteral("args"));
    {
        // This block closes the script before it is run: the text must be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The arguments go to a .tmp file that is renamed when complete, so the wait below, which
        // looks for the final name, cannot catch a half-written file.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                    .arg(out)
                    .toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray former = qgetenv("ZEL_OPEN_COMMAND");
    qputenv("ZEL_OPEN_COMMAND", script.toUtf8());
    const TUrlOpener test = SetUrlOpener({}); // the default one
    // Dollar sign, parentheses, semicolon, quotes, ampersand and backquotes mean something to a
    // shell; here they must arrive as plain text in a single argument.
    const QString url = QStringLiteral("https://example.com/a?b=$(touch%20x);c='d'&e=`touch%20y`");
    EXPECT_TRUE(IsOpenableUrl(url));
    const bool started = OpenUrlInBrowser(url);
    // Opener and environment are put back before the next ASSERT, which could leave the function
    // at once and let both leak into later tests.
    SetUrlOpener(test);
    // qgetenv gives a null array for a variable that was not set, as against an empty one for a
    // variable set to nothing; the two are put back differently.
    if (former.isNull())
        qunsetenv("ZEL_OPEN_COMMAND");
    else
        qputenv("ZEL_OPEN_COMMAND", former);
    ASSERT_TRUE(started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 5000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QUrl(url).toString(QUrl::FullyEncoded) + QLatin1Char('\n'))
        << "one argument, encoded";
    for (const char *name : {"x", "y"})
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QString::fromLatin1(name)))) << "no shell read the address";
}

TEST_F(CheckBoxTest, FormFileProperties)
{
    delete form;
    form = new TForm();
    ReadFormText(form, QStringLiteral("object F: TForm\n"
                                      "  object Souvenir: TPersoCheckBox\n"
                                      "    Left = 8\n    Top = 8\n    Width = 150\n    Height = 17\n"
                                      "    Caption = 'Se souvenir de moi'\n"
                                      "    HotTrack = True\n    MultiLine = True\n    Visible = False\n"
                                      "  end\n"
                                      "  object Lien: TPersoUrlLabel\n"
                                      "    Caption = 'Aide'\n    Url = 'https://example.com'\n"
                                      "  end\n"
                                      "end\n"));
    auto *check = FormComponent<TPersoCheckBox>(form, QStringLiteral("Souvenir"));
    EXPECT_FALSE(check->AutoSize()) << "omitted: the constructor's value";
    EXPECT_TRUE(check->HotTrack());
    EXPECT_TRUE(check->MultiLine());
    // Caption and MultiLine do not touch the width read from the text while AutoSize is off.
    EXPECT_EQ(check->Width(), 150);
    EXPECT_EQ(FormComponent<TPersoUrlLabel>(form, QStringLiteral("Lien"))->Url(), QStringLiteral("https://example.com"));
}
