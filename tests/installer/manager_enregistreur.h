#pragma once
// An update manager that only records the result messages handed to it.
#include "installer/GlobalMiseAJourManager.h"
#include "platform/rtl/MainThread.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace zeltest {

class TManagerEnregistreur : public TGlobalMAJManager {
public:
    QStringList messages;
    void MessageMAJExterne(const QString &Message) override
    {
        EXPECT_TRUE(rtl::IsMainThread());
        messages << Message;
    }
};

} // namespace zeltest
