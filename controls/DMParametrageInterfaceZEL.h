#pragma once
// The look-and-feel data module: the stylers and image lists the program's windows link
// to, and the application's colour pair. Read from its form file; the PNG lists take
// their pictures from the program's resources "<list>_<index>". While the first module
// lives, the password dialog (MotDePasse.h) is the document files' password prompt.
#include "controls/PersoAppStyler.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PackStylers.h"

class TDataModuleParametrageInterfaceZEL : public vcl::TDataModule {
public:
    explicit TDataModuleParametrageInterfaceZEL(rtl::TComponent *owner = nullptr);
    ~TDataModuleParametrageInterfaceZEL() override;
    QString ClassName() const override { return QStringLiteral("TDataModuleParametrageInterfaceZEL"); }

    // Its creation event: the menu styler scaled to the active DPI, plain colours for a
    // screen of 256 colours or fewer, the status bar's panels.
    void DataModuleCreate();
    // The menu styler's sizes by MulDiv(value, newDPI, oldDPI).
    void MAJDPIApplication(int newDPI, int oldDPI);

    TPersoFormStyler *PersoFormStyler = nullptr;
    TPersoAppStyler *AppStylerZEL = nullptr;
    vcl::TPngImageList *PngImageListBoutonDeBase = nullptr;
    vcl::TAdvOfficeStatusBarOfficeStyler *AdvOfficeStatusBarOfficeStyler = nullptr;
    vcl::TAdvMenuFantasyStyler *MenuStyler = nullptr;
    vcl::TAdvToolBarOfficeStyler *ToolMainMenuStyler = nullptr;
};

// The module while it exists (the installer creates it before its windows), else null.
TDataModuleParametrageInterfaceZEL *DataModuleParametrageInterfaceZEL();

// The number of pictures "<list>_<index>" the resources hold from index 0 on.
int PngResourceCount(const QString &listName);
