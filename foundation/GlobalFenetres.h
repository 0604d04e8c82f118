#pragma once
// Small routines that every window of the library uses: creating a form under a busy
// cursor, finding the parent or active form, centring, the DPI to scale by, nested
// busy-cursor and disabled-windows levels, and making the focused control commit what
// the user typed. Main thread only; the levels are process-wide and not balanced-checked.
#include "platform/vcl/Forms.h"

#include <functional>

// Controls with an edit of their own in progress (a tree view editing a label, a grid in
// editor mode) implement this so that ValiderControle can end it, keeping the text.
class IEditionEnCours {
public:
    virtual ~IEditionEnCours() = default;
    virtual bool EditionEnCours() const = 0;
    virtual void TerminerEdition() = 0;
};

// Makes a form of the wanted class, owned by `owner`.
using TClasseFiche = std::function<vcl::TCustomForm *(rtl::TComponent *owner)>;

// With ValiderAvant, the active control commits first. Then, under one busy-cursor level
// (closed however the creation ends), the application creates the form into `fiche`; its
// help context is set, it is painted at once and waiting messages may run.
void CreerFiche(const TClasseFiche &classeFiche, vcl::TCustomForm *&fiche, int helpContext, bool validerAvant);

template <class T>
void CreerFiche(T *&fiche, int helpContext, bool validerAvant)
{
    vcl::TCustomForm *created = nullptr;
    CreerFiche([](rtl::TComponent *owner) -> vcl::TCustomForm * { return new T(owner); }, created, helpContext,
               validerAvant);
    fiche = static_cast<T *>(created);
}

// The first form among the control's parents (not the control itself); null when none.
vcl::TCustomForm *RecupererFicheParente(const vcl::TControl *controle);
// The screen's active form, or null.
vcl::TCustomForm *RecupererFicheActive();
// `fiche` takes the designed position and its rectangle centred on `reference`'s.
void CentrerFiche(vcl::TCustomForm *fiche, const vcl::TControl *reference);
// Mode 1: full client width at 0; mode 2: full client height at 0; otherwise centred.
void CentrerControle(const vcl::TWinControl *parent, vcl::TControl *controle, int mode);

// The DPI to scale by (96 for an unscaled active form) and a 96-DPI size scaled to it.
int RecupererResolution();
int AdapterResolution(int valeur);

void DebuterSablier(bool avecCurseur = true);
void TerminerSablier(bool avecCurseur = true);
bool SablierInactif();

void DesactiverFenetres(bool avecCurseur = true);
void ReactiverFenetres(bool avecCurseur = true);

// Exit then enter notifications to the control (and its parents with `avecParents`), so
// that edits which validate on exit commit; nothing while a busy level is open.
void ValiderControleActif(bool avecParents = true);
void ValiderControle(vcl::TControl *controle, bool avecParents = true);

// Gives the focus to `controle` when it is a window that can take it.
void DonnerFocusControle(rtl::TComponent *controle);

// The unit's initial state (tests).
void ReinitialiserGlobalFenetres();
