#pragma once
// The result of an import: one link (TLiaisonPlug) holding the client file's description,
// its five fiscal years, a multi-year trial balance of TCompteBalancePlug accounts and
// optionally FEC files with the errors met while fetching them.
//
// Accounts are ordered and matched by one rule: their numbers compared without regard to
// case, so "411A" and "411a" are one account whatever order they come in.
#include "connectors/GlobalFichierFEC.h"
#include "connectors/GlobalLiaisonPlugs.h"

#include <QStringList>
#include <map>

class TCompteBalancePlug {
public:
    TCompteBalancePlug() = default;
    explicit TCompteBalancePlug(const QString &Compte) : FCompte(Compte) {}

#define ZEL_BALANCE_PROPRIETE(Type, Name)                                                        \
    const Type &Name() const { return F##Name; }                                                 \
    void Set##Name(const Type &Value) { F##Name = Value; }
    ZEL_BALANCE_PROPRIETE(QString, Compte)
    ZEL_BALANCE_PROPRIETE(QString, Libelle)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, CumulDebitN)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, CumulCreditN)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeDebitN_1)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeCreditN_1)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeDebitN_2)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeCreditN_2)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeDebitN_3)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeCreditN_3)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeDebitN_4)
    ZEL_BALANCE_PROPRIETE(rtl::Currency, SoldeCreditN_4)
#undef ZEL_BALANCE_PROPRIETE

    // The debit and credit of one year: 0 (and -1) is N's cumul, 1 to 4 the balance of N-k.
    rtl::Currency &Debit(int Exercice);
    rtl::Currency &Credit(int Exercice);

    // Number, label and the ten amounts of Ligne.
    void AjouterCompte(const TCompteBalancePlug &Ligne);
    QString ToJson() const;

private:
    QString FCompte;
    QString FLibelle;
    rtl::Currency FCumulDebitN, FCumulCreditN, FSoldeDebitN_1, FSoldeCreditN_1, FSoldeDebitN_2, FSoldeCreditN_2,
        FSoldeDebitN_3, FSoldeCreditN_3, FSoldeDebitN_4, FSoldeCreditN_4;

public:
    ZEL_CLASS(TCompteBalancePlug, "GlobalLiaisonPlug", void, ZEL_FIELD(FCompte), ZEL_FIELD(FLibelle),
              ZEL_FIELD(FCumulDebitN), ZEL_FIELD(FCumulCreditN), ZEL_FIELD(FSoldeDebitN_1),
              ZEL_FIELD(FSoldeCreditN_1), ZEL_FIELD(FSoldeDebitN_2), ZEL_FIELD(FSoldeCreditN_2),
              ZEL_FIELD(FSoldeDebitN_3), ZEL_FIELD(FSoldeCreditN_3), ZEL_FIELD(FSoldeDebitN_4),
              ZEL_FIELD(FSoldeCreditN_4))
};

using TCompteBalancePlugRef = std::shared_ptr<TCompteBalancePlug>;

// A balance: shared accounts in list order, with an ordered index of their numbers kept
// beside the list, so that a look-up never sorts. Positions stay as they are until Trier,
// which puts the list in its order (numbers without regard to case; equal numbers keep
// their list order).
class TListeBalancePlug {
public:
    int Count() const { return int(fComptes.size()); }
    bool IsEmpty() const { return fComptes.empty(); }
    const TCompteBalancePlugRef &operator[](int Index) const { return fComptes.at(std::size_t(Index)); }
    auto begin() const { return fComptes.begin(); }
    auto end() const { return fComptes.end(); }

    // Appends the account (not null) and answers its position.
    int Add(TCompteBalancePlugRef Compte);
    // Removes the account at that position; later ones move down one place.
    void Delete(int Index);
    void Clear();
    // The position of the first account whose number matches, -1 when none does.
    int IndexOf(const QString &Compte) const;
    void Trier();
    bool Trie() const { return fTrie; }

    // The key of a number under the one rule.
    static QString Cle(const QString &Compte) { return Compte.toCaseFolded(); }

private:
    void Reindexer();

    std::vector<TCompteBalancePlugRef> fComptes;
    // Key to position; equal keys in list order.
    std::multimap<QString, int> fIndex;
    bool fTrie = true;
};

using TListeBalancePlugRef = std::shared_ptr<TListeBalancePlug>;

class TLiaisonPlug {
public:
    explicit TLiaisonPlug(int NombreLignesBalance);
    TLiaisonPlug(int NombreLignesBalance, const StructDescriptionPlug &ADescription);
    TLiaisonPlug(int NombreLignesBalance, const StructDescriptionPlug &ADescription, const ArrayExercice &TabExercices);
    // Description only: no balance list, no fiscal year.
    explicit TLiaisonPlug(const StructDescriptionPlug &ADescription);
    TLiaisonPlug(const TLiaisonPlug &) = delete;
    TLiaisonPlug &operator=(const TLiaisonPlug &) = delete;

    // May be null.
    const TListeBalancePlugRef &TabBalance() const { return FTabBalance; }
    const QString &FichierExport() const { return FFichierExport; }
    void SetFichierExport(const QString &Value);
    StructDescriptionPlug &Description() { return FDescription; }
    const StructDescriptionPlug &Description() const { return FDescription; }
    void SetDescription(const StructDescriptionPlug &Value) { FDescription = Value; }
    // Shared with the copies made by Copier.
    ArrayExercice &TabExercices() { return *FTabExercices; }
    const ArrayExercice &TabExercices() const { return *FTabExercices; }
    const std::vector<std::unique_ptr<TFichierFEC>> &TabFichierFEC() const { return FTabFichierFEC; }
    const QStringList &TabErreurRecupFEC() const { return FTabErreurRecupFEC; }

    void TabBalanceCreate();
    // A new list holding the non-null accounts of Balance, in order (the same objects).
    void AjouterBalance(const std::vector<TCompteBalancePlugRef> &Balance);
    // Appends a new account with the number and label of Compte; answers its position.
    int AjouterCompte(const TCompteBalancePlug &Compte);
    // Adds an account for each number not yet in the balance.
    void AjouterComptes(const QStringList &ListeComptesQueryBalance);
    // The position of the account with that number, added when missing; a found account
    // without label takes ACompte's.
    int RecupererIndexCompte(const TCompteBalancePlug &ACompte);
    // Merges one year of balance (-1 monthly, 0 N, 1 to 4 N-1 to N-4); always True.
    bool AjouterExercice(std::int16_t Exercice, const std::vector<TCompteBalancePlugRef> &Balance);
    // A copy for the calling application: balance list and fiscal years shared, FEC files
    // duplicated. Without AvecDescription the description becomes the one the application
    // had before the import, keeping this link's CodeDossier.
    std::shared_ptr<TLiaisonPlug> Copier(bool AvecDescription);

    void AjouterFichierFEC(std::unique_ptr<TFichierFEC> AFichierFEC);
    void AjouterErreurRecupFEC(const QString &AMessageErreur);
    void ViderErreurRecupFEC();
    void ViderFEC();
    void RetirerFichierFEC(int NumFichier);
    void RetirerFichiersVides();
    bool PeutImporterFEC() const;

private:
    TListeBalancePlugRef FTabBalance;
    QString FFichierExport;
    StructDescriptionPlug FDescription;
    std::shared_ptr<ArrayExercice> FTabExercices = std::make_shared<ArrayExercice>();
    std::vector<std::unique_ptr<TFichierFEC>> FTabFichierFEC;
    QStringList FTabErreurRecupFEC;
};

// Copier of a link that may be null.
std::shared_ptr<TLiaisonPlug> CopierLiaison(TLiaisonPlug *Liaison, bool AvecDescription);
