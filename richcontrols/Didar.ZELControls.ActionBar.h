#pragma once
// The action bar: a rich panel showing one action link (add, modify, delete, or markup of
// the application's own) behind its icon-font glyph, indented from the left. A node tree
// hosts one below its last row; clicks reach the application through OnLinkClick (id 1
// for the three built-in actions).
#include "richcontrols/Didar.ZELControls.RichPanel.h"

enum TZELActionType : std::uint8_t { atCustom, atAppend, atModify, atDelete };

class TZELActionBar : public TCustomRichPanel {
public:
    explicit TZELActionBar(rtl::TComponent *owner = nullptr);

    TZELActionType Action() const { return fAction; }
    void SetAction(TZELActionType value);
    // Read as markup: a description of the application's own may carry tags.
    QString Description() const { return fDescription; }
    void SetDescription(const QString &value);
    // In pixels, before the glyph.
    int Indent() const { return fIndent; }
    void SetIndent(int value);
    // The markup shown with Action atCustom, after the indent.
    QString Content() const { return fCustomMarkup; }
    void SetContent(const QString &value);

    // The markup that the current settings give.
    QString Markup() const;

    void Loaded() override;
    // Also moves the library's DPI state; Indent follows the ratio of this change.
    void ChangeScale(int m, int d, bool isDpiChange) override;

protected:
    void BuildMarkup();

private:
    TZELActionType fAction = atAppend;
    QString fDescription = QStringLiteral("Ajouter");
    int fIndent = 80;
    QString fCustomMarkup;
};

// Publishes the bar's properties to form files (once).
void RegisterZELActionBarClasses();
