#pragma once
// A small installed configuration and a downloaded delivery for it, in a fresh folder of
// the sandbox: <racine>/telechargement holds the downloaded files, <racine>/app the
// installed product.
#include "foundation/GlobalFichiersDossiers.h"
#include "installer/DefGestionMAJ.h"
#include "installer/DefJournalMAJ.h"
#include "platform/rtl/IniFiles.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zeltest {

inline QByteArray Lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Ecrire(const QString &chemin, const QByteArray &contenu)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(contenu);
}

inline QStringList LignesJournal()
{
    return QString::fromLatin1(Lire(FichierJournal)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

struct FichierLivre {
    QString nom;                      // relative to the program folder, "/" separated
    std::optional<QByteArray> ancien; // installed before the deployment
    std::optional<QByteArray> nouveau; // delivered; none asks for a deletion
};

class Livraison {
public:
    // The downloaded files go to `dossierSource` when given.
    explicit Livraison(const QString &nomCas, const QString &dossierSource = QString())
    {
        racine = SandboxRoot() + QStringLiteral("/livraisons/") + nomCas + u'-' +
                 QUuid::createUuid().toString(QUuid::Id128).left(8);
        source = dossierSource.isEmpty() ? racine + QStringLiteral("/telechargement") : dossierSource;
        app = racine + u'/' + nomCas;
        QDir().mkpath(source);
        QDir().mkpath(app);
        FichierJournal = racine + QStringLiteral("/journal.log");
        maj = std::make_unique<TMiseAJour>();
        maj->SetCodeAppCourt(QStringLiteral("ZCPT"));
        maj->SetNomAppli(QStringLiteral("Comptabilité"));
        maj->SetNumLivraison(57);
        maj->SetNomVersion(QStringLiteral("5.7"));
        maj->SetFichierIni(app + QStringLiteral("/ZCPT.ini"));
        maj->SetFichierDat(app + QStringLiteral("/uninstall.dat"));
        maj->SetTypeTraitement(TTypeTraitement::ttInstallation);
    }

    void Ajouter(const FichierLivre &f)
    {
        fichiers.push_back(f);
        const QString installe = app + u'/' + f.nom;
        if (f.ancien)
            Ecrire(installe, *f.ancien);
        const qsizetype barre = f.nom.lastIndexOf(u'/');
        const QString sousDossier = barre < 0 ? QString() : u'\\' + QString(f.nom.left(barre)).replace(u'/', u'\\');
        const QString nom = f.nom.mid(barre + 1);
        auto fichier = std::make_unique<TFichierMAJ>(int(fichiers.size()), 57, nom, app + sousDossier, app + sousDossier);
        if (f.nouveau) {
            const QString temp = source + u'/' + f.nom;
            Ecrire(temp, *f.nouveau);
            fichier->SetFichierTemp(temp);
            fichier->SetTailleFichier(f.nouveau->size());
            fichier->SetCleControle(CalculerMD5Fichier(temp));
        }
        fichier->SetEtatFichier(TEtatFichier::efADeployer);
        maj->Add(std::move(fichier));
    }

    QString Installe(const QString &nom) const { return app + u'/' + nom; }

    // The job file of one entry for this delivery, as the update manager writes it for the
    // updater program, with the delivery file beside it.
    QString EcrireTache(const QUuid &guid, std::int32_t identConfig) const
    {
        const QString json = source + QStringLiteral("/ZCPT.json");
        EnregistrerMiseAJour(*maj, json);
        const QString fichier = source + QStringLiteral("/MiseAJour-test.ini");
        rtl::TMemIniFile ini(fichier);
        ini.WriteInteger(QStringLiteral("Description"), QStringLiteral("NbMAJ"), 1);
        ini.WriteString(QStringLiteral("MAJ0"), QStringLiteral("GUID"), GUIDVersTexte(guid));
        ini.WriteString(QStringLiteral("MAJ0"), QStringLiteral("FichierMAJ"), json);
        ini.WriteString(QStringLiteral("MAJ0"), QStringLiteral("Source"), source + u'/');
        ini.WriteInteger(QStringLiteral("MAJ0"), QStringLiteral("IdentConfig"), identConfig);
        ini.WriteString(QStringLiteral("MAJ0"), QStringLiteral("NomAppli"), QStringLiteral("Compta"));
        ini.WriteString(QStringLiteral("MAJ0"), QStringLiteral("CodeAppli"), maj->CodeAppCourt());
        ini.UpdateFile();
        return fichier;
    }

    // Every file holds its delivered content (true) or its former one (false), byte for
    // byte; a missing content means no file.
    void VerifierContenus(bool nouveau) const
    {
        for (const FichierLivre &f : fichiers) {
            const std::optional<QByteArray> &attendu = nouveau ? f.nouveau : f.ancien;
            const QString chemin = Installe(f.nom);
            EXPECT_EQ(QFileInfo::exists(chemin), attendu.has_value()) << chemin.toStdString();
            if (attendu) {
                EXPECT_EQ(Lire(chemin), *attendu) << chemin.toStdString();
            }
        }
    }

    QString racine, source, app;
    std::unique_ptr<TMiseAJour> maj;
    std::vector<FichierLivre> fichiers;
};

} // namespace zeltest
