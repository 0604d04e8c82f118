#include "connectors/GlobalLiaisonPlug.h"

#include "tests/support/qstring_printer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using rtl::Currency;
Currency C(std::int64_t units) { return Currency::FromInt(units); }

// One year's account with its debit and credit in that year's slot.
TCompteBalancePlugRef Ligne(const QString &compte, int exercice, std::int64_t debit, std::int64_t credit,
                            const QString &libelle = QString())
{
    auto l = std::make_shared<TCompteBalancePlug>(compte);
    l->SetLibelle(libelle);
    l->Debit(exercice) = C(debit);
    l->Credit(exercice) = C(credit);
    return l;
}

QStringList Comptes(const TLiaisonPlug &liaison)
{
    QStringList comptes;
    for (const auto &c : *liaison.TabBalance())
        comptes << c->Compte();
    return comptes;
}

TEST(AjouterExercice, NetsEachYearOnOneSide)
{
    struct Row {
        const char *what;
        int exercice;
        std::int64_t debit, credit;
        std::int64_t attenduDebit, attenduCredit;
    } rows[] = {
        {"year 2: credit side", 2, 100, 250, 0, 150},
        {"year 1: debit side", 1, 300, 100, 200, 0},
        {"year 4: zero difference", 4, 70, 70, 0, 0},
        {"year 0: both kept", 0, 80, 30, 80, 30},
        {"monthly: netted", -1, 80, 30, 50, 0},
        {"monthly: zero difference", -1, 80, 80, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        TLiaisonPlug liaison(0);
        // Earlier amounts of that year are replaced, not added to.
        liaison.AjouterExercice(std::int16_t(r.exercice), {Ligne("401000", r.exercice, 999, 1)});
        EXPECT_TRUE(liaison.AjouterExercice(std::int16_t(r.exercice), {Ligne("401000", r.exercice, r.debit, r.credit)}));
        ASSERT_EQ(liaison.TabBalance()->Count(), 1);
        TCompteBalancePlug &c = *(*liaison.TabBalance())[0];
        EXPECT_EQ(c.Debit(r.exercice), C(r.attenduDebit));
        EXPECT_EQ(c.Credit(r.exercice), C(r.attenduCredit));
    }
    // Any other year adds the account and changes no amount.
    TLiaisonPlug liaison(0);
    liaison.AjouterExercice(5, {Ligne("512000", 0, 10, 20)});
    ASSERT_EQ(Comptes(liaison), QStringList{"512000"});
    EXPECT_EQ((*liaison.TabBalance())[0]->CumulDebitN(), Currency());
}

TEST(AjouterExercice, FiveYearsMergeIntoOneBalanceInOrder)
{
    TLiaisonPlug liaison(0, StructDescriptionPlug{}, ArrayExercice(5));
    // Each year brings its own accounts, in no particular order.
    liaison.AjouterExercice(0, {Ligne("701000", 0, 0, 5000, "Ventes"), Ligne("401000", 0, 200, 900),
                                Ligne("512000", 0, 4000, 1000)});
    liaison.AjouterExercice(1, {Ligne("512000", 1, 3500, 500), Ligne("445660", 1, 40, 0, "TVA")});
    liaison.AjouterExercice(2, {Ligne("401000", 2, 100, 250, "Fournisseurs")});
    liaison.AjouterExercice(3, {Ligne("701000", 3, 0, 4200, "Autre libellé")});
    liaison.AjouterExercice(4, {Ligne("100000", 4, 0, 1000)});

    EXPECT_EQ(Comptes(liaison), (QStringList{"100000", "401000", "445660", "512000", "701000"}));
    const auto compte = [&](const QString &numero) -> TCompteBalancePlug & {
        const int i = liaison.TabBalance()->IndexOf(numero);
        EXPECT_GE(i, 0) << numero.toStdString();
        return *(*liaison.TabBalance())[i];
    };
    TCompteBalancePlug &banque = compte("512000");
    EXPECT_EQ(banque.CumulDebitN(), C(4000));
    EXPECT_EQ(banque.CumulCreditN(), C(1000));
    EXPECT_EQ(banque.SoldeDebitN_1(), C(3000));
    EXPECT_EQ(banque.SoldeCreditN_1(), Currency());
    TCompteBalancePlug &fournisseurs = compte("401000");
    EXPECT_EQ(fournisseurs.SoldeCreditN_2(), C(150));
    // A found account without label takes the merged one's; a labelled one keeps its own.
    EXPECT_EQ(fournisseurs.Libelle(), "Fournisseurs");
    EXPECT_EQ(compte("701000").Libelle(), "Ventes");
    EXPECT_EQ(compte("701000").SoldeCreditN_3(), C(4200));
    EXPECT_EQ(compte("100000").SoldeCreditN_4(), C(1000));
    // The source accounts stay their caller's.
    auto source = Ligne("512000", 2, 10, 0);
    liaison.AjouterExercice(2, {source});
    EXPECT_NE((*liaison.TabBalance())[liaison.TabBalance()->IndexOf("512000")], source);
}

TEST(AjouterExercice, AccountNumbersDifferingByCaseAreOneAccountWhateverTheOrder)
{
    const QStringList ordres[] = {{"411A", "411a"}, {"411a", "411A"}, {"411A", "512000", "411a"},
                                  {"512000", "411a", "100", "411A"}};
    for (const QStringList &ordre : ordres) {
        SCOPED_TRACE(ordre.join(' ').toStdString());
        TLiaisonPlug liaison(0);
        std::vector<TCompteBalancePlugRef> annee;
        std::int64_t debit = 10;
        for (const QString &numero : ordre)
            annee.push_back(Ligne(numero, 0, debit++, 0));
        liaison.AjouterExercice(0, annee);
        int comptes411 = 0;
        for (const auto &c : *liaison.TabBalance())
            comptes411 += c->Compte().compare("411a", Qt::CaseInsensitive) == 0 ? 1 : 0;
        EXPECT_EQ(comptes411, 1);
        // The same rule for the look-up and for AjouterComptes.
        EXPECT_EQ(liaison.RecupererIndexCompte(TCompteBalancePlug("411A")),
                  liaison.RecupererIndexCompte(TCompteBalancePlug("411a")));
        const int avant = liaison.TabBalance()->Count();
        liaison.AjouterComptes({"411A", "411a", "999"});
        EXPECT_EQ(liaison.TabBalance()->Count(), avant + 1);
        // The order follows the same rule: "100" < "411a" < "512000" < "999".
        liaison.TabBalance()->Trier();
        QStringList plies;
        for (const QString &c : Comptes(liaison))
            plies << c.toLower();
        QStringList triees = plies;
        triees.sort();
        EXPECT_EQ(plies, triees);
    }
}

TEST(TLiaisonPlug, AccountsAddedOneByOneAreFoundLater)
{
    TLiaisonPlug liaison(0);
    EXPECT_EQ(liaison.AjouterCompte(TCompteBalancePlug("B")), 0);
    EXPECT_EQ(liaison.AjouterCompte(TCompteBalancePlug("A")), 1);
    EXPECT_EQ(liaison.RecupererIndexCompte(TCompteBalancePlug("a")), 1);
    EXPECT_EQ(liaison.RecupererIndexCompte(TCompteBalancePlug("C")), 2); // added
    EXPECT_EQ(liaison.TabBalance()->Count(), 3);
    // Without a list, the look-up makes one.
    TLiaisonPlug sans{StructDescriptionPlug{}};
    EXPECT_FALSE(sans.TabBalance());
    EXPECT_TRUE(sans.TabExercices().empty());
    EXPECT_EQ(sans.RecupererIndexCompte(TCompteBalancePlug("X")), 0);
    ASSERT_TRUE(sans.TabBalance());
    // AjouterBalance takes the same objects, nulls left out.
    auto a = std::make_shared<TCompteBalancePlug>("A");
    sans.AjouterBalance({a, nullptr, std::make_shared<TCompteBalancePlug>("B")});
    EXPECT_EQ(Comptes(sans), (QStringList{"A", "B"}));
    EXPECT_EQ((*sans.TabBalance())[0], a);
    // Removing keeps the index right.
    sans.TabBalance()->Delete(0);
    EXPECT_EQ(sans.TabBalance()->IndexOf("B"), 0);
    EXPECT_EQ(sans.TabBalance()->IndexOf("A"), -1);
}

TEST(TLiaisonPlug, ConstructorsTakeOnlyFiscalYearsThatStart)
{
    ArrayExercice donnees(5);
    donnees[0] = {"N", "01/01/2024", "31/12/2024", 12, "", ""};
    donnees[2] = {"N-2", "", "31/12/2022", 12, "", ""}; // no start: not taken
    StructDescriptionPlug description;
    description.RaisonSociale = "ACME";
    TLiaisonPlug liaison(0, description, donnees);
    ASSERT_EQ(liaison.TabExercices().size(), 5u);
    EXPECT_EQ(liaison.TabExercices()[0], donnees[0]);
    EXPECT_EQ(liaison.TabExercices()[2], StructExercice{});
    EXPECT_EQ(liaison.Description().RaisonSociale, "ACME");
    EXPECT_TRUE(liaison.TabBalance() && liaison.TabBalance()->IsEmpty());
}

std::unique_ptr<TFichierFEC> Fichier(int exercice, const QStringList &comptes)
{
    auto f = std::make_unique<TFichierFEC>();
    f->SetExercice(std::int16_t(exercice));
    f->Setlu(true);
    f->SetFichierCompletPlat("/tmp/fec.txt");
    for (const QString &c : comptes) {
        auto l = std::make_unique<TLigneFEC>();
        l->SetCompteNum(c);
        f->AjouterLigne(std::move(l));
    }
    return f;
}

TEST(Copier, SharesBalanceAndYearsAndDuplicatesFecFiles)
{
    StructParamsPlug params;
    params.DescriptionAvantSunchro.RaisonSociale = "Avant";
    params.DescriptionAvantSunchro.CodeDossier = "ANCIEN";
    ParamsPlugActif = &params;

    StructDescriptionPlug description;
    description.CodeDossier = "D42";
    description.RaisonSociale = "Importée";
    TLiaisonPlug liaison(0, description);
    liaison.AjouterCompte(TCompteBalancePlug("512"));
    liaison.AjouterCompte(TCompteBalancePlug("401"));
    liaison.TabExercices()[0].CodeExercice = "N";
    liaison.AjouterFichierFEC(Fichier(0, {"401000", "512000"}));
    liaison.AjouterFichierFEC(Fichier(1, {}));
    liaison.AjouterErreurRecupFEC("Exercice N-2 absent");

    const auto copie = liaison.Copier(false);
    // Declined description: the one from before, with this link's code.
    EXPECT_EQ(copie->Description().RaisonSociale, "Avant");
    EXPECT_EQ(copie->Description().CodeDossier, "D42");
    EXPECT_EQ(copie->TabBalance(), liaison.TabBalance());
    EXPECT_EQ(Comptes(*copie), (QStringList{"401", "512"})); // the shared list is sorted
    liaison.TabExercices()[1].CodeExercice = "N-1";
    EXPECT_EQ(copie->TabExercices()[1].CodeExercice, "N-1");
    ASSERT_EQ(copie->TabFichierFEC().size(), 2u);
    const TFichierFEC &fec = *copie->TabFichierFEC()[0];
    EXPECT_NE(&fec, liaison.TabFichierFEC()[0].get());
    ASSERT_EQ(fec.Lignes().size(), 2u);
    EXPECT_NE(fec.Lignes()[0].get(), liaison.TabFichierFEC()[0]->Lignes()[0].get());
    EXPECT_EQ(fec.Lignes()[1]->CompteNum(), "512000");
    EXPECT_TRUE(fec.lu());
    EXPECT_EQ(copie->TabFichierFEC()[1]->Exercice(), 1);
    EXPECT_TRUE(fec.FichierCompletPlat().isEmpty()); // other fields start afresh
    EXPECT_EQ(copie->TabErreurRecupFEC(), QStringList{"Exercice N-2 absent"});
    liaison.AjouterErreurRecupFEC("après");
    EXPECT_EQ(copie->TabErreurRecupFEC().size(), 1); // copied, not shared

    // Accepted description, no balance list: none in the copy either.
    TLiaisonPlug sansBalance(description);
    const auto copie2 = sansBalance.Copier(true);
    EXPECT_FALSE(copie2->TabBalance());
    EXPECT_EQ(copie2->Description().RaisonSociale, "Importée");
    EXPECT_EQ(CopierLiaison(nullptr, true), nullptr);

    // Without the settings record in use the declined description is empty.
    ParamsPlugActif = nullptr;
    EXPECT_TRUE(TLiaisonPlug(description).Copier(false)->Description().RaisonSociale.isEmpty());
    EXPECT_FALSE(liaison.PeutImporterFEC());
    params.ModeQuadraOd = true;
    ParamsPlugActif = &params;
    EXPECT_TRUE(liaison.PeutImporterFEC());
    ParamsPlugActif = nullptr;
}

TEST(TLiaisonPlug, FecFilesAreRemovedInPlace)
{
    TLiaisonPlug liaison(0);
    for (int i = 0; i < 3; ++i)
        liaison.AjouterFichierFEC(Fichier(i, {"1"}));
    liaison.RetirerFichierFEC(0);
    ASSERT_EQ(liaison.TabFichierFEC().size(), 2u);
    EXPECT_EQ(liaison.TabFichierFEC()[0]->Exercice(), 1);
    EXPECT_EQ(liaison.TabFichierFEC()[1]->Exercice(), 2);
    EXPECT_THROW(liaison.RetirerFichierFEC(2), rtl::EListError);

    TLiaisonPlug vides(0);
    vides.AjouterFichierFEC(Fichier(0, {}));
    vides.AjouterFichierFEC(Fichier(1, {"1"}));
    vides.AjouterFichierFEC(Fichier(2, {}));
    vides.AjouterFichierFEC(Fichier(3, {"2"}));
    vides.RetirerFichiersVides();
    ASSERT_EQ(vides.TabFichierFEC().size(), 2u);
    EXPECT_EQ(vides.TabFichierFEC()[0]->Exercice(), 1);
    EXPECT_EQ(vides.TabFichierFEC()[1]->Exercice(), 3);
    vides.ViderFEC();
    EXPECT_TRUE(vides.TabFichierFEC().empty());
}

TEST(TCompteBalancePlug, JsonUsesTheFieldNamesWithoutTheirPrefix)
{
    TCompteBalancePlug compte("411A");
    compte.SetLibelle("Client é");
    compte.SetSoldeDebitN_2(Currency::FromRaw(12345));
    const QJsonObject json = QJsonDocument::fromJson(compte.ToJson().toUtf8()).object();
    EXPECT_EQ(json.value("compte").toString(), "411A");
    EXPECT_EQ(json.value("libelle").toString(), "Client é");
    EXPECT_DOUBLE_EQ(json.value("soldeDebitN_2").toDouble(), 1.2345);
    EXPECT_EQ(json.size(), 12);
    TCompteBalancePlug copie;
    copie.AjouterCompte(compte);
    EXPECT_EQ(copie.ToJson(), compte.ToJson());
}

} // namespace
