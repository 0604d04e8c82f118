/*
 * Checks image lists from adding a picture to the pixels that come out. Pictures enter as images,
 * SVG text or a form file's data; Render returns them in the wanted size and colour, and Draw puts
 * them on a canvas. Changes to a list reach the change links registered with it. The sample
 * pictures have large flat areas, so a single pixel can stand for a whole area, and rendered
 * pixels are turned back from premultiplied to straight colour before they are compared.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/ImgList.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Opaque red on the left half, half-transparent blue on the right.
QImage TwoHalves(int w = 16, int h = 16)
{
    // Not premultiplied, so setPixel stores the half-transparent blue with its full 255 and an
    // alpha of 128.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 128));
    return image;
}

// Paints appear both as a fill attribute and inside a style property, next to a fill of none, so
// recolouring has to deal with all three.
const char *kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                   R"(<rect x="0" y="0" width="10" height="10" fill="#212121"/>)"
                   R"(<rect x="2" y="2" width="6" height="6" fill="none" style="stroke:#00ff00;stroke-width:1"/></svg>)";

QRgb Straight(QRgb premultiplied)
{
    return QColor::fromRgba(qUnpremultiply(premultiplied)).rgba();
}

} // namespace

TEST(ImageListTest, PngPicturesRecolourAndTurnGreyKeepingAlpha)
{
    TPngImageList list;
    EXPECT_EQ(list.AddImage(TwoHalves(), QStringLiteral("Deux")), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("deux")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("trois")), -1);
    // An index past the end or below zero gives a null image instead of an exception.
    EXPECT_TRUE(list.Render(1).isNull());
    EXPECT_TRUE(list.Render(-1).isNull());

    const QImage plain = list.Render(0);
    ASSERT_EQ(plain.size(), QSize(16, 16));
    EXPECT_EQ(plain.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(Straight(plain.pixel(2, 2)), qRgba(255, 0, 0, 255));

    const QImage tinted = list.Render(0, {}, clLime);
    EXPECT_EQ(Straight(tinted.pixel(2, 2)), qRgba(0, 255, 0, 255));
    EXPECT_EQ(qAlpha(tinted.pixel(12, 2)), 128);
    // At alpha 128 the premultiplied green is only about 128; scaling it back up can round, hence
    // the tolerance of 2.
    EXPECT_NEAR(qGreen(Straight(tinted.pixel(12, 2))), 255, 2);

    const QImage grey = list.Render(0, QSize(32, 32), clNone, true);
    EXPECT_EQ(grey.size(), QSize(32, 32));
    EXPECT_EQ(Straight(grey.pixel(4, 4)), qRgba(76, 76, 76, 255)); // 0.30 x 255 = 76.5, to even
    // Pixel 28 of 32 comes from the blue half (about 14 of 16), so greying and stretching must
    // leave its alpha alone.
    EXPECT_EQ(qAlpha(grey.pixel(28, 4)), 128);

    EXPECT_THROW(list.AddPng(QByteArray("pas une image")), EInvalidGraphic);
    // The failed AddPng must not leave an empty item behind.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_THROW(list.SetSize(0, 16), EInvalidGraphicOperation);
}

TEST(ImageListTest, ChangeLinksHearEachChangeOnceAndTheListsEnd)
{
    // On the heap, so that it can be deleted while the links are still alive.
    auto *list = new TPngImageList();
    TChangeLink a, b;
    int ca = 0, cb = 0;
    a.OnChange = [&] { ++ca; };
    b.OnChange = [&] { ++cb; };
    list->RegisterChanges(&a);
    list->RegisterChanges(&b);
    list->RegisterChanges(&a); // once only
    EXPECT_EQ(a.Sender(), list);

    list->AddImage(TwoHalves());
    EXPECT_EQ(ca, 1);
    EXPECT_EQ(cb, 1);
    list->SetSize(24, 24);
    list->SetSize(24, 24); // unchanged: no news
    EXPECT_EQ(ca, 2);

    list->BeginUpdate();
    list->AddImage(TwoHalves());
    list->Delete(0);
    list->EndUpdate();
    // The addition and the deletion between BeginUpdate and EndUpdate arrive as one notification,
    // taking the count from 2 to 3.
    EXPECT_EQ(ca, 3);

    {
        TChangeLink gone;
        list->RegisterChanges(&gone);
    } // unregistered by its destructor
    list->UnRegisterChanges(&b);
    EXPECT_EQ(b.Sender(), nullptr);
    list->Clear();
    EXPECT_EQ(ca, 4);
    EXPECT_EQ(cb, 3); // none since it left

    delete list;
    // Deleting the list sends a last notification and clears Sender, so a link that outlives its
    // list holds no dangling pointer.
    EXPECT_EQ(a.Sender(), nullptr);
    EXPECT_EQ(ca, 5);
}

TEST(ImageListTest, SvgRecolouringRewritesPaintsButNotNone)
{
    // With false as the last argument each paint in the document is replaced; with true only the
    // root element gets a fill.
    const QString all = RecolorSvg(QString::fromLatin1(kSvg), clRed, false);
    EXPECT_FALSE(all.contains(QStringLiteral("#212121")));
    EXPECT_FALSE(all.contains(QStringLiteral("#00ff00")));
    EXPECT_TRUE(all.contains(QStringLiteral("fill=\"none\"")));
    EXPECT_TRUE(all.contains(QStringLiteral("stroke:#ff0000")));
    EXPECT_TRUE(all.contains(QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\"")));

    const QString root = RecolorSvg(QString::fromLatin1(kSvg), clRed, true);
    EXPECT_TRUE(root.startsWith(QStringLiteral("<svg")));
    EXPECT_TRUE(root.contains(QStringLiteral("fill=\"#212121\""))); // the children keep theirs
    // The text up to the first '>' is the root tag, so a fill found there cannot belong to a
    // child.
    EXPECT_TRUE(root.section(u'>', 0, 0).contains(QStringLiteral("fill=\"#ff0000\"")));

    // Text that cannot be parsed comes back unchanged.
    EXPECT_EQ(RecolorSvg(QStringLiteral("<svg><rect"), clRed, false), QStringLiteral("<svg><rect"));
}

TEST(ImageListTest, SvgListsRenderAtAnySizeInTheirColours)
{
    TSvgImageList list;
    list.SetSize(20, 20);
    list.Add(QString::fromLatin1(kSvg), QStringLiteral("Carre"));
    list.Add(QStringLiteral("<svg>cassé"), QStringLiteral("Casse"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("CARRE")), 0);

    EXPECT_EQ(Straight(list.Render(0).pixel(1, 1)), qRgba(0x21, 0x21, 0x21, 255));
    // At 20 x 20 one unit is 2 pixels and the green stroke covers about pixels 3 to 5 and 15 to
    // 17. The centre lies inside the hollow frame and shows the dark background.
    EXPECT_EQ(Straight(list.Render(0).pixel(10, 10)), qRgba(0x21, 0x21, 0x21, 255));
    EXPECT_EQ(list.Render(0, QSize(40, 40)).size(), QSize(40, 40));
    EXPECT_TRUE(list.Render(1).isNull()); // a broken document draws nothing

    int changes = 0;
    TChangeLink link;
    link.OnChange = [&] { ++changes; };
    list.RegisterChanges(&link);
    list.SetFixedColor(clBlue);
    EXPECT_EQ(Straight(list.Render(0).pixel(1, 1)), qRgba(0, 0, 255, 255));
    list.Item(0)->SetFixedColor(clRed); // the item's own colour wins
    EXPECT_EQ(Straight(list.Render(0).pixel(1, 1)), qRgba(255, 0, 0, 255));
    list.SetGrayScale(true);
    // Grey is applied after the fixed colour: the item's red becomes 76, not the grey of the
    // original fill.
    EXPECT_EQ(Straight(list.Render(0).pixel(1, 1)), qRgba(76, 76, 76, 255));
    EXPECT_EQ(changes, 3);
}

TEST(ImageListTest, DrawsOnACanvasStretchedAndGreyedWhenDisabled)
{
    TPngImageList list;
    list.AddImage(TwoHalves());
    TBitmap target(40, 20);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(Rect(0, 0, 40, 20));
    list.Draw(target.Canvas(), Rect(0, 0, 20, 20), 0);
    // The last argument draws the picture as disabled, which greys it: the red half turns to 76.
    list.Draw(target.Canvas(), Rect(20, 0, 40, 20), 0, false);
    list.Draw(target.Canvas(), Rect(0, 0, 20, 20), 5); // invalid: nothing
    EXPECT_EQ(QColor(target.Image().pixel(3, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(target.Image().pixel(23, 10)), QColor(76, 76, 76));
}

TEST(ImageListTest, AFormFileFillsAPngList)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    TwoHalves(8, 4).save(&buffer, "PNG");
    rtl::TComponent module;
    // The picture travels as hexadecimal PNG bytes between braces, the form text's notation for
    // binary properties.
    ReadFormText(&module, QStringLiteral("object Module: TComponent\n  object Liste: TPngImageList\n    Width = 8\n"
                                         "    Height = 4\n    PngImages = <\n      item\n        Name = 'Moitie'\n"
                                         "        PngImage.Data = {%1}\n      end>\n  end\nend\n")
                                  .arg(QString::fromLatin1(png.toHex())));
    auto *list = FormComponent<TPngImageList>(&module, QStringLiteral("Liste"));
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Item(0)->Name(), "Moitie");
    EXPECT_EQ(list->Render(0).size(), QSize(8, 4));
    EXPECT_EQ(Straight(list->Render(0).pixel(1, 1)), qRgba(255, 0, 0, 255));
}
