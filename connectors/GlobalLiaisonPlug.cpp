/*
 * Builds and merges a multi-year trial balance and carries it, with a description, fiscal years
 * and FEC files, to the calling application. Yearly balances enter through AjouterExercice, which
 * finds or adds each account by number and then writes that year's amounts into it. The balance
 * list keeps an ordered index beside its vector, and the two must change together. Copier hands
 * over a link that shares the balance list and its accounts with this one, so later changes to
 * them show on both sides.
 */
#include "connectors/GlobalLiaisonPlug.h"

#include "platform/rtl/Exceptions.h"

// ==================================================================== TCompteBalancePlug

rtl::Currency &TCompteBalancePlug::Debit(int Exercice)
{
    // Returns a reference so that callers can write through it: Debit(2) is FSoldeDebitN_2 itself.
    // Values outside 1 to 4 fall to the cumul of N.
    switch (Exercice) {
    case 1: return FSoldeDebitN_1;
    case 2: return FSoldeDebitN_2;
    case 3: return FSoldeDebitN_3;
    case 4: return FSoldeDebitN_4;
    default: return FCumulDebitN;
    }
}

rtl::Currency &TCompteBalancePlug::Credit(int Exercice)
{
    switch (Exercice) {
    case 1: return FSoldeCreditN_1;
    case 2: return FSoldeCreditN_2;
    case 3: return FSoldeCreditN_3;
    case 4: return FSoldeCreditN_4;
    default: return FCumulCreditN;
    }
}

void TCompteBalancePlug::AjouterCompte(const TCompteBalancePlug &Ligne)
{
    // Replaces this account's contents by those of Ligne; amounts are not summed.
    if (&Ligne != this)
        *this = Ligne;
}

QString TCompteBalancePlug::ToJson() const { return rtl::RestObjectToJsonString(this); }

// ==================================================================== TListeBalancePlug

int TListeBalancePlug::Add(TCompteBalancePlugRef Compte)
{
    // Refused here because the index and the sort dereference accounts without testing them.
    if (!Compte)
        throw rtl::EArgumentException(QStringLiteral("Compte de balance absent"));
    const int position = Count();
    // The key is computed once, on adding. Changing the number of a listed account afterwards
    // leaves the index on the old key until Reindexer runs.
    QString cle = Cle(Compte->Compte());
    // Appending after the greatest key keeps the list in its order.
    if (fTrie && !fIndex.empty() && cle < std::prev(fIndex.end())->first)
        fTrie = false;
    // The end hint places an equal key after those already there, which keeps list order among
    // equals, and makes appending in ascending order cheap.
    fIndex.emplace_hint(fIndex.end(), std::move(cle), position);
    fComptes.push_back(std::move(Compte));
    return position;
}

void TListeBalancePlug::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(rtl::texts::ListIndexError.arg(Index));
    fComptes.erase(fComptes.begin() + Index);
    // Positions after Index have shifted, so the index is rebuilt. fTrie is worked out again too,
    // as removing a misplaced account can leave the list in order.
    Reindexer();
}

void TListeBalancePlug::Clear()
{
    fComptes.clear();
    fIndex.clear();
    fTrie = true;
}

int TListeBalancePlug::IndexOf(const QString &Compte) const
{
    const auto it = fIndex.find(Cle(Compte));
    return it == fIndex.end() ? -1 : it->second;
}

void TListeBalancePlug::Trier()
{
    if (fTrie)
        return;
    // The index is already in order: walking it gives the sorted list.
    std::vector<TCompteBalancePlugRef> tries;
    // Room is reserved before anything moves, so no allocation can fail while accounts are being
    // taken out of fComptes.
    tries.reserve(fComptes.size());
    for (auto &[cle, position] : fIndex) {
        tries.push_back(std::move(fComptes[std::size_t(position)]));
        // Renumbers the index during the walk, after the old position has been used. For the list
        // 512, 411 the walk takes place 1 and makes it 0, then takes place 0 and makes it 1.
        position = int(tries.size()) - 1;
    }
    fComptes = std::move(tries);
    fTrie = true;
}

void TListeBalancePlug::Reindexer()
{
    fIndex.clear();
    fTrie = true;
    for (int i = 0; i < Count(); ++i) {
        QString cle = Cle(fComptes[std::size_t(i)]->Compte());
        if (!fIndex.empty() && cle < std::prev(fIndex.end())->first)
            fTrie = false;
        fIndex.emplace(std::move(cle), i);
    }
}

// ==================================================================== TLiaisonPlug

TLiaisonPlug::TLiaisonPlug(int NombreLignesBalance)
    : FTabBalance(std::make_shared<TListeBalancePlug>()), FTabExercices(std::make_shared<ArrayExercice>(5))
{
}

TLiaisonPlug::TLiaisonPlug(int NombreLignesBalance, const StructDescriptionPlug &ADescription)
    : TLiaisonPlug(NombreLignesBalance)
{
    FDescription = ADescription;
}

TLiaisonPlug::TLiaisonPlug(int NombreLignesBalance, const StructDescriptionPlug &ADescription,
                           const ArrayExercice &TabExercices)
    : TLiaisonPlug(NombreLignesBalance, ADescription)
{
    // Surplus source years are ignored, and a year without DateDebut leaves the blank entry in its
    // place, so the other years keep their positions.
    const std::size_t n = std::min(TabExercices.size(), FTabExercices->size());
    for (std::size_t i = 0; i < n; ++i)
        if (!TabExercices[i].DateDebut.isEmpty())
            (*FTabExercices)[i] = TabExercices[i];
}

TLiaisonPlug::TLiaisonPlug(const StructDescriptionPlug &ADescription) : FDescription(ADescription) {}

void TLiaisonPlug::SetFichierExport(const QString &Value)
{
    if (Value != FFichierExport)
        FFichierExport = Value;
}

// Only this link's pointer changes: copies made earlier by Copier keep the previous list.
void TLiaisonPlug::TabBalanceCreate() { FTabBalance = std::make_shared<TListeBalancePlug>(); }

void TLiaisonPlug::AjouterBalance(const std::vector<TCompteBalancePlugRef> &Balance)
{
    // Starts from a new list, so accounts already in the balance are dropped, not completed.
    TabBalanceCreate();
    for (const auto &compte : Balance)
        if (compte)
            FTabBalance->Add(compte);
}

int TLiaisonPlug::AjouterCompte(const TCompteBalancePlug &Compte)
{
    if (!FTabBalance)
        TabBalanceCreate();
    // Amounts are not taken over and no duplicate is looked for; RecupererIndexCompte does that
    // search before calling this.
    auto nouveau = std::make_shared<TCompteBalancePlug>(Compte.Compte());
    nouveau->SetLibelle(Compte.Libelle());
    return FTabBalance->Add(std::move(nouveau));
}

void TLiaisonPlug::AjouterComptes(const QStringList &ListeComptesQueryBalance)
{
    for (const QString &numero : ListeComptesQueryBalance) {
        // Created inside the loop, so an empty list of numbers leaves a missing balance missing, a
        // state that Copier tells apart.
        if (!FTabBalance)
            TabBalanceCreate();
        // The look-up also sees numbers added earlier in this loop: "411A" followed by "411a" adds
        // one account.
        if (FTabBalance->IndexOf(numero) < 0)
            FTabBalance->Add(std::make_shared<TCompteBalancePlug>(numero));
    }
}

int TLiaisonPlug::RecupererIndexCompte(const TCompteBalancePlug &ACompte)
{
    if (FTabBalance) {
        const int position = FTabBalance->IndexOf(ACompte.Compte());
        if (position >= 0) {
            TCompteBalancePlug &trouve = *(*FTabBalance)[position];
            // A label already present wins over the incoming one.
            if (trouve.Libelle().isEmpty())
                trouve.SetLibelle(ACompte.Libelle());
            return position;
        }
    }
    return AjouterCompte(ACompte);
}

bool TLiaisonPlug::AjouterExercice(std::int16_t Exercice, const std::vector<TCompteBalancePlugRef> &Balance)
{
    if (FTabBalance)
        FTabBalance->Trier();
    for (const auto &source : Balance) {
        if (!source)
            continue;
        TCompteBalancePlug &cible = *(*FTabBalance.get())[RecupererIndexCompte(*source)];
        // Year N keeps its debit and credit cumuls as they come, without netting. Amounts replace
        // earlier ones, so of two source lines with the same number the later one stands.
        if (Exercice == 0) {
            cible.SetCumulDebitN(source->CumulDebitN());
            cible.SetCumulCreditN(source->CumulCreditN());
        } else if (Exercice == -1 || (Exercice >= 1 && Exercice <= 4)) {
            // One year's balance on one side: the netted difference.
            TCompteBalancePlug &s = *source;
            // For year 2, debit 100 and credit 130 give d = -30, stored as credit 30 and debit 0.
            // d is computed before the target is cleared, so source and target may be the same
            // account.
            const rtl::Currency d = s.Debit(Exercice) - s.Credit(Exercice);
            // Both sides are cleared first; otherwise an earlier import could leave its amount on
            // the side not written now.
            cible.Debit(Exercice) = rtl::Currency();
            cible.Credit(Exercice) = rtl::Currency();
            if (d > rtl::Currency())
                cible.Debit(Exercice) = d;
            else
                cible.Credit(Exercice) = -d;
        }
    }
    // Accounts added by this year go to their place, so the list reads in order.
    if (FTabBalance)
        FTabBalance->Trier();
    return true;
}

std::shared_ptr<TLiaisonPlug> TLiaisonPlug::Copier(bool AvecDescription)
{
    if (!AvecDescription) {
        // Saved first because the whole description is replaced next. The replacement is made on
        // this link itself, not only on the copy.
        const QString code = FDescription.CodeDossier;
        FDescription = ParamsPlugActif ? ParamsPlugActif->DescriptionAvantSunchro : StructDescriptionPlug();
        FDescription.CodeDossier = code;
    }
    std::shared_ptr<TLiaisonPlug> copie;
    if (FTabBalance) {
        copie = std::make_shared<TLiaisonPlug>(0, FDescription);
        // Replaces the list just created by the constructor. The sort that follows therefore
        // reorders the shared list for both links.
        copie->FTabBalance = FTabBalance;
        FTabBalance->Trier();
        copie->FTabExercices = FTabExercices;
    } else {
        // Without a balance the copy gets no list, and its fiscal years are its own empty array.
        copie = std::make_shared<TLiaisonPlug>(FDescription);
    }
    for (const auto &fichier : FTabFichierFEC) {
        auto double_ = std::make_unique<TFichierFEC>();
        // Only the lines, lu and Exercice are carried over; the path, the current page and the
        // totals of the duplicate keep their defaults.
        double_->CopierLignes(fichier->Lignes());
        double_->Setlu(fichier->lu());
        double_->SetExercice(fichier->Exercice());
        copie->AjouterFichierFEC(std::move(double_));
    }
    copie->FTabErreurRecupFEC = FTabErreurRecupFEC;
    return copie;
}

void TLiaisonPlug::AjouterFichierFEC(std::unique_ptr<TFichierFEC> AFichierFEC)
{
    FTabFichierFEC.push_back(std::move(AFichierFEC));
}

void TLiaisonPlug::AjouterErreurRecupFEC(const QString &AMessageErreur) { FTabErreurRecupFEC << AMessageErreur; }

void TLiaisonPlug::ViderErreurRecupFEC() { FTabErreurRecupFEC.clear(); }

void TLiaisonPlug::ViderFEC() { FTabFichierFEC.clear(); }

void TLiaisonPlug::RetirerFichierFEC(int NumFichier)
{
    if (NumFichier < 0 || NumFichier >= int(FTabFichierFEC.size()))
        throw rtl::EListError(rtl::texts::ListIndexError.arg(NumFichier));
    // Later files move down one place, so indexes held by a caller change meaning.
    FTabFichierFEC.erase(FTabFichierFEC.begin() + NumFichier);
}

void TLiaisonPlug::RetirerFichiersVides()
{
    // Walks from the end, since erasing shifts the files behind: going forward with files 0 and 1
    // empty, removing 0 would move 1 into its place and skip it.
    for (int i = int(FTabFichierFEC.size()) - 1; i >= 0; --i)
        if (!FTabFichierFEC[std::size_t(i)] || FTabFichierFEC[std::size_t(i)]->Lignes().empty())
            FTabFichierFEC.erase(FTabFichierFEC.begin() + i);
}

bool TLiaisonPlug::PeutImporterFEC() const
{
    // Without active parameters the answer is false; otherwise either of the two modes is enough.
    return ParamsPlugActif && (ParamsPlugActif->ModedOdede || ParamsPlugActif->ModeQuadraOd);
}

std::shared_ptr<TLiaisonPlug> CopierLiaison(TLiaisonPlug *Liaison, bool AvecDescription)
{
    return Liaison ? Liaison->Copier(AvecDescription) : nullptr;
}
