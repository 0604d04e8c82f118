#include "platform/db/ConnectionString.h"
#include <gtest/gtest.h>
TEST(ConnectionString, Placeholder) { EXPECT_EQ(db::QuoteAdoValue("a;b"), "\"a;b\""); }
