#pragma once
// Reading and writing a form's fields whatever control holds them: amounts, texts and
// check states, plus the change tests that forms use to see edits since the last save.
//
// The routines dispatch on the control's class in a fixed order of "is exactly" and "is a"
// tests; the order is the contract (a combo box derives from an edit, a file-name edit from
// the styled edit). Classes are told apart through a registry of kinds: the controls of
// this library and of the layer are registered by this unit, the kinds that other units
// bring (the office combo, group box, radio group, the styled combo and text zone, the
// pack's check box, the platform's radio group and toggle switch) register their access
// when they exist. An unregistered kind matches nothing.
#include "platform/rtl/Currency.h"
#include "platform/vcl/Controls.h"

#include <QString>
#include <typeinfo>

namespace rtl {
class TStrings;
}

enum TValueKind : std::uint8_t {
    vkZELEdit,
    vkZELComboBox,
    vkComboBox,        // the platform's TComboBox (read rule)
    vkCustomComboBox,  // the platform's TCustomComboBox (write rule)
    vkPersoComboBox,
    vkCustomListBox,
    vkPersoRadioGroup,
    vkRadioGroup,
    vkPersoEdit,
    vkCustomMaskEdit,
    vkCustomMemo,
    vkZELZoneTexte,
    vkZoneTexte,
    vkPersoGroupBox,
    vkOfficeCheckBox,
    vkGraphicCheckLabel,
    vkToggleSwitch,    // the platform's switch
    vkZELToggleSwitch,
};
inline constexpr int kValueKindCount = vkZELToggleSwitch + 1;

// How the routines reach one kind. The two tests are required; a rule uses only the
// operations it names (lists: Items, ItemIndex, SetItemIndex; texts: Text, SetText;
// amounts; check states with the event a silent change empties meanwhile).
struct TValueKindAccess {
    bool (*IsExactly)(const vcl::TControl *) = nullptr;
    bool (*IsA)(const vcl::TControl *) = nullptr;
    rtl::TStrings *(*Items)(vcl::TControl *) = nullptr;
    int (*ItemIndex)(const vcl::TControl *) = nullptr;
    void (*SetItemIndex)(vcl::TControl *, int) = nullptr;
    QString (*Text)(const vcl::TControl *) = nullptr;
    void (*SetText)(vcl::TControl *, const QString &) = nullptr;
    rtl::Currency (*Amount)(const vcl::TControl *) = nullptr;
    void (*SetAmount)(vcl::TControl *, rtl::Currency) = nullptr;
    bool (*Checked)(const vcl::TControl *) = nullptr;
    void (*SetChecked)(vcl::TControl *, bool) = nullptr;
    vcl::TNotifyEvent *(*CheckEvent)(vcl::TControl *) = nullptr;
};

// The class tests of T, the rest empty.
template <class T> TValueKindAccess ValueKindTests()
{
    TValueKindAccess a;
    a.IsExactly = [](const vcl::TControl *c) { return typeid(*c) == typeid(T); };
    a.IsA = [](const vcl::TControl *c) { return dynamic_cast<const T *>(c) != nullptr; };
    return a;
}

// Installs the access of a kind (IsA null: unregistered) and returns the former one.
TValueKindAccess RegisterValueKind(TValueKind kind, const TValueKindAccess &access);
bool IsValueKindRegistered(TValueKind kind);

// None of the routines raises for a missing control.
void EcrireMontantControle(vcl::TControl *Controle, rtl::Currency Montant);
rtl::Currency LireMontantControle(vcl::TControl *Controle);
void EcrireValeurControle(vcl::TControl *Controle, const QString &Valeur);
// Trimmed, except a memo's text. A plain control whose text had blanks around it is
// given the trimmed text back.
QString LireTexteControle(vcl::TControl *Controle);
// False while a busy cursor is shown; else whether the text changed from Connu, which
// then takes the new text.
bool TexteControleModifie(vcl::TControl *Controle, QString &Connu);
// Without DeclencherEvenement the kind's event is emptied during the change (and put
// back however the change ends), so no handler runs.
void EcrireCocheControle(vcl::TControl *Controle, bool Coche, bool DeclencherEvenement);
bool LireCocheControle(vcl::TControl *Controle);
bool CocheControleModifiee(vcl::TControl *Controle, bool &Connu);
