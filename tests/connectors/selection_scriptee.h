#pragma once
// A runner for the excluded-folders dialog that shows the form, lets the events through,
// runs the test's script on it and hides it again, answering the modal result the script
// left. The script is read at each opening, so a test may set it after installing this.
#include "connectors/SelectionListeExclusion.h"

#include <QCoreApplication>
#include <functional>

namespace zeltest {

using TScriptSelection = std::function<void(TFicheSelectionListeExclusion &)>;

inline TSelectionListeExclusionModale SelectionScriptee(const TScriptSelection &Script)
{
    return [&Script](TFicheSelectionListeExclusion &f) {
        f.Show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        Script(f);
        const vcl::TModalResult r = f.ModalResult();
        f.Hide();
        return r;
    };
}

} // namespace zeltest
