#pragma once
// The application's colour pair and the stylers that carry it: TPersoAppStyler holds
// Couleur1 and Couleur2 and tells the form stylers registered with it; a TPersoFormStyler
// pushes the pair into the stylers its owner (a form, frame or data module) holds. The
// pager styler with its named looks and the tab-set styler stand on the pack's stylers.
#include "platform/rtl/Component.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/PackStylers.h"

#include <QList>
#include <functional>

class TPersoFormStyler;

// Stylers of units that come later (the tool button's) are told apart through this
// registry.
enum TFormStylerKind : std::uint8_t { fskToolButtonStyler };
inline constexpr int kFormStylerKindCount = fskToolButtonStyler + 1;
using TFormStylerKindTest = bool (*)(const rtl::TComponent *component);
// Returns the test registered before (null for none).
TFormStylerKindTest RegisterFormStylerKind(TFormStylerKind kind, TFormStylerKindTest test);
template <class T> TFormStylerKindTest RegisterFormStylerKind(TFormStylerKind kind)
{
    return RegisterFormStylerKind(kind, [](const rtl::TComponent *c) { return dynamic_cast<const T *>(c) != nullptr; });
}
bool IsFormStylerKind(const rtl::TComponent *component, TFormStylerKind kind);

class TPersoAppStyler : public rtl::TComponent {
public:
    explicit TPersoAppStyler(rtl::TComponent *owner = nullptr);
    // The form stylers are not owned: they are only left without an application styler.
    ~TPersoAppStyler() override;
    QString ClassName() const override { return QStringLiteral("TPersoAppStyler"); }

    vcl::TColor Couleur1() const { return fCouleur1; }
    void SetCouleur1(vcl::TColor v);
    vcl::TColor Couleur2() const { return fCouleur2; }
    void SetCouleur2(vcl::TColor v);
    // In registration order.
    const QList<TPersoFormStyler *> &FormStylers() const { return fFormStylers; }
    std::function<void(TPersoAppStyler *sender)> OnChange;

private:
    friend class TPersoFormStyler;
    // OnChange, then every registered form styler applies the colours.
    void ColorsChanged();
    vcl::TColor fCouleur1 = vcl::TColor(5194467);
    vcl::TColor fCouleur2 = vcl::TColor(3351444);
    QList<TPersoFormStyler *> fFormStylers;
};

class TPersoFormStyler : public rtl::TComponent {
public:
    explicit TPersoFormStyler(rtl::TComponent *owner = nullptr);
    ~TPersoFormStyler() override;
    QString ClassName() const override { return QStringLiteral("TPersoFormStyler"); }

    TPersoAppStyler *AppStyler() const { return fAppStyler; }
    // Leaves the former one's list, joins the new one's, then applies its colours.
    void SetAppStyler(TPersoAppStyler *styler);
    // OnChange; then, with an application styler and an owner that is a form, a frame or
    // a data module, each of the owner's components by the first rule that fits it.
    void ApplyColors();
    std::function<void(TPersoFormStyler *sender)> OnChange;

private:
    friend class TPersoAppStyler;
    TPersoAppStyler *fAppStyler = nullptr;
};

enum TPersoPagerLook : std::uint8_t { plNiv1, plNiv2, plDetail, plCustom };

class TPersoSousOngletStyler : public vcl::TAdvOfficePagerOfficeStyler {
public:
    using TAdvOfficePagerOfficeStyler::TAdvOfficePagerOfficeStyler;
    QString ClassName() const override { return QStringLiteral("TPersoSousOngletStyler"); }
    TPersoPagerLook Look() const { return fLook; }
    // The look's tab and page colours; plCustom only records the look.
    void SetLook(TPersoPagerLook look);

private:
    TPersoPagerLook fLook = plNiv1;
};

class TPersoTabSetStyler : public vcl::TAdvOfficeTabSetOfficeStyler {
public:
    // The pack's styler, custom style, the selected tab's text not bold.
    explicit TPersoTabSetStyler(rtl::TComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TPersoTabSetStyler"); }
};

// The stylers' classes for form files; again adds nothing.
void RegisterAppStylerClasses();
