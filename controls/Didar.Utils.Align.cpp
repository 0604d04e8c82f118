/*
 * Registers the names of the horizontal and vertical alignments with the form reader, one table
 * for each enum type.
 */
#include "controls/Didar.Utils.Align.h"

#include "platform/vcl/FormReader.h"

void RegisterAlignIdents()
{
    // The flag lasts as long as the program, so a second call returns before the tables are
    // registered again.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static tables, so the entries stay valid after the call returns.
    static constexpr vcl::TIdentMapEntry kH[] = {{haDefault, "haDefault"}, {haLeft, "haLeft"},
                                                 {haCenter, "haCenter"},   {haRight, "haRight"},
                                                 {haBeforeText, "haBeforeText"}, {haAfterText, "haAfterText"},
                                                 {haFull, "haFull"}};
    static constexpr vcl::TIdentMapEntry kV[] = {{vaDefault, "vaDefault"}, {vaTop, "vaTop"},
                                                 {vaCenter, "vaCenter"},   {vaBottom, "vaBottom"},
                                                 {vaUnderText, "vaUnderText"}, {vaAboveText, "vaAboveText"},
                                                 {vaFull, "vaFull"}};
    vcl::RegisterEnumIdents<TContentHorzAlign>(kH);
    vcl::RegisterEnumIdents<TContentVertAlign>(kV);
}
