#pragma once
// Checks that a call raises a runtime exception of a given class with a given message.
#include <QString>
#include <gtest/gtest.h>

template <typename E, typename F> ::testing::AssertionResult RaisesWithMessage(F &&call, const QString &message)
{
    try {
        call();
    } catch (const E &e) {
        if (e.Message() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "message: " << e.Message().toStdString();
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << "other exception: " << e.what();
    }
    return ::testing::AssertionFailure() << "nothing raised";
}
