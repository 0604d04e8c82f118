/*
 * Checks the repeating-key XOR on bytes and on text, including its refusal of an empty key, and
 * then the switch that decides whether pending messages are handled. The XOR functions keep no
 * state between these calls, whereas the message switch is global and has to be put back.
 */
#include "foundation/GlobalMessagesEnAttente.h"
#include "foundation/GlobalXor.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>
#include <thread>

TEST(GlobalXor, RepeatsTheKeyAndIsItsOwnInverse)
{
    // Zero bytes show the key itself: 01 02 ff repeats over seven bytes and stops after 01. With a
    // key longer than the data, the extra key bytes go unused, so ff00 with 0f0f0f0f gives f00f.
    const struct {
        QByteArray data;
        QByteArray key;
        QByteArray expected;
    } rows[] = {
        {"abcxyz", QByteArray(1, 0x20), "ABCXYZ"},
        {"ABCXYZ", QByteArray(1, 0x20), "abcxyz"},
        {QByteArray::fromHex("00000000000000"), QByteArray::fromHex("0102ff"), QByteArray::fromHex("0102ff0102ff01")},
        {QByteArray::fromHex("ff00"), QByteArray::fromHex("0f0f0f0f"), QByteArray::fromHex("f00f")}, // key longer
        {"", "k", ""},
    };
    for (const auto &row : rows) {
        const QByteArray once = AppliquerXor(row.data, row.key);
        EXPECT_EQ(once, row.expected) << row.data.toHex().constData();
        EXPECT_EQ(AppliquerXor(once, row.key), row.data);
    }
}

TEST(GlobalXor, TextFormAndEmptyKey)
{
    const QByteArray key = "k3y";
    const QByteArray hidden = AppliquerXor(QStringLiteral("clé secrète").toUtf8(), key);
    EXPECT_EQ(DechiffrerXorEnTexte(hidden, key), QStringLiteral("clé secrète"));
    // Bytes that are not UTF-8 decode to the replacement character, without failing.
    EXPECT_EQ(DechiffrerXorEnTexte(QByteArray::fromHex("ff"), QByteArray(1, 0)), QString(QChar(0xFFFD)));

    // Empty data is included because an empty key must be refused even when there is nothing to
    // process.
    for (const QByteArray &data : {QByteArray(), QByteArray("abc")}) {
        try {
            DechiffrerXorEnTexte(data, QByteArray());
            ADD_FAILURE() << "empty key accepted";
        } catch (const rtl::EArgumentException &e) {
            EXPECT_EQ(e.Message(), "La clé ne peut pas être vide.");
        }
        EXPECT_THROW(AppliquerXor(data, {}), rtl::EArgumentException);
    }
}

TEST(GlobalMessagesEnAttente, PumpsOnlyWhenSwitchedOn)
{
    bool ran = false;
    // Queued from another thread, since a call queued on the main thread could run at once. The
    // join makes sure it is waiting before the first pump.
    std::thread([&] { rtl::TThread::Queue(nullptr, [&] { ran = true; }); }).join();
    EXPECT_FALSE(TraitementMessagesActif()); // off from the start
    TraiterMessagesEnAttente();
    EXPECT_FALSE(ran);
    ActiverTraitementMessages(true);
    TraiterMessagesEnAttente();
    // Switched off before the check, so that later tests in this process find it off even if the
    // expectation fails.
    ActiverTraitementMessages(false);
    EXPECT_TRUE(ran);
}
