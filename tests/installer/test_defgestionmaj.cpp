/*
 * Checks the delivery object TMiseAJour and its TFichierMAJ entries: the small rules of a file
 * entry, the cached total size, and the passage to JSON text, back again and through a file.
 * LivraisonExemple supplies a delivery with awkward values that several tests send round and
 * compare. Copie is held to the same result as a JSON round trip, refusals included. Reading has
 * three outcomes to tell apart: a delivery, a null pointer for blank or null text, and
 * EConvertError for the rest.
 */
#include "installer/DefGestionMAJ.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "tests/support/expect_raises.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

namespace {

// A sample whose values are easy to lose on the way: a number beyond 32 bits, accents,
// milliseconds, a fully filled file entry and a directory entry that keeps its defaults.
std::unique_ptr<TMiseAJour> LivraisonExemple()
{
    auto maj = std::make_unique<TMiseAJour>();
    maj->SetCodeAppCourt("ZCPT");
    // Above 4294967295, so a 32-bit step anywhere in the conversion would change it.
    maj->SetNumLivraison(5000000000LL);
    maj->SetModeInstall(2);
    maj->SetTypeTraitement(TTypeTraitement::ttInstallation);
    maj->SetDateVersion(rtl::EncodeDateTime(2026, 3, 5, 14, 7, 9, 120));
    maj->SetNomVersion("2026.1 é");
    auto f = std::make_unique<TFichierMAJ>(7, 3, "Compta.exe", "<EXE>\\bin", "");
    f->SetEtatFichier(TEtatFichier::efDeployé);
    f->SetTailleFichier(1234);
    f->SetCleControle("0123456789abcdef0123456789abcdef");
    f->SetDatePublication(rtl::EncodeDateTime(2025, 12, 31, 23, 59, 58, 0));
    f->SetURL_CDN("https://cdn.example/x");
    maj->Add(std::move(f));
    // The closing backslash makes this entry a directory. The last argument is its current
    // location, here different from its name.
    maj->Add(std::make_unique<TFichierMAJ>(8, 3, "Aide\\", "<EXE>", "ailleurs"));
    return maj;
}

} // namespace

TEST(DefGestionMAJ, FileEntriesAndCurrentLocation)
{
    // The final backslash alone decides: an empty name is a file, and a lone backslash is a
    // directory.
    const struct { const char *nom; bool repertoire; } cas[] = {{"Aide\\", true}, {"a.exe", false}, {"", false}, {"\\", true}};
    for (const auto &c : cas)
        EXPECT_EQ(TFichierMAJ(1, 1, c.nom, "", "").EstRepertoire(), c.repertoire) << c.nom;

    const TFichierMAJ sansEmplacement(1, 2, "a.exe", "<EXE>", "");
    // Without a location of its own, an entry answers with its name, not with its "<EXE>"
    // destination.
    EXPECT_EQ(sansEmplacement.EmplacementActuel(), u"a.exe");
    EXPECT_EQ(sansEmplacement.EtatFichier(), TEtatFichier::efATelecharger);
    EXPECT_EQ(TFichierMAJ(1, 2, "a.exe", "<EXE>", "<DLL>\\b.exe").EmplacementActuel(), u"<DLL>\\b.exe");

    TFichierMAJ f(1, 1, "a.exe", "", "");
    f.SetFichierTemp("/tmp/MAJZEL/Source/ZCPT/a.exe");
    // The root is matched without regard to case, the backup folder is inserted after it, and the
    // result takes the root as the caller spelt it: /tmp/MAJZEL/Source + /ZCPT/a.exe becomes
    // /tmp/majzel/SOURCE + /Sauvegarde + /ZCPT/a.exe.
    EXPECT_EQ(f.EmplacementBackup("/tmp/majzel/SOURCE", "Sauvegarde"), u"/tmp/majzel/SOURCE/Sauvegarde/ZCPT/a.exe");
    // A temporary file outside the given root has no backup place, so its own path comes back
    // unchanged.
    EXPECT_EQ(f.EmplacementBackup("/ailleurs", "Sauvegarde"), u"/tmp/MAJZEL/Source/ZCPT/a.exe");
}

TEST(DefGestionMAJ, TotalSizeCacheAndIndexes)
{
    TMiseAJour maj;
    maj.Add(std::make_unique<TFichierMAJ>(1, 1, "vide", "", ""));
    EXPECT_EQ(maj.TailleTotale(), 0);
    maj.FichierMAJ(0)->SetTailleFichier(10); // a zero total is not cached
    EXPECT_EQ(maj.TailleTotale(), 10);
    maj.FichierMAJ(0)->SetTailleFichier(99); // a computed total is
    EXPECT_EQ(maj.TailleTotale(), 10);
    auto g = std::make_unique<TFichierMAJ>(2, 1, "g", "", "");
    g->SetTailleFichier(5);
    maj.Add(std::move(g));
    // Adding a file drops the cached 10. The new sum reads the sizes afresh, including the change
    // ignored above: 99 + 5 = 104.
    EXPECT_EQ(maj.TailleTotale(), 104);

    // With two files the valid indexes are 0 and 1. Outside them an exception naming the index is
    // raised, not a null pointer returned.
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>([&] { maj.FichierMAJ(2); }, "Indice de liste hors limite : 2"));
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>([&] { maj.FichierMAJ(-1); }, "Indice de liste hors limite : -1"));
}

TEST(DefGestionMAJ, JsonKeysAndRoundTrip)
{
    const auto maj = LivraisonExemple();
    const QString json = maj->ToJson();
    // The key names and spellings are a format that others read, so they are compared as text.
    // "tailleTotale" is 0 although a file has 1234 bytes: writing the JSON takes the cached total
    // and does not compute it.
    for (const char *cle : {"\"listeFichierMAJ\":[{", "\"codeAppli\":\"ZCPT\"", "\"numLivraison\":5000000000",
                            "\"modeInstall\":2", "\"typeTraitement\":\"ttInstallation\"", "\"tailleTotale\":0",
                            "\"numVersion\":", "\"numVersionCommun\":\"\"", "\"uRL_CDN\":\"https://cdn.example/x\"",
                            "\"etatFichier\":\"efDeploy\\u00E9\"", "\"datePublication\":\"2025-12-31T23:59:58.000Z\"",
                            "\"emplacementActuel\":\"ailleurs\"", "\"fichierTemp\":\"\""})
        EXPECT_TRUE(json.contains(QString::fromUtf8(cle))) << cle << "\n" << json.toStdString();

    auto copie = TMiseAJour::FromJson(json);
    ASSERT_TRUE(copie);
    // Comparing the two texts covers the written fields in one go. The getters below then check
    // that the values were also parsed into the right types.
    EXPECT_EQ(copie->ToJson(), json);
    ASSERT_EQ(copie->FichierCount(), 2);
    EXPECT_EQ(copie->FichierMAJ(0)->EtatFichier(), TEtatFichier::efDeployé);
    EXPECT_EQ(copie->FichierMAJ(0)->DatePublication(), maj->FichierMAJ(0)->DatePublication());
    EXPECT_EQ(copie->DateVersion(), maj->DateVersion());
    EXPECT_EQ(copie->NomVersion(), u"2026.1 é");
    EXPECT_TRUE(copie->FichierMAJ(1)->EstRepertoire());
    // The copy is independent of its source.
    copie->FichierMAJ(0)->SetNom("autre");
    EXPECT_EQ(maj->FichierMAJ(0)->Nom(), u"Compta.exe");

    // An empty file list is still a delivery, unlike the blank texts that give a null pointer.
    auto vide = TMiseAJour::FromJson("{\"listeFichierMAJ\":[]}");
    ASSERT_TRUE(vide);
    EXPECT_EQ(vide->FichierCount(), 0);
    EXPECT_TRUE(vide->ToJson().startsWith("{\"listeFichierMAJ\":[],"));
}

// The copy a deployment works on is the delivery its JSON text would give back, field by
// field: dates to the millisecond, files and their states, independent of the source.
TEST(DefGestionMAJ, CopyIsTheJsonRoundTrip)
{
    auto maj = LivraisonExemple();
    maj->SetFichierIni("/zel/ZCPT.ini");
    maj->SetFichierRedir("/zel/redir.ini");
    maj->SetCheminExe("/zel/Compta.exe");
    maj->SetNumLivraisonCommun(7);
    maj->SetNumLivraisonOFFLine(-3);
    maj->SetNomVersionCommun("commun");
    // Fractions of a millisecond, which the JSON form does not keep.
    maj->SetDateVersion(maj->DateVersion() + 0.4 / 86400000.0);
    // Dates count in days of 86400000 ms, so this adds 0.7 ms, and 0.4 ms above. One fraction on
    // each side of a half catches a copy that rounds where the JSON form cuts off, or the reverse.
    maj->FichierMAJ(0)->SetDatePublication(maj->FichierMAJ(0)->DatePublication() + 0.7 / 86400000.0);
    maj->FichierMAJ(0)->SetFichierTemp("/run/zel/ZCPT/Compta.exe");
    maj->FichierMAJ(1)->SetTailleMorceaux(4096);
    // Called for its effect: it fills the cache, so that both ways of copying have a total other
    // than 0 to carry.
    maj->TailleTotale();
    const auto parJson = TMiseAJour::FromJson(maj->ToJson());
    const auto copie = maj->Copie();
    ASSERT_TRUE(parJson && copie);
    EXPECT_EQ(copie->ToJson(), parJson->ToJson());
    EXPECT_EQ(copie->DateVersion(), parJson->DateVersion());
    // Shows that the fraction was really dropped; without it the equality above could hold with
    // nothing lost.
    EXPECT_NE(copie->DateVersion(), maj->DateVersion());
    EXPECT_EQ(copie->FichierMAJ(0)->DatePublication(), parJson->FichierMAJ(0)->DatePublication());
    // A date that was not set stays 0 through the copy.
    EXPECT_EQ(copie->FichierMAJ(1)->DatePublication(), 0);
    EXPECT_EQ(copie->TailleTotale(), maj->TailleTotale());
    copie->FichierMAJ(0)->SetNom("autre");
    copie->SetCheminExe("/ailleurs");
    EXPECT_EQ(maj->FichierMAJ(0)->Nom(), u"Compta.exe");
    EXPECT_EQ(maj->CheminExe(), u"/zel/Compta.exe");

    // A text that a JSON reading refuses is refused by the copy too.
    maj->SetFichierDat(QStringLiteral("a\nb"));
    // The message names the field by its JSON key, which is how a faulty delivery can be traced.
    EXPECT_TRUE(RaisesWithMessage<rtl::EConvertError>([&] { maj->Copie(); },
                                                      "Livraison refusée : le champ \"fichierDat\" contient un caractère de contrôle."));
    EXPECT_THROW(TMiseAJour::FromJson(maj->ToJson()), rtl::EConvertError);
}

TEST(DefGestionMAJ, JsonThatIsNoDelivery)
{
    // Text that is blank or says null means "no delivery" and gives a null pointer. Callers
    // therefore have to test the result besides catching EConvertError, which the texts further
    // down raise.
    for (const char *texte : {"", "   \r\n", "null", " null "})
        EXPECT_EQ(TMiseAJour::FromJson(texte), nullptr) << texte;
    for (const char *texte : {"[1]", "42", "\"texte\"", "<html>", "{\"listeFichierMAJ\":[{\"etatFichier\":\"efInconnu\"}]}"})
        EXPECT_THROW(TMiseAJour::FromJson(texte), rtl::EConvertError) << texte;
}

TEST(DefGestionMAJ, ControlCharactersInTextsForIniFilesRefuseTheDelivery)
{
    // A line break in the code would add "Fichier0=" lines of its own to the manifest.
    const QStringList cles = {"codeAppli", "nomAppli", "numVersion", "numVersionCommun", "fichierIni", "fichierDat"};
    // JSON escapes: the parsed texts hold the characters themselves.
    const QStringList mauvais = {R"(ZCPT\r\n[Fichier]\r\nFichier0=/home/autre/.bashrc)", R"(A\nB)", R"(tab\there)",
                                 R"(nul\u0000)", R"(c1\u0085)"};
    for (const QString &cle : cles)
        for (const QString &valeur : mauvais) {
            // Six keys with five texts make thirty deliveries, each with one bad field. The raw
            // strings keep their backslashes, so the control characters appear only when the JSON
            // is parsed.
            const QString json = QStringLiteral("{\"%1\":\"%2\",\"listeFichierMAJ\":[]}").arg(cle, valeur);
            EXPECT_THROW(TMiseAJour::FromJson(json), rtl::EConvertError) << json.toStdString();
        }
    // Ordinary texts, accents and all, still read.
    auto maj = TMiseAJour::FromJson(QStringLiteral("{\"codeAppli\":\"ZCPT\",\"nomAppli\":\"Comptabilité é\","
                                                   "\"numVersion\":\"5.7 (build 3)\",\"listeFichierMAJ\":[]}"));
    ASSERT_NE(maj, nullptr);
    EXPECT_EQ(maj->NomAppli(), QStringLiteral("Comptabilité é"));
    // An empty answer means that no field was refused.
    EXPECT_EQ(TexteLivraisonRefuse(*maj), QString());
}

TEST(DefGestionMAJ, DeliveryFiles)
{
    const QString fichier = zeltest::SandboxRoot() + "/livraison.json";
    // Relies on the sandbox not holding this file yet; it is written a few lines further down.
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>([&] { ChargerMiseAJour(fichier); },
                                                  "Immpossible de trouver le fichier : " + fichier));
    const auto maj = LivraisonExemple();
    EnregistrerMiseAJour(*maj, fichier);
    const QByteArray octets = rtl::ReadWholeFile(fichier);
    EXPECT_TRUE(octets.startsWith("{\"listeFichierMAJ\"")); // no byte-order mark
    const auto relue = ChargerMiseAJour(fichier);
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->ToJson(), maj->ToJson());
}
