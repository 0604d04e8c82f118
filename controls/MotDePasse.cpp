/*
 * Runs the modal password dialog and decides whether what was typed is accepted.
 * SaisirMotDePasseFiche moves to the main thread, creates the form, fills its public fields and
 * shows it; FormShow then sets up the edit field from them. Enter and the button both lead to
 * BoutonValiderClick, which either sets mrOk, closing the dialog, or shows a message and leaves it
 * open. The fields must therefore be filled before ShowModal, and the result is read back before
 * the form is destroyed.
 */
#include "controls/MotDePasse.h"

#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

using namespace vcl;

namespace {

const QString kObligatoire = QStringLiteral("Le mot de passe est obligatoire !");
const QString kErrone = QStringLiteral("Le mot de passe est erroné !");
const QString kIncorrect = QStringLiteral("Le mot de passe est incorrect !\r\nMerci de vérifier votre saisie.");

bool LettreAsciiEgale(QChar a, QChar b)
{
    // Only a to z are folded, by 32 code units: 'b' (98) becomes 'B' (66), while 'é' and 'É' stay
    // different.
    const auto plier = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    return plier(a.unicode()) == plier(b.unicode());
}

} // namespace

bool MotsDePasseIdentiques(const QString &A, const QString &B)
{
    // Also keeps the loop from indexing past the end of B; two empty passwords match.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (!LettreAsciiEgale(A[i], B[i]))
            return false;
    return true;
}

TFicheMotDePasse::TFicheMotDePasse(rtl::TComponent *owner) : TForm(owner)
{
    // The form reader creates the components by class name, so the classes must be known before
    // the resource is read.
    RegisterControlsClasses();
    RegisterPersoEditClasses();
    // Ties the handler names written in the form resource to this object's methods; a name changed
    // here must change there too.
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("FormShow"), [this](TControl *) { FormShow(); });
    methods.Add<TNotifyEvent>(QStringLiteral("ZoneMotDePasseButtonClick"),
                              [this](TControl *) { ZoneMotDePasseButtonClick(); });
    methods.Add<TKeyPressEvent>(QStringLiteral("ZoneMotDePasseKeyPress"),
                                [this](TControl *, QChar &key) { ZoneMotDePasseKeyPress(key); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonValiderClick"), [this](TControl *) { BoutonValiderClick(); });
    ReadFormResource(this, QStringLiteral("MotDePasse"), methods);
    // The components exist only once the resource has been read, so the look-ups come after it.
    LblMDP = FormComponent<TLabel>(this, QStringLiteral("LblMDP"));
    ZoneMotDePasse = FormComponent<TPersoEdit>(this, QStringLiteral("ZoneMotDePasse"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    Fond2 = FormComponent<TFond>(this, QStringLiteral("Fond2"));
    BoutonValider = FormComponent<TPersoButton>(this, QStringLiteral("BoutonValider"));
    BoutonAnnuler = FormComponent<TPersoButton>(this, QStringLiteral("BoutonAnnuler"));
}

void TFicheMotDePasse::FormShow()
{
    // The field turns letters to upper case behind its mask: the case rule goes with the
    // window once it exists, as for a field whose mask was set after its window was made.
    ZoneMotDePasse->HandleNeeded();
    static_cast<TCustomEdit *>(ZoneMotDePasse)->SetCharCase(ecUpperCase);
    // Any mode other than 0 is treated as entry with a check.
    SetCaption(FTypeSaisie == 0 ? QStringLiteral("Modifier") : QStringLiteral("Saisir"));
    if (!FLabelMDP.isEmpty())
        LblMDP->SetCaption(FLabelMDP);
    // Only mode 0 shows the current value; in mode 1 the field holds the expected password, which
    // must not appear in the edit box.
    if (FTypeSaisie == 0)
        EcrireValeurControle(ZoneMotDePasse, FMotDePasseSaisie);
    else
        ZoneMotDePasse->SetPasswordChar(QChar(u'*'));
    SetActiveControl(ZoneMotDePasse);
}

void TFicheMotDePasse::ZoneMotDePasseButtonClick()
{
    // A null password character means plain text, so each click switches between shown and masked.
    ZoneMotDePasse->SetPasswordChar(ZoneMotDePasse->PasswordChar().isNull() ? QChar(u'*') : QChar());
}

void TFicheMotDePasse::ZoneMotDePasseKeyPress(QChar &Key)
{
    if (Key != QChar(u'\r'))
        return;
    // Clearing the key keeps the edit field from handling Enter itself; this comes before the
    // click, which may end the dialog.
    Key = QChar();
    BoutonValider->Click();
}

void TFicheMotDePasse::BoutonValiderClick()
{
    // Spaces around the text do not count, so a text of spaces alone is refused as empty when a
    // password is mandatory.
    const QString texte = ZoneMotDePasse->Text().trimmed();
    if (FMotDePasseObligatoire && texte.isEmpty()) {
        AfficherInformation(kObligatoire);
        return;
    }
    if (FTypeSaisie == 0) {
        // When no password is mandatory this may be empty, and the dialog still closes with OK.
        FMotDePasseSaisie = texte;
        SetModalResult(mrOk);
        return;
    }
    // The caller's routine replaces the comparison altogether: FMotDePasseSaisie is not consulted,
    // even when the routine refuses.
    if (FProcCtrlMotDePasse) {
        if (FProcCtrlMotDePasse(texte)) {
            SetModalResult(mrOk);
            return;
        }
        AfficherInformation(kErrone);
        ZoneMotDePasse->Clear();
        DonnerFocusControle(ZoneMotDePasse);
        return;
    }
    // The field types in capitals, so letter case has to be ignored: an expected "Abc1" is matched
    // by "ABC1".
    if (MotsDePasseIdentiques(texte, FMotDePasseSaisie)) {
        SetModalResult(mrOk);
        return;
    }
    // Selected rather than cleared, so that the next key typed replaces the wrong text.
    ZoneMotDePasse->SelectAll();
    AvertirSurControle(ZoneMotDePasse, kIncorrect);
}

bool SaisirMotDePasseFiche(int TypeSaisie, QString &MotDePasse, int HelpContext, bool Obligatoire,
                           const QString &LabelMDP, const TProcCtrlMotDePasse &ProcCtrlMotDePasse)
{
    bool reponse = false;
    // a document read in the background asks from its thread: the dialog lives on the main one
    rtl::RunOnMainThreadAndWait([&] {
        TFicheMotDePasse *creee = nullptr;
        CreerFiche(creee, HelpContext, true);
        // Takes ownership at once, so the form is freed on each way out, an exception included.
        const std::unique_ptr<TFicheMotDePasse> fiche(creee);
        // FormShow reads these while ShowModal runs; set later, they would miss the display.
        fiche->FTypeSaisie = TypeSaisie;
        fiche->FProcCtrlMotDePasse = ProcCtrlMotDePasse;
        fiche->FLabelMDP = LabelMDP;
        fiche->FMotDePasseSaisie = MotDePasse;
        fiche->FMotDePasseObligatoire = Obligatoire;
        // In mode 1 nothing writes FMotDePasseSaisie, so success hands back the expected password,
        // not the text typed.
        if (fiche->ShowModal() == mrOk) {
            MotDePasse = fiche->FMotDePasseSaisie;
            reponse = true;
        }
    });
    return reponse;
}

TSaisieMotDePasse InstallerSaisieMotDePasse() { return DefinirSaisieMotDePasse(&SaisirMotDePasseFiche); }
