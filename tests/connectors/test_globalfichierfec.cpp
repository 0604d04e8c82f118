#include "connectors/GlobalFichierFEC.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DateFECVersDateTime, ReadsFixedPositions)
{
    struct Row {
        QString texte;
        int annee, mois, jour; // 0: raises
    } rows[] = {
        {"20231231", 2023, 12, 31}, {"2024022", 2024, 2, 2},  {"19000101", 1900, 1, 1},
        {"2023A231", 0, 0, 0},      {"20230230", 0, 0, 0},    {"", 0, 0, 0},
        {"2023-12-", 0, 0, 0},      {"20231300", 0, 0, 0},    {"2023123", 2023, 12, 3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.texte.toStdString());
        if (r.annee == 0) {
            EXPECT_THROW(DateFECVersDateTime(r.texte), rtl::EConvertError);
        } else {
            EXPECT_EQ(DateFECVersDateTime(r.texte), rtl::EncodeDate(r.annee, r.mois, r.jour));
        }
    }
}

QString Ecrire(const QString &nom, const QByteArray &octets)
{
    const QString chemin = zeltest::SandboxRoot() + "/" + nom;
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
    return chemin;
}

QByteArray Utf16(const QString &texte, bool grosBoutiste)
{
    QByteArray octets = grosBoutiste ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : texte) {
        const char haut = char(c.unicode() >> 8), bas = char(c.unicode() & 0xFF);
        octets.append(grosBoutiste ? haut : bas).append(grosBoutiste ? bas : haut);
    }
    return octets;
}

TEST(NbLignes, CountsTheLinesAfterTheHeaderInAnyEncoding)
{
    const QString entete = "JournalCode|JournalLib|EcritureNum";
    const QString corps = entete + "\r\nVT|Ventes é|1\r\nVT|Ventes|2\r\nAC|Achats|3";
    const QByteArray bigCorps = [&] {
        QByteArray b = entete.toLatin1() + "\n";
        for (int i = 0; i < 5000; ++i)
            b += "BQ|Banque|" + QByteArray::number(i) + "\n";
        return b;
    }();
    struct Row {
        const char *nom;
        QByteArray octets;
        int attendu;
    } rows[] = {
        {"vide", "", 0},
        {"entete seule", entete.toLatin1(), 0},
        {"entete et fin de ligne", (entete + "\r\n").toLatin1(), 0},
        {"ANSI CRLF", corps.toLatin1(), 3},
        {"ANSI LF final", (corps + "\n").toLatin1(), 3},
        {"CR seuls", "a\rb\rc\r", 2},
        {"ligne vide au milieu", "a\n\nb\n", 2},
        {"UTF-8 avec BOM", "\xEF\xBB\xBF" + corps.toUtf8(), 3},
        {"UTF-8 BOM seul", "\xEF\xBB\xBF", 0},
        {"UTF-16 LE avec BOM", Utf16(corps, false), 3},
        {"UTF-16 BE avec BOM", Utf16(corps + "\r\n", true), 3},
        // Over several 4096-byte reads, a CR LF cut between two of them counts once.
        {"plusieurs tampons", bigCorps, 5000},
        {"CRLF coupé", QByteArray(4095, 'x') + "\r\ny\r\n", 1},
        {"UTF-16 coupé", Utf16(QString(2047, u'x') + "\r\ny", false), 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.nom);
        EXPECT_EQ(TFichierFEC::NbLignes(Ecrire(QString("fec-%1.txt").arg(qHash(QString(r.nom))), r.octets)), r.attendu);
    }
    EXPECT_THROW(TFichierFEC::NbLignes(zeltest::SandboxRoot() + "/absent.txt"), rtl::EFOpenError);
}

std::unique_ptr<TLigneFEC> Ligne(const QString &compte, rtl::TDateTime date)
{
    auto l = std::make_unique<TLigneFEC>();
    l->SetCompteNum(compte);
    l->SetEcritureDate(date);
    return l;
}

TEST(TFichierFEC, LinesSortByAccountThenDate)
{
    TFichierFEC f;
    const rtl::TDateTime mars1 = rtl::EncodeDate(2024, 3, 1), mars2 = rtl::EncodeDate(2024, 3, 2);
    f.AjouterLigne(Ligne("401000", mars2)).SetJournalCode("B");
    f.AjouterLigne(Ligne("401000", mars1)).SetJournalCode("A");
    f.AjouterLigne(Ligne("40100", mars2));
    f.AjouterLigne(Ligne("401000", mars1 + 0.1 / 86400000.0)).SetJournalCode("A2"); // same millisecond
    f.AjouterLigne(Ligne("4010a", mars1));
    f.AjouterLigne(Ligne("4010A", mars1));
    f.TrierLignes();
    QStringList ordre;
    for (const auto &l : f.Lignes())
        ordre << l->CompteNum() + "/" + l->JournalCode();
    EXPECT_EQ(ordre, (QStringList{"40100/", "401000/A", "401000/A2", "401000/B", "4010A/", "4010a/"}));
}

TEST(TFichierFEC, CopyTrimClearAndPages)
{
    TListeLignesFEC source;
    source.push_back(Ligne("  401000", 45000.0));
    source[0]->SetDebitBudget("  12 ");
    source[0]->SetEcritureLib("\tLibellé \r\n");
    source[0]->SetIdevise(" EUR");
    source[0]->SetNumLigneFichierPlat(7);
    source[0]->SetTauxEvolution("x");

    TFichierFEC f;
    f.AjouterLigne(Ligne("ancienne", 0));
    f.CopierLignes(source);
    ASSERT_EQ(f.Lignes().size(), 1u);
    TLigneFEC &copie = *f.Lignes()[0];
    EXPECT_NE(&copie, source[0].get());
    EXPECT_EQ(copie.CompteNum(), "  401000");
    EXPECT_TRUE(copie.DebitBudget().isEmpty()); // extra columns are not copied
    EXPECT_EQ(copie.NumLigneFichierPlat(), 0);
    EXPECT_TRUE(copie.TauxEvolution().isEmpty());

    copie.SetDebitBudget("  12 ");
    f.TrimLignes();
    EXPECT_EQ(copie.CompteNum(), "401000");
    EXPECT_EQ(copie.EcritureLib(), "Libellé");
    EXPECT_EQ(copie.Idevise(), "EUR");
    EXPECT_EQ(copie.DebitBudget(), "  12 ");
    EXPECT_EQ(copie.EcritureDate(), 45000.0);

    f.SetFichierCompletPlat("C:\\Exports\\2024/FEC.txt");
    EXPECT_EQ(f.FichierPlat(), "FEC.txt");
    f.SetFichierCompletPlat("C:\\Exports\\FEC2.txt");
    EXPECT_EQ(f.FichierPlat(), "FEC2.txt");

    f.Setlu(true);
    f.Vider();
    EXPECT_FALSE(f.lu());
    EXPECT_TRUE(f.Lignes().empty());
    EXPECT_EQ(f.NbPages(), 0);

    // Paged by 10000 only for the application of catalogue row 0.
    const QString code = IdentiteApplication().CodeApplication;
    for (int i = 0; i < 10001; ++i)
        f.AjouterLigne(std::make_unique<TLigneFEC>());
    EXPECT_EQ(TaillePageFEC(), 2147483647);
    EXPECT_EQ(f.NbPages(), 1);
    IdentiteApplication().CodeApplication = QStringLiteral("zcpt");
    EXPECT_EQ(TaillePageFEC(), 10000);
    EXPECT_EQ(f.NbPages(), 2);
    f.Lignes().pop_back();
    EXPECT_EQ(f.NbPages(), 1);
    IdentiteApplication().CodeApplication = code;
}

TEST(TFichierFEC, JsonRoundTrip)
{
    TFichierFEC f;
    f.SetExercice(2);
    f.Setlu(true);
    f.SetTotalDebit(rtl::Currency::FromRaw(1234567));
    f.SetFichierCompletPlat("/data/fec.txt");
    auto &l = f.AjouterLigne(Ligne("401000", rtl::EncodeDate(2024, 3, 1)));
    l.SetEcritureLib("Facture \"n°1\"");
    l.SetNumLigneFichierPlat(12);
    f.AjouterLigne(Ligne("512000", rtl::EncodeDate(2024, 12, 31)));

    const QString json = f.ToJson();
    EXPECT_TRUE(json.contains("\"exercice\":2")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"lignes\":[")) << json.toStdString();
    const auto relu = TFichierFEC::FromJson(json);
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->Exercice(), 2);
    EXPECT_TRUE(relu->lu());
    EXPECT_EQ(relu->TotalDebit(), rtl::Currency::FromRaw(1234567));
    EXPECT_EQ(relu->FichierCompletPlat(), "/data/fec.txt");
    ASSERT_EQ(relu->Lignes().size(), 2u);
    EXPECT_EQ(relu->Lignes()[0]->EcritureLib(), "Facture \"n°1\"");
    EXPECT_EQ(relu->Lignes()[0]->EcritureDate(), rtl::EncodeDate(2024, 3, 1));
    EXPECT_EQ(relu->Lignes()[0]->NumLigneFichierPlat(), 12);
    EXPECT_EQ(relu->ToJson(), json);
    EXPECT_THROW(TFichierFEC::FromJson("pas du JSON"), rtl::EConvertError);
}

} // namespace
