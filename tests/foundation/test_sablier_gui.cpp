// Busy-cursor levels over the application's override cursor.
#include "foundation/GlobalFenetres.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

// Two openings need two closings: after the first TerminerSablier one level is still open, so the
// wait cursor stays and SablierInactif is false.
TEST(Sablier, TheHourglassStaysUntilTheLastLevelCloses)
{
    // The override cursor belongs to the whole application, so one left by another test would
    // spoil the checks below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    DebuterSablier(true);
    DebuterSablier(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    TerminerSablier(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(SablierInactif());
    TerminerSablier(true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(SablierInactif());
}

TEST(Sablier, LevelsWithoutCursorLeaveTheCursorAlone)
{
    DebuterSablier(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(SablierInactif());
    DebuterSablier(true); // not the first level: no hourglass
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Closes a level that showed no cursor, so there is none to take away.
    TerminerSablier(true);
    TerminerSablier(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(SablierInactif());
}
