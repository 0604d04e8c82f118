/*
 * Makes the Calibri family usable when the system lacks it, and runs the start-up steps around it.
 * The constructor asks an IBasePolices whether the name is known, loads the faces through it if
 * not, and records which real family draws the logical name. Lookups then read those records. The
 * system base and the current instance are shared by the whole process.
 */
#include "controls/GlobalPolicesPrivees.h"

#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalProcessus.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Resources.h"

#include <QFontDatabase>

namespace {

const char *const kFaces[] = {"Calibri", "Calibri_Italic", "Calibri_Bold", "Calibri_Bold_Italic"};
const QString kCalibri = QStringLiteral("Calibri");

class TBaseSysteme final : public IBasePolices {
public:
    bool Connue(const QString &famille) const override
    {
        // Names added by hand are checked too, since Qt's database does not learn of them.
        return fAjoutees.contains(famille, Qt::CaseInsensitive) ||
               QFontDatabase::families().contains(famille, Qt::CaseInsensitive);
    }
    void AjouterALaListe(const QString &famille) override { fAjoutees.append(famille); }
    QString Charger(const QByteArray &donnees) override { return vcl::AddPrivateFont(donnees); }

private:
    QStringList fAjoutees;
};

std::unique_ptr<TPolicesPrivees> gInstance;

int LissageClearType() { return 2; }
TLectureLissage gLectureLissage = LissageClearType;

} // namespace

IBasePolices &BasePolicesSysteme()
{
    static TBaseSysteme base;
    return base;
}

// A null base selects the system one; a supplied base is held by reference and must outlive this
// object.
TPolicesPrivees::TPolicesPrivees(rtl::TComponent *owner, IBasePolices *base)
    : rtl::TComponent(owner), fBase(base ? *base : BasePolicesSysteme())
{
    if (!fBase.Connue(kCalibri)) {
        QString drawnBy;
        for (const char *face : kFaces) {
            // The bytes are stored before loading, so the font is read from the copy that stays
            // alive.
            fBlocs.append(vcl::LoadResource(QLatin1String(face)));
            const QString family = fBase.Charger(fBlocs.back());
            // The first face that loads names the family; later ones do not replace it.
            if (drawnBy.isEmpty())
                drawnBy = family;
        }
        // the four faces make one family, whatever the data calls itself
        if (!drawnBy.isEmpty()) {
            fCollection.append({kCalibri, drawnBy});
            vcl::RegisterFontSubstitute(kCalibri, drawnBy);
        }
    }
    for (const auto &[logical, drawn] : fCollection) {
        // Adding the name makes it known, so another instance on the same base would load nothing
        // and list no private family.
        if (!fBase.Connue(logical)) {
            fFamilles.append(logical);
            fBase.AjouterALaListe(logical);
        }
    }
}

TPolicesPrivees::~TPolicesPrivees() = default;

bool TPolicesPrivees::EstPolicesPrivees(const QString &nomPolices) const
{
    return fFamilles.contains(nomPolices, Qt::CaseInsensitive);
}

QString TPolicesPrivees::RecuperePolice_GDIPlus(const QString &nomPolices) const
{
    if (!EstPolicesPrivees(nomPolices))
        return {};
    // The test above ignores case but this one does not: "calibri" passes the first and still gets
    // an empty result.
    for (const auto &[logical, drawn] : fCollection)
        if (logical == nomPolices)
            return drawn;
    return {};
}

TPolicesPrivees &PolicesPrivees()
{
    if (!gInstance)
        gInstance = std::make_unique<TPolicesPrivees>();
    return *gInstance;
}

// Passing null restores the default reading of 2, with which the question is not asked.
void DefinirLectureLissage(TLectureLissage lecture) { gLectureLissage = lecture ? lecture : LissageClearType; }

const QString QuestionClearType =
    QStringLiteral("L'affichage des polices du système d'exploitation n'est pas en mode \"ClearType\".\r\n"
                   "Pour un meilleur rendu d'affichage, nous conseillons d'activer cette fonctionalité.\r\n"
                   "\r\n"
                   "Souhaitez-vous l'activer maintenant ?");

bool ProposerClearType(int bitsParPixel, bool sessionDistante)
{
    // The smoothing is read last, once depth and session allow the offer: 32 bits, a local session
    // and a reading of 1 ask the question.
    if (bitsParPixel <= 16 || sessionDistante || gLectureLissage() >= 2)
        return false;
    // whatever the answer, the desktop's settings stay the user's own
    PoserQuestion(QuestionClearType);
    return true;
}

void ChargerTraductionWPTools() {}

void InitialiserPolicesPrivees()
{
    PolicesPrivees();
    ProposerClearType(ProfondeurCouleurs(), EstSessionDistante());
    ChargerTraductionWPTools();
}

// References obtained from PolicesPrivees end here; a later call would build a new instance.
void FinaliserPolicesPrivees() { gInstance.reset(); }
