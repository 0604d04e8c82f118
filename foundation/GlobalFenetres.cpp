/*
 * Gives windows their common services: creation, placement, DPI scaling, nested busy and disabled
 * levels, and the commit of the control being edited. The nesting lives in two process-wide
 * counters, so each opening call needs its closing call, and just the outermost pair changes the
 * cursor or the windows. The busy level also acts as a gate: while one is open, ValiderControle
 * does nothing. CreerFiche therefore commits the active control before it opens its own level.
 */
#include "foundation/GlobalFenetres.h"

#include "foundation/GlobalMessagesEnAttente.h"
#include "platform/vcl/Geometry.h"

#include <QList>
#include <QPointer>

using namespace vcl;

namespace {

int gSablier = 0;
int gDesactivation = 0;
TCustomForm *gFenetreActive = nullptr;
QList<TCustomForm *> gFenetresDesactivees;

// Compares addresses with the screen's list and never dereferences form, so a pointer to a
// destroyed form can be passed.
bool Existe(TCustomForm *form)
{
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (Screen().Forms(i) == form)
            return true;
    return false;
}

// The control's rectangle in screen coordinates.
TRect RectangleEcran(const TControl *c)
{
    // Without a parent, the bounds are already in screen coordinates.
    if (!c->Parent())
        return c->BoundsRect();
    const TPoint o = c->Parent()->ClientToScreen({c->Left(), c->Top()});
    return Bounds(o.X, o.Y, c->Width(), c->Height());
}

} // namespace

void CreerFiche(const TClasseFiche &classeFiche, TCustomForm *&fiche, int helpContext, bool validerAvant)
{
    if (validerAvant)
        ValiderControleActif(true);
    DebuterSablier(true);
    try {
        // The pointer is stored before DoCreate, so code run by the creation can already reach the
        // form through it.
        fiche = classeFiche(&rtl::Application());
        // The first form created while there is no main form becomes the main form.
        if (!MainForm())
            rtl::Application().SetMainForm(fiche);
        fiche->DoCreate();
        fiche->SetHelpContext(helpContext);
        fiche->Update();
        TraiterMessagesEnAttente();
    } catch (...) {
        // Without this, a failed creation would leave the busy level open and block later commits
        // in ValiderControle.
        TerminerSablier(true);
        throw;
    }
    TerminerSablier(true);
}

TCustomForm *RecupererFicheParente(const TControl *controle)
{
    if (!controle)
        return nullptr;
    for (TControl *c = controle->Parent(); c; c = c->Parent())
        if (auto *form = dynamic_cast<TCustomForm *>(c))
            return form;
    return nullptr;
}

TCustomForm *RecupererFicheActive()
{
    return Screen().ActiveForm();
}

void CentrerFiche(TCustomForm *fiche, const TControl *reference)
{
    if (!fiche || !reference)
        return;
    // Any other position setting could move the form again when it is shown.
    fiche->SetPosition(poDesigned);
    const TRect r = RectangleEcran(reference);
    // A reference 800 wide at 100 and a form 300 wide give a left of 100 + (800 - 300) / 2 = 350.
    fiche->SetBounds(r.Left + (r.Width() - fiche->Width()) / 2, r.Top + (r.Height() - fiche->Height()) / 2,
                     fiche->Width(), fiche->Height());
}

void CentrerControle(const TWinControl *parent, TControl *controle, int mode)
{
    if (!parent || !controle)
        return;
    const int cw = parent->ClientWidth(), ch = parent->ClientHeight();
    int left = 0, width = cw, top = 0, height = ch;
    if (mode != 1) {
        width = controle->Width();
        // A control wider than the client area starts at 0 instead of a negative left, so its
        // beginning stays visible.
        left = std::max((cw - width) / 2, 0);
    }
    if (mode != 2) {
        height = controle->Height();
        top = std::max((ch - height) / 2, 0);
    }
    controle->SetBounds(left, top, width, height);
}

int RecupererResolution()
{
    // The active form's monitor comes first, then the main form's, then the screen's own value.
    if (TCustomForm *active = Screen().ActiveForm()) {
        if (!active->Scaled())
            return 96;
        if (TMonitor *m = active->Monitor())
            return m->PixelsPerInch();
    }
    if (TCustomForm *main = MainForm())
        if (TMonitor *m = main->Monitor())
            return m->PixelsPerInch();
    return Screen().PixelsPerInch();
}

int AdapterResolution(int valeur)
{
    // At 144 DPI, a size of 20 becomes 20 * 144 / 96 = 30.
    return MulDiv(valeur, RecupererResolution(), 96);
}

void DebuterSablier(bool avecCurseur)
{
    // Tested before the increment: a nested call asking for a cursor does not set one.
    if (gSablier == 0 && avecCurseur)
        Screen().SetCursor(crHourGlass);
    ++gSablier;
}

void TerminerSablier(bool avecCurseur)
{
    --gSablier;
    if (gSablier == 0 && avecCurseur)
        Screen().SetCursor(crDefault);
}

bool SablierInactif()
{
    return gSablier == 0;
}

void DesactiverFenetres(bool avecCurseur)
{
    if (gDesactivation == 0) {
        if (avecCurseur)
            Screen().SetCursor(crHourGlass);
        // Remembered before other windows are disabled; ReactiverFenetres gives it the focus back.
        gFenetreActive = Screen().ActiveForm();
        gFenetresDesactivees.clear();
        for (int i = 0; i < Screen().FormCount(); ++i) {
            TCustomForm *f = Screen().Forms(i);
            // Only what this level disabled is enabled again at the end.
            if (f != gFenetreActive && f->Enabled()) {
                f->SetEnabled(false);
                gFenetresDesactivees.append(f);
            }
        }
    }
    ++gDesactivation;
}

void ReactiverFenetres(bool avecCurseur)
{
    --gDesactivation;
    if (gDesactivation != 0)
        return;
    // A form may have been destroyed in the meantime, so each pointer is looked up before use.
    for (TCustomForm *f : gFenetresDesactivees)
        if (Existe(f))
            f->SetEnabled(true);
    gFenetresDesactivees.clear();
    // SetFocus on a hidden or disabled form would fail, hence the checks after the lookup.
    if (gFenetreActive && Existe(gFenetreActive) && gFenetreActive->Visible() && gFenetreActive->Enabled())
        gFenetreActive->SetFocus();
    gFenetreActive = nullptr;
    if (avecCurseur)
        Screen().SetCursor(crDefault);
}

void ValiderControleActif(bool avecParents)
{
    ValiderControle(Screen().ActiveControl(), avecParents);
}

void ValiderControle(TControl *controle, bool avecParents)
{
    if (!controle || !SablierInactif())
        return;
    // The control's own editor is ended first, so that its text is in the control when the exit
    // notification arrives.
    if (auto *edition = dynamic_cast<IEditionEnCours *>(controle))
        if (edition->EditionEnCours())
            edition->TerminerEdition();
    if (avecParents) {
        // Goes from the control up to the outermost parent, the control itself included.
        for (TControl *c = controle; c; c = c->Parent())
            c->Perform(CM_EXIT);
        controle->Perform(CM_ENTER);
        controle->Perform(CM_ENTER);
    } else {
        controle->Perform(CM_EXIT);
        controle->Perform(CM_ENTER);
    }
}

void DonnerFocusControle(rtl::TComponent *controle)
{
    if (auto *w = dynamic_cast<TWinControl *>(controle))
        if (w->CanFocus())
            w->SetFocus();
}

void ReinitialiserGlobalFenetres()
{
    gSablier = 0;
    gDesactivation = 0;
    gFenetreActive = nullptr;
    gFenetresDesactivees.clear();
}
