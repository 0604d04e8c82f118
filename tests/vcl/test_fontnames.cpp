#include "platform/vcl/Font.h"

#include <gtest/gtest.h>

using namespace vcl;

// Without a GUI application the font database cannot be read: the table alone decides.
TEST(FontNames, SubstitutesHoldWithoutTheFontDatabase)
{
    const std::pair<const char *, const char *> rows[] = {
        {"Calibri", "Carlito"},       {"carlito", "Carlito"},         {"Segoe UI", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},     {"Consolas", "DejaVu Sans Mono"}, {" Times New Roman ", "DejaVu Serif"},
        {"DEJAVU SERIF", "DejaVu Serif"}, {"", "DejaVu Sans"},
    };
    for (const auto &[face, family] : rows)
        EXPECT_EQ(SubstituteFontFamily(face), QString::fromLatin1(family)) << face;
}
