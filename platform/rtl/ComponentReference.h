#pragma once
// A reference one component holds to another that it does not own.
#include "platform/rtl/Component.h"

namespace rtl {

// Points `field`, a reference `holder` keeps, at `component`, moving the free
// notification from the former one to the new one, so that the holder hears when the
// component it names goes. False when the field already held it.
template <class T> bool ReplaceReference(TComponent *holder, T *&field, T *component)
{
    if (field == component)
        return false;
    if (field)
        field->RemoveFreeNotification(holder);
    field = component;
    if (component)
        component->FreeNotification(holder);
    return true;
}

} // namespace rtl
