/*
 * Holds the shared behaviour of the library's push buttons, the two-part caption button built on
 * it, check and radio labels with pictures chosen by screen resolution, and the picture drawing
 * the buttons use. Mouse, keyboard and action input end in a few fields, chiefly the state, the
 * down flag and the mouse-inside flag, and each change asks for a repaint that reads them. Buttons
 * with the same parent and group index keep one another in step by a broadcast message. Before
 * painting, UpdateEnabledState must bring the state in line with Enabled, and the pictures are
 * resolved afresh from button, image list and styler.
 */
#include "controls/VivuRivizo.h"

#include "controls/GlobalStyle.h"
#include "foundation/GlobalFenetres.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/StdCtrls.h"

#include <QBuffer>
#include <cmath>
#include <utility>

using namespace vcl;

namespace {

// Pixels of the picture with alpha, or null for a picture with nothing to draw.
const QImage *PicturePixels(const TPicture &picture)
{
    const TGraphic *g = picture.Graphic();
    if (!g || g->Empty() || g->Image().width() <= 0 || g->Image().height() <= 0)
        return nullptr;
    return &g->Image();
}

// Scales the whole image into the rectangle, whatever its proportions; null attributes leave the
// colours alone.
void DrawThrough(TCanvas &canvas, const QImage &image, const TRect &rect, const TGPImageAttributes *attributes)
{
    TGPGraphics graphics(canvas.Handle());
    graphics.DrawImage(TGPImage(image),
                       MakeRect(float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height())), 0, 0,
                       float(image.width()), float(image.height()), UnitPixel, attributes);
}

} // namespace

void DrawPictureTinted(TCanvas &canvas, const TPicture &picture, TColor color, const TRect &rect)
{
    // an empty picture ends this drawing only, never the paint that asked for it
    const QImage *image = PicturePixels(picture);
    if (!image)
        return;
    // ColorToRGB first turns a system colour into real red, green and blue values; the bytes of
    // the raw constant are not channels.
    const std::uint32_t rgb = std::uint32_t(ColorToRGB(color));
    TColorMatrix m{};
    // A pixel is multiplied as a row: rows 0 to 2 stay zero, so its own colour drops out, row 3
    // keeps its alpha, and row 4 adds the tint. Tinting with (255, 0, 0) puts 1, 0, 0 in row 4:
    // opaque pixels turn pure red and half-transparent edges stay half transparent.
    m[3][3] = 1;
    m[4][0] = float(GetRValue(rgb)) / 255.0f;
    m[4][1] = float(GetGValue(rgb)) / 255.0f;
    m[4][2] = float(GetBValue(rgb)) / 255.0f;
    TGPImageAttributes attributes;
    attributes.SetColorMatrix(m);
    DrawThrough(canvas, *image, rect, &attributes);
}

// Mode 1 draws the picture as it is, mode 2 doubles the saturation, and other values, 0 among
// them, give grey.
void DrawPictureSaturated(TCanvas &canvas, const TPicture &picture, const TRect &rect, std::uint8_t mode)
{
    const QImage *image = PicturePixels(picture);
    if (!image)
        return;
    if (mode == 1) {
        DrawThrough(canvas, *image, rect, nullptr);
        return;
    }
    const float s = mode == 2 ? 2.0f : 0.0f;
    const float x = 1 - s;
    const float weights[3] = {0.3086f, 0.6094f, 0.082f};
    TColorMatrix m{};
    // Mixes each colour with its own grey value. At s = 0 the three outputs are the same weighted
    // sum, so pure red 255 becomes about 79 in each channel. At s = 2 red keeps 2 - 0.3086 =
    // 1.6914 of itself and takes 0.3086 away from green and blue. The weights add up to 1, so
    // greys come out unchanged in both modes.
    for (int in = 0; in < 3; ++in)
        for (int out = 0; out < 3; ++out)
            m[in][out] = weights[in] * x + (in == out ? s : 0);
    m[3][3] = 1;
    m[4][4] = 1;
    TGPImageAttributes attributes;
    attributes.SetColorMatrix(m);
    DrawThrough(canvas, *image, rect, &attributes);
}

// The thresholds round down to the nearest picture set: 119 gives "96", 143 gives "120", and 144
// or more, such as 192, gives "144".
QString ResolutionSuffix(int ppi)
{
    if (ppi >= 144)
        return QStringLiteral("144");
    if (ppi < 120)
        return QStringLiteral("96");
    return QStringLiteral("120");
}

// --- TPersoCheckLabel

TPersoCheckLabel::TPersoCheckLabel(rtl::TComponent *owner) : TAdvGraphicCheckLabel(owner)
{
    SetParentColor(true);
    SetTabStop(false);
    // A virtual call in a constructor stops at this class, so an object that will become a radio
    // label also gets the check pictures at this point.
    LoadStatePictures(QStringLiteral("CHECK"));
}

// The suffix completes the resource name: "Coche_vide" at 96 ppi loads "Coche_vide96", so a
// picture must exist under all three suffixes. A null text pointer keeps the present text, while a
// pointer to an empty string clears it.
void TPersoCheckLabel::LoadPictures(const QString &unchecked, const QString &checked, const QString *uncheckedText,
                                    const QString *checkedText)
{
    const QString suffix = ResolutionSuffix(RecupererResolution());
    StateUnChecked().Picture().LoadFromResourceName(unchecked + suffix);
    StateChecked().Picture().LoadFromResourceName(checked + suffix);
    if (uncheckedText)
        StateUnChecked().SetText(*uncheckedText);
    if (checkedText)
        StateChecked().SetText(*checkedText);
}

void TPersoCheckLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK"))
        return TAdvGraphicCheckLabel::LoadStatePictures(name, uncheckedText, checkedText);
    LoadPictures(QStringLiteral("Coche_vide"), QStringLiteral("Coche_plein"), uncheckedText, checkedText);
}

void TPersoCheckLabel::Loaded()
{
    TAdvGraphicCheckLabel::Loaded();
    // Loads again once the form has been read, so the pictures for the present resolution replace
    // what the form set. The object is complete by now, and the virtual call reaches a radio
    // label's own version.
    if (Kind() == ckCheck)
        LoadStatePictures(QStringLiteral("CHECK"));
}

// --- TPersoRadioLabel

TPersoRadioLabel::TPersoRadioLabel(rtl::TComponent *owner) : TPersoCheckLabel(owner)
{
    // the base constructor loaded the check pictures: a radio label shows its own
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TPersoRadioLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK"))
        return TPersoCheckLabel::LoadStatePictures(name, uncheckedText, checkedText);
    LoadPictures(QStringLiteral("Radio_off"), QStringLiteral("Radio_on"), uncheckedText, checkedText);
}

void TPersoRadioLabel::ToggleChecked()
{
    // A set radio label cannot be cleared by toggling it; it goes off when a sibling is chosen,
    // through the loop in CheckClicked.
    if (!Checked())
        TPersoCheckLabel::ToggleChecked();
}

void TPersoRadioLabel::CheckClicked()
{
    // The parent is the group: choosing one label clears the radio buttons and radio labels placed
    // directly in it, so two independent sets need two parents. Siblings are cleared before the
    // base method runs, and code called from there finds the group already settled.
    if (Checked() && Parent()) {
        TWinControl *parent = Parent();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            if (c == this)
                continue;
            if (auto *button = dynamic_cast<TRadioButton *>(c))
                button->SetChecked(false);
            else if (auto *label = dynamic_cast<TPersoRadioLabel *>(c))
                label->SetChecked(false);
        }
    }
    TPersoCheckLabel::CheckClicked();
}

// --- TCustomPersoButtonActionLink

TCustomPersoButtonActionLink::TCustomPersoButtonActionLink(TControl *client) : TControlActionLink(client)
{
    // Repeated here because the base constructor cannot reach this override; without the call
    // fClient would not be set.
    AssignClient(client);
}

void TCustomPersoButtonActionLink::AssignClient(TControl *client)
{
    TControlActionLink::AssignClient(client);
    // Null for a client that is not one of these buttons, which is why the methods below test it
    // before use.
    fClient = dynamic_cast<TCustomPersoButton *>(client);
}

bool TCustomPersoButtonActionLink::IsCheckedLinked() const
{
    TCustomAction *a = CustomAction();
    // Down follows Checked just for a grouped button that may be released, and while the two still
    // agree. The action is read last, after the base test has passed.
    return TControlActionLink::IsCheckedLinked() && fClient && fClient->GroupIndex() != 0 && fClient->AllowAllUp() &&
           fClient->Down() == a->Checked();
}

bool TCustomPersoButtonActionLink::IsGroupIndexLinked() const
{
    TCustomAction *a = CustomAction();
    return TControlActionLink::IsGroupIndexLinked() && fClient && fClient->GroupIndex() == a->GroupIndex();
}

bool TCustomPersoButtonActionLink::IsImageIndexLinked() const
{
    TCustomAction *a = CustomAction();
    // Compares the action with the last index this link was given; once they differ, the picture
    // no longer counts as following the action.
    return TControlActionLink::IsImageIndexLinked() && fImageIndex == a->ImageIndex();
}

void TCustomPersoButtonActionLink::SetChecked(bool v)
{
    // SetDown still applies the group rules, so a checked action presses the button and releases
    // the others of its group.
    if (IsCheckedLinked())
        fClient->SetDown(v);
}

void TCustomPersoButtonActionLink::SetGroupIndex(int v)
{
    if (IsGroupIndexLinked())
        fClient->SetGroupIndex(v);
}

namespace {

TCustomImageList *ActionImages(TCustomAction *action)
{
    return action && action->ActionList() ? action->ActionList()->Images() : nullptr;
}

// The list's picture at `index` as a graphic of the picture (PNG lists keep their PNG).
void AssignListImage(TPicture &picture, TCustomImageList *list, int index)
{
    // The index must be valid, as the item is used unchecked; both callers test IsValidIndex
    // first. Other kinds of list are rendered and passed through PNG data in memory, so the
    // picture ends up holding a PNG graphic either way.
    if (auto *png = dynamic_cast<TPngImageList *>(list)) {
        picture.SetGraphic(&png->Item(index)->Png());
        return;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    list->Render(index).save(&buffer, "PNG");
    TPngImage image;
    image.LoadFromData(data);
    picture.SetGraphic(&image);
}

} // namespace

// Tells a picture taken from the list from one chosen by hand by comparing pixels. The size test
// comes first because it is cheap and spares most comparisons. A picture taken from a list that is
// not a PNG list is not recognised, so SetImageIndex replaces it only through the other branches.
bool TCustomPersoButtonActionLink::IsPictureLinked(int index) const
{
    TCustomImageList *list = ActionImages(CustomAction());
    TPicture *picture = fClient ? fClient->ActionPicture() : nullptr;
    if (!list || !picture || !picture->Graphic() || !list->IsValidIndex(index))
        return false;
    if (picture->Width() != list->Width() || picture->Height() != list->Height())
        return false;
    auto *png = dynamic_cast<TPngImageList *>(list);
    return png && picture->Graphic()->Image() == png->Item(index)->Png().Image();
}

void TCustomPersoButtonActionLink::SetImageIndex(int index)
{
    TPicture *picture = fClient ? fClient->ActionPicture() : nullptr;
    if (!picture)
        return;
    // A picture that no longer follows the action stays, and the new index is not recorded either.
    if (!picture->Empty() && !IsImageIndexLinked())
        return;
    if (TCustomImageList *list = ActionImages(CustomAction())) {
        // An index outside the list, such as -1, takes the picture away. Otherwise it is replaced
        // if it still equals the list image at the old index, or if there is none yet.
        if (!list->IsValidIndex(index))
            picture->SetGraphic(nullptr);
        else if (IsPictureLinked(fImageIndex) || picture->Empty())
            AssignListImage(*picture, list, index);
    }
    // Stored after the test above, which needs the previous index. fClient cannot be null here,
    // since a picture was obtained through it.
    fImageIndex = index;
    fClient->Invalidate();
}

// --- TCustomPersoButton

TCustomPersoButton::TCustomPersoButton(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 23, 22);
    SetControlStyle(ControlStyle() | csCaptureMouse | csDoubleClicks);
    SetParentBackground(true);
    SetColor(clBtnFace);
    SetParentFont(true);
    SetTabStop(false);
    // The handler captures this, so the link must not outlive the button.
    fImageChangeLink.OnChange = [this] { ImagesChanged(); };
}

TCustomPersoButton::~TCustomPersoButton()
{
    // Takes this button off the list's notifications; otherwise the list would later report its
    // end to a destroyed button.
    if (fImages)
        fImages->RemoveFreeNotification(this);
}

void TCustomPersoButton::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    // no redraw on resize; the composited style is kept for what reads it, Qt composes
    params.ClassStyle &= ~DWORD(CS_HREDRAW | CS_VREDRAW);
    if (!HasState(rtl::csDesigning))
        params.ExStyle |= WS_EX_COMPOSITED;
}

void TCustomPersoButton::SetImages(TPngImageList *images)
{
    if (LinkImageList(this, fImages, images, fImageChangeLink))
        Invalidate();
}

void TCustomPersoButton::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // The image list is going away first: the pointer is cleared so that the next paint and the
    // destructor do not use it.
    if (operation == rtl::opRemove && component == fImages) {
        fImages = nullptr;
        Invalidate();
    }
}

// A button without a group cannot stay down, and in a group without AllowAllUp a down button
// refuses to be released. A second click on it calls SetDown(false), which returns at the second
// test; the button rises when another one of the group goes down.
void TCustomPersoButton::SetDown(bool v)
{
    if (fGroupIndex == 0)
        v = false;
    if (v == fDown || (fDown && !fAllowAllUp))
        return;
    fDown = v;
    if (v) {
        // Coming from bsDown no repaint is needed here, as the mouse handlers asked for one when
        // they set that state.
        if (fState == bsUp)
            Invalidate();
        fState = bsExclusive;
        // Must follow fDown = v, because the siblings read this button's Down while the message is
        // handled.
        NotifyGroup();
    } else {
        fState = bsUp;
        Invalidate();
    }
}

void TCustomPersoButton::SetGroupIndex(int v)
{
    if (v == fGroupIndex)
        return;
    fGroupIndex = v;
    // Joining a group while down releases the button already down there, and the members take over
    // this button's AllowAllUp.
    NotifyGroup();
}

void TCustomPersoButton::SetAllowAllUp(bool v)
{
    if (v == fAllowAllUp)
        return;
    fAllowAllUp = v;
    NotifyGroup();
}

void TCustomPersoButton::NotifyGroup()
{
    // Buttons are grouped by parent as well as by index: the same number under another parent is a
    // separate group, and 0 means none.
    if (fGroupIndex == 0 || !Parent())
        return;
    TMessage m{CM_BUTTONPRESSED, WPARAM(fGroupIndex), LPARAM(this), 0};
    Parent()->Broadcast(m);
}

void TCustomPersoButton::ButtonPressed(TMessage &m)
{
    m.Result = 0;
    auto *sender = dynamic_cast<TCustomPersoButton *>(reinterpret_cast<TControl *>(m.LParam));
    // Ignores other groups, senders of another class and the button's own broadcast.
    if (int(m.WParam) != fGroupIndex || !sender || sender == this)
        return;
    if (sender->Down() && fDown) {
        // Writes the field directly: SetDown would refuse the release when AllowAllUp is false.
        // The action is unchecked as well, so it does not go on showing the old choice.
        fDown = false;
        fState = bsUp;
        if (auto *action = dynamic_cast<TCustomAction *>(Action()))
            action->SetChecked(false);
        Invalidate();
    }
    // The whole group shares this setting, and the last sender's value wins.
    fAllowAllUp = sender->AllowAllUp();
}

void TCustomPersoButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled())
        return;
    // A button that is already down keeps bsExclusive, but it is tracked as well, so that MouseUp
    // does its work for it too.
    if (!fDown) {
        fState = bsDown;
        Invalidate();
    }
    fDragging = true;
}

void TCustomPersoButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    // While the left button is held, the state follows the pointer: pressed inside shows bsDown,
    // sliding out gives bsUp, coming back gives bsDown again. A button that is down stays
    // bsExclusive throughout. The comparison with fState avoids a repaint per mouse move.
    if (fDragging) {
        TButtonState state = fDown ? bsExclusive : bsUp;
        if (IsInside(x, y))
            state = fDown ? bsExclusive : bsDown;
        if (state != fState) {
            fState = state;
            Invalidate();
        }
    } else if (!fMouseInControl) {
        // The pointer is here although no enter was recorded, so the flag is worked out again from
        // the real position.
        RefreshHotState();
    }
}

void TCustomPersoButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (!fDragging)
        return;
    fDragging = false;
    const bool inside = IsInside(x, y);
    // Without a group the press ends here. In a group a release inside leaves the state to
    // SetDown, which Click calls; a release outside just restores the look of a down button.
    if (fGroupIndex == 0) {
        fState = bsUp;
        fMouseInControl = false;
        if (inside)
            Invalidate();
    } else if (!inside) {
        if (fDown)
            fState = bsExclusive;
        Invalidate();
    }
    // The pointer may have left the button while it was held, so the flag is checked against the
    // real position.
    RefreshHotState();
}

void TCustomPersoButton::RefreshHotState()
{
    // Works from the cursor, not from message coordinates, so it also serves when enabling a
    // button brings no mouse message. A disabled button is left as it is.
    if (!Enabled())
        return;
    // the flag is set to the opposite first, so the handler that follows changes it
    if (FindDragTarget(GetCursorPos(), true) == this) {
        fMouseInControl = false;
        Perform(CM_MOUSEENTER);
    } else {
        fMouseInControl = true;
        Perform(CM_MOUSELEAVE);
    }
}

void TCustomPersoButton::MouseEnter()
{
    TCustomControl::MouseEnter();
    // the layer's style services are always on: every enter counts
    if (HasState(rtl::csDesigning))
        return;
    // Recorded for a disabled button as well, but without a repaint.
    fMouseInControl = true;
    if (Enabled())
        Invalidate();
}

void TCustomPersoButton::MouseLeave()
{
    TCustomControl::MouseLeave();
    fMouseInControl = false;
    if (Enabled())
        Invalidate();
}

void TCustomPersoButton::Click()
{
    // The toggle comes before the base click, so the handlers run from there see the new Down
    // value.
    if (fGroupIndex != 0)
        SetDown(!fDown);
    TCustomControl::Click();
    // Runs after the handlers, so a value they give to the modal result is the one that reaches
    // the form. It has an effect only if the button's owner is itself a form.
    if (fModalResult != 0)
        if (auto *form = dynamic_cast<TCustomForm *>(Owner()))
            form->SetModalResult(fModalResult);
}

// Called at the start of painting, since Enabled can change without going through fState.
// Disabling also drops a press in progress; enabling again shows a grouped down button as
// bsExclusive and other ones as up.
void TCustomPersoButton::UpdateEnabledState()
{
    if (!Enabled()) {
        fState = bsDisabled;
        fDragging = false;
    } else if (fState == bsDisabled) {
        fState = fDown && fGroupIndex != 0 ? bsExclusive : bsUp;
    }
}

void TCustomPersoButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_BUTTONPRESSED:
        ButtonPressed(m);
        return;
    case WM_LBUTTONDBLCLK:
        TCustomControl::Dispatch(m);
        // The base sees the double click first; the event itself is raised only by a button that
        // is down.
        if (fDown)
            DblClick();
        return;
    case CM_DIALOGKEY: {
        // Enter clicks a default button wherever the focus is, or the focused button itself.
        // Escape clicks the cancel button, but not with Shift, Ctrl or Alt held, so Alt+Escape
        // passes on. Result 1 marks the key as used, and the base is then skipped.
        const bool enter = m.WParam == VK_RETURN && Enabled() && Visible() && (fDefault || Focused());
        const bool escape = m.WParam == VK_ESCAPE && fCancel &&
                            (KeyDataToShiftState(m.LParam) & TShiftState(ssShift | ssCtrl | ssAlt)) == TShiftState() &&
                            CanFocus();
        if (enter || escape) {
            Click();
            m.Result = 1;
            return;
        }
        TCustomControl::Dispatch(m);
        return;
    }
    case CN_KEYDOWN:
        if (m.WParam == VK_RETURN && Enabled() && Focused()) {
            Click();
            m.Result = 1;
            return;
        }
        TCustomControl::Dispatch(m);
        return;
    case CM_DIALOGCHAR:
        TCustomControl::Dispatch(m);
        // With the caption "&Open" the letter O clicks the button. Parent()->Showing() keeps a
        // button on a hidden page from answering.
        if (IsAccel(QChar(char16_t(m.WParam)), Caption()) && Enabled() && Visible() && Parent() &&
            Parent()->Showing()) {
            Click();
            m.Result = 1;
        }
        return;
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(m);
        // Has an effect when the button becomes enabled, perhaps under a resting pointer; for a
        // disabled one it returns at once.
        RefreshHotState();
        Invalidate();
        return;
    case CM_FOCUSCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
    case CM_ENTER:
    case CM_EXIT:
        Invalidate();
        TCustomControl::Dispatch(m);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

std::unique_ptr<TControlActionLink> TCustomPersoButton::CreateActionLink()
{
    return std::make_unique<TCustomPersoButtonActionLink>(this);
}

void TCustomPersoButton::ActionChange(TBasicAction *sender, bool checkDefaults)
{
    TCustomControl::ActionChange(sender, checkDefaults);
    auto *action = dynamic_cast<TCustomAction *>(sender);
    auto *link = dynamic_cast<TCustomPersoButtonActionLink *>(ActionLink());
    TPicture *picture = ActionPicture();
    if (!action || !link || !picture)
        return;
    // With checkDefaults set, a picture chosen by hand wins, and the rest of the update, group
    // index included, is skipped with it.
    if (checkDefaults && picture->Graphic() && !link->IsPictureLinked(link->ImageIndex()))
        return;
    // Later calls of SetImageIndex use the link's index to recognise the picture as the list's
    // own, so it has to match the image loaded below.
    link->SetLinkedImageIndex(action->ImageIndex());
    // Emptied so that the test below loads the new image; an index the list does not have leaves
    // the button without a picture. With -1 the present picture stays.
    if (action->ImageIndex() != -1)
        picture->SetGraphic(nullptr);
    // Outside the defaults pass, a button already in a group keeps its own group index.
    if (checkDefaults || fGroupIndex == 0)
        SetGroupIndex(action->GroupIndex());
    TCustomImageList *list = ActionImages(action);
    if (picture->Empty() && list && list->IsValidIndex(action->ImageIndex()))
        AssignListImage(*picture, list, action->ImageIndex());
    Invalidate();
}

void TCustomPersoButton::Paint()
{
    // a plain push-button face; the descendants paint themselves
    UpdateEnabledState();
    TCanvas &c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(r);
    DrawEdge(c.Handle(), r, Pressed() ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

// --- TPersoButtonAppearance

TPersoButtonAppearance::TPersoButtonAppearance(rtl::TComponent *owner) : fParent(owner) {}

void TPersoButtonAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The result tells setters whether to notify. It is false just for a copy onto itself, which must
// not reach Assign; equal pictures in two objects still count as a change.
bool CopyPicture(TPicture &into, const TPicture &from)
{
    if (&into == &from)
        return false;
    into.Assign(from);
    return true;
}

void TPersoButtonAppearance::SetOpacity(int v)
{
    // Clamped before the comparison: setting 150 while the value is 100 changes nothing and raises
    // no event.
    if (StoreChanged(fOpacity, std::clamp(v, 0, 100)))
        Changed();
}

void TPersoButtonAppearance::SetPictureLeft(const TPicture &picture)
{
    if (CopyPicture(fPictureLeft, picture))
        Changed();
}

void TPersoButtonAppearance::SetPictureRight(const TPicture &picture)
{
    if (CopyPicture(fPictureRight, picture))
        Changed();
}

void TPersoButtonAppearance::SetImportantTool(bool v)
{
    if (v == fImportantTool)
        return;
    fImportantTool = v;
    // In the two tool looks the flag picks the caption colour, from the same pair SetLook uses; in
    // the other looks it is just stored.
    if (fLook == lpbToolButton || fLook == lpbToolButtonOnOff)
        fCaptionColor = TColor(v ? 13606400 : 8684415);
    Changed();
}

// At design time a new look fills in a whole set of colours and margins and reports one change. At
// run time it only stores the value, without notifying, and the colours stay as they were loaded.
void TPersoButtonAppearance::SetLook(TLookPersoButton v)
{
    // at run time the form file holds the colours the designer chose
    if (!fParent || !fParent->HasState(rtl::csDesigning) || v == fLook) {
        fLook = v;
        return;
    }
    const TLookPersoButton previous = fLook;
    TColor carriedHot, carriedDown;
    // Has to be read before the switch overwrites these fields. The plain looks show their accent
    // in the caption, so those colours pass on to the next look; the others pass on their
    // background. Going from lpbNormal to lpbAccueil, both values are 8684415, taken from the
    // caption colours, and become ColorHot and ColorDown.
    if (previous == lpbNormal || previous == lpbToolButton || previous == lpbToolButtonOnOff) {
        carriedDown = fCaptionColorHot;
        carriedHot = previous == lpbToolButtonOnOff ? AssombrirCouleur(fCaptionColorHot, 20) : fCaptionColorDown;
    } else {
        carriedHot = fColorHot;
        carriedDown = fColorDown;
    }
    const TColor tool = TColor(fImportantTool ? 13606400 : 8684415);
    using B = TBorderTypePersoButton;
    switch (v) {
    case lpbAccueil:
    case lpbNavigation: {
        const bool home = v == lpbAccueil;
        fBorderType = B::btNone;
        fCaptionAlignment = taLeftJustify;
        fColor = TColor(home ? 4406582 : 9397760);
        fColorHot = carriedHot;
        fColorDown = carriedDown;
        fCaptionColor = home ? clSilver : clWhite;
        fCaptionColorHot = clWhite;
        fCaptionColorDown = clWhite;
        fCaptionColorDisable = TColor(home ? 13606400 : 8684415);
        fCaptionMargin = 10;
        fPictureMargin = 10;
        fOpacity = home ? 80 : 100;
        fLeftOverBandWidth = 2;
        break;
    }
    case lpbNormal:
        fBorderType = B::btSimple;
        fBorderRoundOffset = 0;
        fCaptionAlignment = taCenter;
        fBorderColor = TColor(13606400);
        fBorderColorHot = fBorderColorDown = TColor(2252017);
        fBorderColorDisable = TColor(11316396);
        fColor = fColorHot = TColor(16644074);
        fColorDown = TColor(12508924);
        fCaptionColor = fCaptionColorHot = fCaptionColorDown = TColor(8684415);
        fCaptionColorDisable = TColor(11776430);
        fCaptionMargin = fPictureMargin = 4;
        fOpacity = 100;
        fLeftOverBandWidth = 0;
        break;
    case lpbToolButton:
        fBorderType = B::btSimple;
        fBorderRoundOffset = 0;
        fCaptionAlignment = taLeftJustify;
        fBorderColor = clNone;
        fBorderColorHot = fBorderColorDown = TColor(2252017);
        fBorderColorDisable = clNone;
        fColor = TColor(16053490);
        fColorHot = clNone;
        fColorDown = TColor(12508924);
        fCaptionColor = tool;
        fCaptionColorHot = fCaptionColorDown = TColor(8684415);
        fCaptionColorDisable = TColor(11776430);
        fCaptionMargin = fPictureMargin = 4;
        fOpacity = 0;
        fLeftOverBandWidth = 0;
        break;
    // The border colours are left alone: PaintOn reads them for btSimple only, and a 3D border is
    // drawn with DrawEdge.
    case lpbToolButtonOnOff:
        fBorderType = B::bt3D;
        fCaptionAlignment = taLeftJustify;
        fColor = TColor(16053490);
        fColorHot = clNone;
        fColorDown = clWhite;
        fCaptionColor = tool;
        fCaptionColorHot = carriedDown;
        fCaptionColorDown = TColor(8684415);
        fCaptionColorDisable = TColor(11776430);
        fCaptionMargin = fPictureMargin = 4;
        fOpacity = 0;
        fLeftOverBandWidth = 0;
        break;
    // Keeps the values of the previous look as a starting point for changes by hand.
    case lpbCustom:
        break;
    }
    Changed();
    fLook = v;
}

void TPersoButtonAppearance::Assign(const rtl::TPersistent *source)
{
    auto *s = dynamic_cast<const TPersoButtonAppearance *>(source);
    if (!s) {
        rtl::TPersistent::Assign(source);
        return;
    }
    // Direct writes, so listeners get one event with everything in place, and copying fLook does
    // not trigger the presets of SetLook, which could replace the colours just copied.
    // CaptionUpperCase and Transparent are not copied: the target keeps its own.
    fBorderColor = s->fBorderColor;
    fBorderColorHot = s->fBorderColorHot;
    fBorderColorDown = s->fBorderColorDown;
    fBorderColorDisable = s->fBorderColorDisable;
    fBorderRoundOffset = s->fBorderRoundOffset;
    fBorderType = s->fBorderType;
    fCaptionAlignment = s->fCaptionAlignment;
    fCaptionColor = s->fCaptionColor;
    fCaptionColorHot = s->fCaptionColorHot;
    fCaptionColorDown = s->fCaptionColorDown;
    fCaptionColorDisable = s->fCaptionColorDisable;
    fCaptionMargin = s->fCaptionMargin;
    fColor = s->fColor;
    fColorHot = s->fColorHot;
    fColorDown = s->fColorDown;
    fLeftOverBandWidth = s->fLeftOverBandWidth;
    fLook = s->fLook;
    fOpacity = s->fOpacity;
    CopyPicture(fPictureLeft, s->fPictureLeft);
    fPictureLeftPosition = s->fPictureLeftPosition;
    CopyPicture(fPictureRight, s->fPictureRight);
    fPictureMargin = s->fPictureMargin;
    fPictureStretch = s->fPictureStretch;
    fRightSeparator = s->fRightSeparator;
    fPictureLeftColor = s->fPictureLeftColor;
    fPictureColorHot = s->fPictureColorHot;
    fPictureColorDown = s->fPictureColorDown;
    fPictureRightColor = s->fPictureRightColor;
    fRightSeparatorColor = s->fRightSeparatorColor;
    fRightSeparatorColor2 = s->fRightSeparatorColor2;
    fImportantTool = s->fImportantTool;
    fImageIndexLeft = s->fImageIndexLeft;
    fImageIndexRight = s->fImageIndexRight;
    Changed();
}

// --- TPersoButtonStyler

TPersoButtonStyler::TPersoButtonStyler(rtl::TComponent *owner) : TButtonStylerOf(owner) {}

// --- TPersoButton

TPersoButton::TPersoButton(rtl::TComponent *owner) : TStyledPersoButton(owner) {}

// Done here, while the object is still a whole TPersoButton, and not left to a base destructor.
TPersoButton::~TPersoButton() { SetStyler(nullptr); }

void TPersoButton::SetRightActionVisible(bool v)
{
    if (v == fRightActionVisible)
        return;
    fRightActionVisible = v;
    Invalidate();
}

void TPersoButton::SetExternalActivation(bool v)
{
    if (v == fExternalActivation)
        return;
    fExternalActivation = v;
    Invalidate();
}

namespace {

void LoadListPicture(TPicture &picture, TPngImageList *images, int index)
{
    if (picture.Empty() && images && index >= 0 && index < images->Count())
        picture.SetGraphic(&images->Item(index)->Png());
}

bool HasGraphic(const TPicture &p) { return !p.Empty(); }

} // namespace

// Left and right are settled separately: own picture, own index, styler's picture, styler's index,
// the first that yields something. The left may thus come from the button and the right from the
// styler. Both indexes refer to this button's image list.
void TPersoButton::ResolvePictures(TPicture &left, TPicture &right)
{
    left.Assign(fAppearance->PictureLeft());
    right.Assign(fAppearance->PictureRight());
    LoadListPicture(left, fImages, fAppearance->ImageIndexLeft());
    LoadListPicture(right, fImages, fAppearance->ImageIndexRight());
    if (fStyler) {
        TPersoButtonAppearance &s = fStyler->Appearance();
        if (left.Empty())
            left.Assign(s.PictureLeft());
        if (right.Empty())
            right.Assign(s.PictureRight());
        LoadListPicture(left, fImages, s.ImageIndexLeft());
        LoadListPicture(right, fImages, s.ImageIndexRight());
    }
}

QString TPersoButton::PaintedCaption()
{
    // Either appearance can ask for capitals, so a button cannot undo its styler's choice.
    // Painting and measuring both use this text, which keeps the automatic width right for the
    // wider capitals.
    const bool upper = EffectiveAppearance().CaptionUpperCase() || fAppearance->CaptionUpperCase();
    return upper ? Caption().toUpper() : Caption();
}

// The margin comes from the same appearance as the picture: an image 16 wide with margin 4 counts
// 20. Zero means none found and passes the question to the styler.
int TPersoButton::PictureWidthFor(bool left)
{
    auto widthOf = [&](TPersoButtonAppearance &a) {
        const int index = left ? a.ImageIndexLeft() : a.ImageIndexRight();
        if (fImages && index >= 0 && index < fImages->Count())
            return fImages->Width() + a.PictureMargin();
        const TPicture &p = left ? a.PictureLeft() : a.PictureRight();
        if (HasGraphic(p))
            return p.Width() + a.PictureMargin();
        return 0;
    };
    int w = widthOf(*fAppearance);
    if (w == 0 && fStyler)
        w = widthOf(fStyler->Appearance());
    return w;
}

// Example with a simple border, margins of 4, a left image 16 wide, a caption 50 wide and no right
// side: 20 + 4 + 50 + 4 + 2 = 80. A picture placed on top adds no width, and an active separator
// adds the picture margin plus 2.
void TPersoButton::AdjustWidthSize()
{
    TPersoButtonAppearance &a = EffectiveAppearance();
    int width = a.BorderType() == TBorderTypePersoButton::bt3D ? 4 : 0;
    if (a.PictureLeftPosition() == plpLeft)
        width += PictureWidthFor(true);
    width += a.CaptionMargin();
    if (!Caption().isEmpty()) {
        TCanvas &c = Canvas();
        c.SetFont(Font());
        width += c.TextWidth(PaintedCaption());
    }
    width += a.CaptionMargin();
    if (a.RightSeparator() && fRightActionVisible)
        width += a.PictureMargin() + 2;
    width += PictureWidthFor(false);
    width += 2;
    SetWidth(width);
}

// A width of 120 with a right picture of 16 and a margin of 4 gives 120 - 8 - 16 = 96. PaintOn
// computes the same value for its dividing column, so the two must change together.
int TPersoButton::RightButtonPosition()
{
    TPicture left, right;
    ResolvePictures(left, right);
    TPersoButtonAppearance &a = EffectiveAppearance();
    if (right.Empty())
        return Width() - a.CaptionMargin();
    return Width() - 2 * a.PictureMargin() - right.Width();
}

void TPersoButton::Click()
{
    // MouseMove keeps the zone flag. Over the zone OnRightClick comes first, and the action runs
    // only when no handler is set.
    if (!(EffectiveAppearance().RightSeparator() && fOverRightButton)) {
        TCustomPersoButton::Click();
        return;
    }
    // the zone's own click: no group toggle and no modal result
    if (OnRightClick)
        OnRightClick(this);
    else if (ActionLink() && !HasState(rtl::csDesigning))
        ActionLink()->Execute();
}

void TPersoButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomPersoButton::MouseMove(shift, x, y);
    if (HasState(rtl::csDesigning))
        return;
    TPicture left, right;
    ResolvePictures(left, right);
    TPersoButtonAppearance &a = EffectiveAppearance();
    // With a width of 120, a picture of 16 and a margin of 4, the zone starts at x = 97, the first
    // column PaintOn fills for it.
    const bool over = a.RightSeparator() && x > Width() - right.Width() - 2 * a.PictureMargin();
    if (over == fOverRightButton)
        return;
    fOverRightButton = over;
    Invalidate();
    // The button has two hint texts; crossing the border asks for the hint again so that
    // CM_HINTSHOW can choose anew.
    if (ShowHint())
        HintManager().ActivateHint(GetCursorPos());
}

void TPersoButton::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomPersoButton::ChangeScale(m, d, isDpiChange);
    if (m == d)
        return;
    // the styler's appearance is shared and never rescaled
    fAppearance->SetCaptionMargin(MulDiv(fAppearance->CaptionMargin(), m, d));
    // Like the margins, the band is a pixel width: 2 becomes 3 when going from 96 to 144.
    fAppearance->SetLeftOverBandWidth(MulDiv(fAppearance->LeftOverBandWidth(), m, d));
    fAppearance->SetPictureMargin(MulDiv(fAppearance->PictureMargin(), m, d));
}

void TPersoButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_HINTSHOW: {
        auto *info = reinterpret_cast<THintInfo *>(m.LParam);
        // The right text needs both the pointer in the zone and a visible right action. Result 0
        // lets the hint appear.
        if (info && info->HintControl == this)
            info->HintStr = fOverRightButton && fRightActionVisible ? fRightHint : Hint();
        m.Result = 0;
        return;
    }
    case CM_TEXTCHANGED:
        TCustomPersoButton::Dispatch(m);
        if (fAutoSizeWidth)
            AdjustWidthSize();
        return;
    default:
        TCustomPersoButton::Dispatch(m);
    }
}

void TPersoButton::Paint()
{
    PaintOn(Canvas());
}

void TPersoButton::FillZone(TCanvas &canvas, const TRect &r, TColor color)
{
    // clNone stands for "leave what is there", so callers can pass an unset colour without testing
    // it.
    if (color == clNone || r.IsEmpty())
        return;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

void TPersoButton::OpacityFill(TCanvas &canvas, const TRect &r, const TPersoButtonAppearance &a)
{
    // Color blended over what lies under the button: the same as the background copied
    // aside and blended back over Color with 255 - alpha
    const int alpha = int(std::trunc(a.Opacity() / 100.0 * 255));
    // 50 percent gives 127.5, truncated to 127. At 0 there is nothing to draw, and at 255 a plain
    // fill gives the same result without the extra bitmap.
    if (alpha <= 0 || a.Color() == clNone || r.IsEmpty())
        return;
    if (alpha >= 255) {
        FillZone(canvas, r, a.Color());
        return;
    }
    QImage surface = CreateBitmap32(r.Width(), r.Height());
    TMemoryDC memory(&surface);
    {
        // The inner block ends the offscreen canvas before its bitmap is read by AlphaBlend.
        TCanvas offscreen(&memory);
        FillZone(offscreen, Rect(0, 0, r.Width(), r.Height()), a.Color());
    }
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = std::uint8_t(alpha);
    AlphaBlend(canvas.Handle(), r.Left, r.Top, r.Width(), r.Height(), &memory, 0, 0, r.Width(), r.Height(), blend);
    canvas.Refresh();
}

// Paints from back to front: background, state fill and band, 3D edge, caption, pictures,
// separator, simple border. Later steps cover earlier ones, so the order is part of the look.
void TPersoButton::PaintOn(TCanvas &canvas)
{
    TPicture left, right;
    ResolvePictures(left, right);
    TPersoButtonAppearance &a = EffectiveAppearance();
    UpdateEnabledState();
    const int W = Width(), H = Height();
    const int cm = a.CaptionMargin(), pm = a.PictureMargin();
    if (!a.Transparent())
        FillZone(canvas, Rect(0, 0, W, H), a.Color());
    const TRect R = Rect(0, 0, W, H);
    TRect M = R, Z = R;
    const bool zoneActive = a.RightSeparator() && fRightActionVisible;
    int s = 0;
    // s is the column that divides the button from its right zone. For W = 120, margin 4 and a
    // right picture of 16, s = 96: M covers columns 0 to 95 and Z 97 to 119. Column 96 belongs to
    // neither fill. Without an active zone M is the whole button.
    if (zoneActive) {
        s = !right.Empty() ? W - 2 * pm - right.Width() : W - cm;
        M.Right = s;
        Z.Left = s + 1;
    }
    const bool pressed = Pressed();
    const bool disabled = fState == bsDisabled;
    // Focus and outside activation light up the background and the caption like the mouse does.
    // The pictures follow a narrower rule below, without the focus.
    const bool hot = !pressed && (fMouseInControl || Focused() || fExternalActivation);
    const bool onZone = zoneActive && fOverRightButton;

    // background
    OpacityFill(canvas, R, a);
    if (pressed || hot) {
        const TColor fill = pressed ? a.ColorDown() : a.ColorHot();
        // Only the part under the pointer is filled, while the band stays at the left edge of the
        // main part even when the pointer is in the zone.
        FillZone(canvas, onZone ? Z : M, fill);
        if (a.LeftOverBandWidth() > 0)
            FillZone(canvas, Rect(M.Left, M.Top, M.Left + a.LeftOverBandWidth(), M.Bottom), a.ColorDown());
    }
    if (a.BorderType() == TBorderTypePersoButton::bt3D) {
        TRect edge = R;
        DrawEdge(canvas.Handle(), edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }

    // caption
    const QString text = PaintedCaption();
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    TColor captionColor = a.CaptionColor();
    if (pressed)
        captionColor = a.CaptionColorDown();
    else if (hot)
        captionColor = a.CaptionColorHot();
    else if (disabled)
        captionColor = a.CaptionColorDisable();
    canvas.Font().SetColor(captionColor);
    TRect T = Rect(cm, 0, W - cm, H);
    // With margins of 4 and a picture 16 wide the caption starts at 24; a picture on top lowers
    // its upper edge instead.
    if (!left.Empty()) {
        if (a.PictureLeftPosition() == plpLeft)
            T.Left = pm + left.Width() + cm;
        else
            T.Top = pm + left.Height();
    }
    // The separator costs one more picture margin: for W = 120, a picture of 16 and margins of 4
    // the caption ends at 92 with it and at 96 without.
    if (!right.Empty())
        T.Right = a.RightSeparator() ? W - 2 * pm - right.Width() - cm : W - pm - right.Width() - cm;
    if (!text.isEmpty()) {
        unsigned align = DT_CENTER;
        if (a.CaptionAlignment() == taLeftJustify)
            align = DT_LEFT;
        else if (a.CaptionAlignment() == taRightJustify)
            align = DT_RIGHT;
        const unsigned flags = DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL | align;
        TRect measured = T;
        // DT_VCENTER works for a single line only, so wrapped text is measured first and moved
        // down by half the free height: 14 pixels of text in 24 start 5 lower. Measuring also
        // narrows the rectangle, so its right edge is restored for the alignment. Text that is too
        // tall is held to the bottom edge, where the ellipsis applies.
        canvas.TextRect(measured, text, flags | DT_CALCRECT);
        measured.Right = T.Right;
        if (measured.Bottom < T.Bottom)
            measured.Offset(0, (T.Bottom - measured.Bottom) / 2);
        else
            measured.Bottom = T.Bottom;
        canvas.TextRect(measured, text, flags);
    }

    // pictures
    auto drawPicture = [&](const TPicture &picture, const TRect &r, TColor enabledColor, bool vivid) {
        // A disabled picture turns grey in the plain looks; the others tint it with the disabled
        // caption colour.
        if (disabled) {
            if (a.Look() == lpbNormal || a.Look() == lpbToolButton || a.Look() == lpbToolButtonOnOff)
                DrawPictureSaturated(canvas, picture, r, 0);
            else
                DrawPictureTinted(canvas, picture, a.CaptionColorDisable(), r);
            return;
        }
        // A colour replaces the picture's own; with clNone it keeps them, and vivid makes them
        // stronger for the hot and pressed states.
        if (enabledColor != clNone)
            DrawPictureTinted(canvas, picture, enabledColor, r);
        else
            DrawPictureSaturated(canvas, picture, r, vivid ? 2 : 1);
    };
    if (!left.Empty()) {
        const int pw = left.Width(), ph = left.Height();
        TRect P;
        if (a.PictureLeftPosition() == plpTop) {
            // Centred over the caption's share of the width when there is a right picture, else
            // over the whole button: for W = 100 a picture 32 wide runs from 34 to 66.
            const int centre = !right.Empty() ? T.Right : W;
            P = Rect((centre - pw) / 2, pm, (centre + pw) / 2, ph + pm);
        } else if (!text.isEmpty()) {
            P = Rect(pm, (H - ph) / 2, pm + pw, (H + ph) / 2);
        } else {
            // Without a caption the left picture is centred in what the right one leaves: for W =
            // 120, a right picture of 16, margin 4 and an active zone, room = 96, and a picture 16
            // wide starts at 40.
            int room = W;
            if (!right.Empty())
                room = W - right.Width() - pm - (zoneActive ? pm : 0);
            P = Rect((room - pw) / 2, (H - ph) / 2, (room - pw) / 2 + pw, (H + ph) / 2);
        }
        TColor color = a.PictureLeftColor();
        bool vivid = false;
        // The left picture reacts while the pointer is on the main part; outside activation makes
        // it hot wherever the pointer is.
        if (pressed && !fOverRightButton) {
            color = a.PictureColorDown();
            vivid = true;
        } else if ((fMouseInControl && !fOverRightButton) || fExternalActivation) {
            color = a.PictureColorHot();
            vivid = true;
        }
        drawPicture(left, P, color, vivid);
    }
    if (!right.Empty() && (!a.RightSeparator() || fRightActionVisible)) {
        const int pw = right.Width(), ph = right.Height();
        const TRect P = Rect(W - pw - pm, (H - ph) / 2, W - pm, (H + ph) / 2);
        // Without a separator the right picture is just decoration and reacts with the whole
        // button; with one it reacts to its own zone only.
        const bool mine = !a.RightSeparator() || fOverRightButton;
        TColor color = a.PictureRightColor();
        bool vivid = false;
        if (pressed && mine) {
            color = a.PictureColorDown();
            vivid = true;
        } else if (fMouseInControl && mine) {
            color = a.PictureColorHot();
            vivid = true;
        }
        drawPicture(right, P, color, vivid);
    }

    // separator
    if (zoneActive && !pressed && !hot) {
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(a.RightSeparatorColor());
        // Two lines side by side in two colours, over the middle third of the height: from 8 to 16
        // for H = 24. They appear only at rest, as the state fill already shows where the two
        // parts meet.
        canvas.MoveTo(s - 1, H / 3);
        canvas.LineTo(s - 1, 2 * (H / 3));
        canvas.Pen().SetColor(a.RightSeparatorColor2());
        canvas.MoveTo(s, H / 3);
        canvas.LineTo(s, 2 * (H / 3));
    }

    // border
    if (a.BorderType() == TBorderTypePersoButton::btSimple) {
        TColor pen = a.BorderColor();
        // With the pointer in the right zone the border keeps its resting or disabled colour,
        // because the main part is not the one being used.
        if (pressed && !fOverRightButton)
            pen = a.BorderColorDown();
        else if (hot && !fOverRightButton)
            pen = a.BorderColorHot();
        else if (disabled)
            pen = a.BorderColorDisable();
        // A clear brush keeps RoundRect from filling over what has just been painted.
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetWidth(1);
        if (pen == clNone) {
            canvas.Pen().SetStyle(psClear);
        } else {
            canvas.Pen().SetStyle(psSolid);
            canvas.Pen().SetColor(pen);
        }
        canvas.RoundRect(0, 0, W, H, a.BorderRoundOffset(), a.BorderRoundOffset());
    }
}

// Repeated calls do nothing after the first, so several users of these controls can each ask for
// the registration.
void RegisterVivuRivizoClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClass<TPersoCheckLabel>(QStringLiteral("TPersoCheckLabel"));
    RegisterClass<TPersoRadioLabel>(QStringLiteral("TPersoRadioLabel"));

    static constexpr TIdentMapEntry kLooks[] = {{lpbAccueil, "lpbAccueil"}, {lpbNavigation, "lpbNavigation"},
                                                {lpbNormal, "lpbNormal"}, {lpbToolButton, "lpbToolButton"},
                                                {lpbToolButtonOnOff, "lpbToolButtonOnOff"}, {lpbCustom, "lpbCustom"}};
    static constexpr TIdentMapEntry kBorders[] = {{int(TBorderTypePersoButton::btNone), "btNone"},
                                                  {int(TBorderTypePersoButton::btSimple), "btSimple"},
                                                  {int(TBorderTypePersoButton::bt3D), "bt3D"}};
    static constexpr TIdentMapEntry kPositions[] = {{plpLeft, "plpLeft"}, {plpTop, "plpTop"}};
    // The names listed here are what stands for the enum values as text, so renaming one affects
    // forms that already use it.
    RegisterEnumIdents<TLookPersoButton>(kLooks);
    RegisterEnumIdents<TBorderTypePersoButton>(kBorders);
    RegisterEnumIdents<TPicturePosition>(kPositions);
    RegisterPointerType<TCustomImageList>();
    RegisterPointerType<TPersoButtonAppearance>();

    using A = TPersoButtonAppearance;
    // The two pictures have no setter: the live object is handed out and filled in place, which
    // does not pass through SetPictureLeft or SetPictureRight.
    TPublish<A>("TPersoButtonAppearance")
        .Property("BorderColor", &A::BorderColor, &A::SetBorderColor)
        .Property("BorderColorHot", &A::BorderColorHot, &A::SetBorderColorHot)
        .Property("BorderColorDown", &A::BorderColorDown, &A::SetBorderColorDown)
        .Property("BorderColorDisable", &A::BorderColorDisable, &A::SetBorderColorDisable)
        .Property("BorderRoundOffset", &A::BorderRoundOffset, &A::SetBorderRoundOffset)
        .Property("BorderType", &A::BorderType, &A::SetBorderType)
        .Property("CaptionAlignment", &A::CaptionAlignment, &A::SetCaptionAlignment)
        .Property("CaptionColor", &A::CaptionColor, &A::SetCaptionColor)
        .Property("CaptionColorHot", &A::CaptionColorHot, &A::SetCaptionColorHot)
        .Property("CaptionColorDown", &A::CaptionColorDown, &A::SetCaptionColorDown)
        .Property("CaptionColorDisable", &A::CaptionColorDisable, &A::SetCaptionColorDisable)
        .Property("CaptionMargin", &A::CaptionMargin, &A::SetCaptionMargin)
        .Property("CaptionUpperCase", &A::CaptionUpperCase, &A::SetCaptionUpperCase)
        .Property("Color", &A::Color, &A::SetColor)
        .Property("ColorHot", &A::ColorHot, &A::SetColorHot)
        .Property("ColorDown", &A::ColorDown, &A::SetColorDown)
        .Property("LeftOverBandWidth", &A::LeftOverBandWidth, &A::SetLeftOverBandWidth)
        .Property("Look", &A::Look, &A::SetLook)
        .Property("Opacity", &A::Opacity, &A::SetOpacity)
        .Property<TPicture *>("PictureLeft", [](A &a) { return &a.PictureLeft(); }, nullptr)
        .Property("PictureLeftPosition", &A::PictureLeftPosition, &A::SetPictureLeftPosition)
        .Property<TPicture *>("PictureRight", [](A &a) { return &a.PictureRight(); }, nullptr)
        .Property("PictureMargin", &A::PictureMargin, &A::SetPictureMargin)
        .Property("PictureStretch", &A::PictureStretch, &A::SetPictureStretch)
        .Property("RightSeparator", &A::RightSeparator, &A::SetRightSeparator)
        .Property("PictureLeftColor", &A::PictureLeftColor, &A::SetPictureLeftColor)
        .Property("PictureColorHot", &A::PictureColorHot, &A::SetPictureColorHot)
        .Property("PictureColorDown", &A::PictureColorDown, &A::SetPictureColorDown)
        .Property("PictureRightColor", &A::PictureRightColor, &A::SetPictureRightColor)
        .Property("RightSeparatorColor", &A::RightSeparatorColor, &A::SetRightSeparatorColor)
        .Property("RightSeparatorColor2", &A::RightSeparatorColor2, &A::SetRightSeparatorColor2)
        .Property("ImportantTool", &A::ImportantTool, &A::SetImportantTool)
        .Property("Transparent", &A::Transparent, &A::SetTransparent)
        .Property("ImageIndexLeft", &A::ImageIndexLeft, &A::SetImageIndexLeft)
        .Property("ImageIndexRight", &A::ImageIndexRight, &A::SetImageIndexRight);

    using B = TCustomPersoButton;
    // The group, dialog and modal properties are published once on the common base; the list for
    // TPersoButton below adds its own and repeats none of these.
    TPublish<B>("TCustomPersoButton")
        .Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp)
        .Property("Default", &B::Default, &B::SetDefault)
        .Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex)
        .Property("Down", &B::Down, &B::SetDown)
        .Property("Cancel", &B::Cancel, &B::SetCancel)
        .Property("ModalResult", &B::ModalResult, &B::SetModalResult);

    TPublish<TPersoButtonStyler>("TPersoButtonStyler")
        .Property<A *>("Appearance", [](TPersoButtonStyler &s) { return &s.Appearance(); }, nullptr)
        .Event("OnChange", &TPersoButtonStyler::OnChange);

    TPublish<TPersoButton>("TPersoButton")
        .Property<TPngImageList *>("Images", [](TPersoButton &b) { return b.Images(); },
                                   [](TPersoButton &b, TPngImageList *l) { b.SetImages(l); })
        .Property<A *>("Appearance", [](TPersoButton &b) { return &b.Appearance(); }, nullptr)
        .Property("AutoSizeWidth", &TPersoButton::AutoSizeWidth, &TPersoButton::SetAutoSizeWidth)
        .Property("RightActionVisible", &TPersoButton::RightActionVisible, &TPersoButton::SetRightActionVisible)
        .Property("RightHint", &TPersoButton::RightHint, &TPersoButton::SetRightHint)
        .Property<TPersoButtonStyler *>("Styler", [](TPersoButton &b) { return b.Styler(); },
                                        [](TPersoButton &b, TPersoButtonStyler *s) { b.SetStyler(s); })
        .Event("OnRightClick", &TPersoButton::OnRightClick);

    RegisterClass<TCustomPersoButton>(QStringLiteral("TCustomPersoButton"));
    RegisterClass<TPersoButtonStyler>(QStringLiteral("TPersoButtonStyler"));
    RegisterClass<TPersoButton>(QStringLiteral("TPersoButton"));
}
