/*
 * Runs a small modal calculator that turns a typed formula into an amount. AfficherCalculatrice
 * creates the form, sets the rounding, seeds the formula with the caller's amount and runs the
 * form through a replaceable runner. Showing the form, leaving the field, pressing Enter and
 * validating all go through CalculerResultat, which writes the result zone. The caller's amount is
 * then read back from that zone, so the zone, not a return value, carries the result out.
 */
#include "controls/ZoneCalculatrice.h"

#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalParser.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include <exception>
#include <memory>
#include <utility>

using namespace vcl;

namespace {

const QString kFormuleIncorrecte =
    QStringLiteral("La formule de calcul est incorrecte !\r\nMerci de vérifier votre saisie.");

// An empty function is the default and means ShowModal. Being a local static, it is built on first
// use, so callers don't depend on the initialisation order of other files.
TCalculatriceModale &Modale()
{
    static TCalculatriceModale runner;
    return runner;
}

} // namespace

TCalculatriceModale SetCalculatriceModale(TCalculatriceModale runner)
{
    return std::exchange(Modale(), std::move(runner));
}

TFicheZoneCalculatrice::TFicheZoneCalculatrice(rtl::TComponent *owner) : TForm(owner)
{
    // The classes are registered and the handlers named before the form is read; the FormComponent
    // look-ups below need the controls which that read creates.
    RegisterControlsClasses();
    RegisterPersoEditClasses();
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("FormShow"), [this](TControl *) { FormShow(); });
    methods.Add<TNotifyEvent>(QStringLiteral("FormuleCalculExit"), [this](TControl *) { FormuleCalculExit(); });
    methods.Add<TNotifyEvent>(QStringLiteral("ValiderClick"), [this](TControl *) { ValiderClick(); });
    methods.Add<TKeyPressEvent>(QStringLiteral("FormuleCalculKeyPress"),
                                [this](TControl *, QChar &key) { FormuleCalculKeyPress(key); });
    ReadFormResource(this, QStringLiteral("ZoneCalculatrice"), methods);
    Label56 = FormComponent<TLabel>(this, QStringLiteral("Label56"));
    FormuleCalcul = FormComponent<TPersoEdit>(this, QStringLiteral("FormuleCalcul"));
    Label57 = FormComponent<TLabel>(this, QStringLiteral("Label57"));
    Resultat = FormComponent<TZoneTexte>(this, QStringLiteral("Resultat"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    Fond2 = FormComponent<TFond>(this, QStringLiteral("Fond2"));
    Valider = FormComponent<TPersoButton>(this, QStringLiteral("Valider"));
    Annuler = FormComponent<TPersoButton>(this, QStringLiteral("Annuler"));
}

void TFicheZoneCalculatrice::SetArrondi(bool v)
{
    FArrondi = v;
    // The rounding lives in the zone's format: 12.6 becomes 13 with ",0". CalculerResultat still
    // returns the unrounded amount.
    Resultat->SetFormatValue(v ? QStringLiteral(",0") : QStringLiteral(",0.00"));
}

rtl::Currency TFicheZoneCalculatrice::CalculerResultat()
{
    const QString formule = LireTexteControle(FormuleCalcul);
    rtl::Currency resultat;
    // The conversion to Currency sits inside the try too, so an exception from it gets the same
    // warning as one from the parser.
    try {
        if (!formule.isEmpty())
            resultat = rtl::Currency::FromDouble(EvaluerFormule(formule));
    } catch (const std::exception &) {
        // the zone keeps the last good result
        AvertirSurControle(FormuleCalcul, kFormuleIncorrecte);
        return rtl::Currency();
    }
    EcrireMontantControle(Resultat, resultat);
    return resultat;
}

void TFicheZoneCalculatrice::FormShow() { CalculerResultat(); }

void TFicheZoneCalculatrice::FormuleCalculExit() { CalculerResultat(); }

void TFicheZoneCalculatrice::FormuleCalculKeyPress(QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    // Clearing the key consumes Enter, which here evaluates the formula without closing the form.
    key = QChar();
    CalculerResultat();
}

void TFicheZoneCalculatrice::ValiderClick()
{
    // A refused formula has had its warning; validating still closes, with the last
    // good result (the field that the warning focused must not keep the form open).
    CalculerResultat();
    SetModalResult(mrOk);
}

bool AfficherCalculatrice(rtl::Currency &Montant, bool Arrondi, int AideContextuelle)
{
    TFicheZoneCalculatrice *created = nullptr;
    CreerFiche(created, AideContextuelle, true);
    // Ownership is taken at once, so the form is freed on both the cancelled and the validated
    // path.
    const std::unique_ptr<TFicheZoneCalculatrice> fiche(created);
    // The format has to be in place before the form is shown, because FormShow already writes a
    // result.
    fiche->SetArrondi(Arrondi);
    EcrireValeurControle(fiche->FormuleCalcul, rtl::CurrToStr(Montant));
    const TModalResult resultat = Modale() ? Modale()(*fiche) : fiche->ShowModal();
    if (resultat != mrOk)
        return false;
    // After a refused formula this gives the last good result, not the 0 that CalculerResultat
    // returned.
    Montant = LireMontantControle(fiche->Resultat);
    return true;
}
