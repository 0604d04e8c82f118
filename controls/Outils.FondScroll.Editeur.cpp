// Kept apart from Outils.h: the atom editor's header and the layout grid's name the same
// alignment enumerators.
#include "richcontrols/Didar.Utils.AtomEditor.h"

void FermerListeAtomeOuverte()
{
    if (TAtomEditor::IsDropListVisible())
        TAtomEditor::CloseUp();
}
