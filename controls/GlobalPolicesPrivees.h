#pragma once
// The faces the library's forms are drawn in, made available to this process only when
// the system lacks them: the four "Calibri" resources (Carlito's faces, metric-compatible)
// are loaded as private fonts under the logical family "Calibri". Nothing is installed
// system-wide. The font-smoothing offer and the word-processing pack's French texts of
// the start-up run here too.
#include "platform/rtl/Component.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// What the fonts need of the system: the screen's font list and private loading.
class IBasePolices {
public:
    virtual ~IBasePolices() = default;
    // In the screen's font list (any case).
    virtual bool Connue(const QString &famille) const = 0;
    virtual void AjouterALaListe(const QString &famille) = 0;
    // Loads one face for this process; the family that draws it, empty when it is no font.
    virtual QString Charger(const QByteArray &donnees) = 0;
};

// The system's: Qt's font database and the layer's private fonts.
IBasePolices &BasePolicesSysteme();

class TPolicesPrivees : public rtl::TComponent {
public:
    // Loads the four faces when the screen has no "Calibri"; a missing resource raises
    // the resource error.
    explicit TPolicesPrivees(rtl::TComponent *owner = nullptr, IBasePolices *base = nullptr);
    ~TPolicesPrivees() override;

    // Ignores letter case.
    bool EstPolicesPrivees(const QString &nomPolices) const;
    // The family that draws the private family of exactly that name (letter case counts);
    // empty when there is none.
    QString RecuperePolice_GDIPlus(const QString &nomPolices) const;
    const QStringList &Familles() const { return fFamilles; }

private:
    IBasePolices &fBase;
    QStringList fFamilles; // the private list
    // Logical family of the collection -> the family that draws it.
    QList<std::pair<QString, QString>> fCollection;
    // Kept for the process's lifetime, as the font database reads from them.
    QList<QByteArray> fBlocs;
};

// The process-wide instance, created on first use; freed by FinaliserPolicesPrivees.
TPolicesPrivees &PolicesPrivees();

// What the font-smoothing offer reads: the system's smoothing type (2: ClearType). Ours
// answers ClearType: the desktop's rendering is its own, and it is never changed here.
using TLectureLissage = int (*)();
void DefinirLectureLissage(TLectureLissage lecture);

extern const QString QuestionClearType;
// The offer: asked only with more than 16 bits per pixel, outside a remote session, when
// the smoothing is not ClearType. An answer Yes changes nothing on this system. True when
// the question was asked.
bool ProposerClearType(int bitsParPixel, bool sessionDistante);

// The word-processing pack's French texts: no form of this system holds that pack, so
// nothing is loaded.
void ChargerTraductionWPTools();

// The start-up of the unit: the private fonts, the offer, the pack's texts.
void InitialiserPolicesPrivees();
void FinaliserPolicesPrivees();
