/*
 * Runs the modal login form: typed texts are checked, then the configured address, then the
 * sign-in is tried through functions kept in one shared TConnexionDOdede. DefinirConnexionDOdede
 * has to fill that object before the form can succeed. ParamsPlug carries the login and password
 * to the sign-in, which receives neither as an argument. The form gets mrOk only from a successful
 * sign-in, and a refused field, address or password leaves it open for another try.
 */
#include "connectors/ParamsConnexionDOdede.h"

#include "connectors/GlobalLiaisonPlugs.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include <QUrl>
#include <memory>
#include <utility>

using namespace vcl;

namespace {

TConnexionDOdede &Connexion()
{
    // A local static is built on first use, so an installer can run before anything else here has
    // been touched.
    static TConnexionDOdede connexion;
    return connexion;
}

// 127.0.0.0/8 written in dotted decimal.
bool AdresseIPv4Locale(const QString &Hote)
{
    // Four numeric parts are required, each from 0 to 255, and the first must be 127: the parts
    // 127, 0, 0, 1 pass, while a shortened form with two parts does not. The first character must
    // be a digit, so a sign or a blank ahead of a number is refused even when its value is in
    // range.
    const QStringList parties = Hote.split(u'.');
    if (parties.size() != 4)
        return false;
    for (const QString &p : parties) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255 || p.isEmpty() || !p.at(0).isDigit())
            return false;
    }
    return parties.first().toInt() == 127;
}

bool HoteLocal(const QString &Hote)
{
    // QUrl gives an IPv6 host without its square brackets, which is why the bare "::1" is
    // compared.
    return Hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || Hote == QLatin1String("::1") ||
           AdresseIPv4Locale(Hote);
}

} // namespace

// The former pair comes back to the caller, who can install it again later.
TConnexionDOdede DefinirConnexionDOdede(TConnexionDOdede Nouvelle) { return std::exchange(Connexion(), std::move(Nouvelle)); }

bool AdresseDOdedeEnClair(const QString &Adresse)
{
    // Surrounding blanks are dropped first, so they cannot hide the prefix. Text with another
    // scheme, or with none, answers false at once.
    const QString texte = Adresse.trimmed();
    if (!texte.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return false;
    // A loopback server never puts the password on the network.
    const QUrl url(texte, QUrl::StrictMode);
    return !url.isValid() || !HoteLocal(url.host());
}

QString TexteAdresseDOdedeEnClair()
{
    return QStringLiteral("L'adresse du serveur dOdede Expert commence par « http:// » : le mot de passe "
                          "y serait envoyé sans chiffrement.\nIndiquez une adresse en « https:// » dans les "
                          "options du connecteur.");
}

TFicheParamsConnexionDOdede::TFicheParamsConnexionDOdede(rtl::TComponent *owner) : TForm(owner)
{
    // The control classes are registered and the handlers named before ReadFormResource runs,
    // since it receives that table. The pointers that follow are then looked up by name in the
    // form it has filled.
    RegisterControlsClasses();
    RegisterPersoEditClasses();
    RegisterPersoGroupBoxClasses();
    TMethodTable methods;
    methods.Add<TKeyEvent>(QStringLiteral("FormKeyUp"), [this](TControl *, WORD &key, TShiftState) { FormKeyUp(key); });
    methods.Add<TNotifyEvent>(QStringLiteral("FormDestroy"), [](TControl *) {});
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonValiderClick"), [this](TControl *) { BoutonValiderClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonAnnulerClick"), [this](TControl *) { BoutonAnnulerClick(); });
    ReadFormResource(this, QStringLiteral("ParamsConnexionDOdede"), methods);
    CadreExpert = FormComponent<TPersoGroupBox>(this, QStringLiteral("CadreExpert"));
    Label23 = FormComponent<TLabel>(this, QStringLiteral("Label23"));
    LoginExpert = FormComponent<TPersoEdit>(this, QStringLiteral("LoginExpert"));
    Label4 = FormComponent<TLabel>(this, QStringLiteral("Label4"));
    MotDePasseExpert = FormComponent<TPersoEdit>(this, QStringLiteral("MotDePasseExpert"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    Fond2 = FormComponent<TFond>(this, QStringLiteral("Fond2"));
    BoutonValider = FormComponent<TPersoButton>(this, QStringLiteral("BoutonValider"));
    BoutonAnnuler = FormComponent<TPersoButton>(this, QStringLiteral("BoutonAnnuler"));
}

void TFicheParamsConnexionDOdede::FormKeyUp(WORD &Key)
{
    if (Key != VK_RETURN)
        return;
    // The key is cleared so that Enter is not handled a second time. Clicking the button gives the
    // keyboard the same checks as the mouse.
    Key = 0;
    BoutonValider->Click();
}

void TFicheParamsConnexionDOdede::BoutonValiderClick()
{
    // Login first, then password: the first empty field gets the warning and ends the attempt,
    // before ParamsPlug is changed.
    const QString login = LireTexteControle(LoginExpert);
    if (login.isEmpty()) {
        AvertirSurControle(LoginExpert, QStringLiteral("Vous devez indiquer le login."));
        return;
    }
    const QString motDePasse = LireTexteControle(MotDePasseExpert);
    if (motDePasse.isEmpty()) {
        AvertirSurControle(MotDePasseExpert, QStringLiteral("Vous devez indiquer le mot de passe."));
        return;
    }
    // The sign-in posts the password to this address.
    if (AdresseDOdedeEnClair(ParamsPlug.NomServeurdOdede)) {
        EcrireLog(QStringLiteral("TFicheParamsConnexionDOdede.BoutonValiderClick - adresse http refusée"));
        AfficherAvertissement(TexteAdresseDOdedeEnClair());
        return;
    }
    // Written before the sign-in because GetJetondOdede takes them from ParamsPlug. They stay
    // there when the attempt fails.
    ParamsPlug.LoginDOdede = login;
    ParamsPlug.MdpDOdede = motDePasse;

    const TConnexionDOdede &c = Connexion();
    // The log tells a missing sign-in function from a refused password; the user gets the same
    // warning for both.
    if (!c.GetJetondOdede)
        EcrireLog(QStringLiteral("TFicheParamsConnexionDOdede.BoutonValiderClick - aucune connexion dOdede"));
    // The function is tested before it is called, as calling an empty std::function throws.
    if (c.GetJetondOdede && c.GetJetondOdede(false)) {
        // The session is saved before the form closes, so the caller finds that done when it
        // resumes. Saving is optional: without a function for it, the sign-in still counts.
        if (c.EcrireJetondOdede)
            c.EcrireJetondOdede();
        SetModalResult(mrOk);
        return;
    }
    // No modal result is set on this path, so the dialog stays open with what was typed.
    AvertirSurControle(MotDePasseExpert,
                       QStringLiteral("La connexion n'a pu être établie.\nVérifiez votre Login et/ou Mot de passe !"));
}

void TFicheParamsConnexionDOdede::BoutonAnnulerClick() { SetModalResult(mrCancel); }

bool AfficherParamsConnexionDOdede(std::int16_t AideContexte)
{
    // The lambda writes this local by reference, which holds because the call waits for it to
    // finish.
    bool reponse = false;
    // A lapsed session asks from the import's worker: the form lives on the main thread.
    rtl::RunOnMainThreadAndWait([&] {
        TFicheParamsConnexionDOdede *creee = nullptr;
        CreerFiche(creee, AideContexte, true);
        // Ownership starts here: the form is destroyed when the lambda ends, still on the main
        // thread and before the caller resumes.
        const std::unique_ptr<TFicheParamsConnexionDOdede> fiche(creee);
        // The new form may itself be the active one, and it must not be centred on itself.
        if (TCustomForm *active = RecupererFicheActive(); active && active != fiche.get())
            CentrerFiche(fiche.get(), active);
        // With another connector active the login field is not filled in.
        if (ParamsPlug.ModedOdede)
            EcrireValeurControle(fiche->LoginExpert, ParamsPlug.LoginDOdede);
        fiche->AideLogiciel = AideContexte;
        if (fiche->ShowModal() == mrOk) {
            // what the closing posted runs before the caller goes on (never a wait: nothing
            // may be pending)
            rtl::Application().ProcessMessages();
            reponse = true;
        }
    });
    return reponse;
}
