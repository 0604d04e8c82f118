/*
 * Checks the Twofish text functions against stored vectors, by round trips, and on input they must
 * refuse. The encrypted text is Base64 over an 8-byte nonce followed by a body as long as the
 * plaintext. Both directions return an optional, so a refusal has no value, whereas an empty
 * plaintext is a valid empty result.
 */
#include "web/TwofishTexte.h"

#include "platform/rtl/JsonDom.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Vecteur {
    QString nom, motDePasse, texteChiffre;
    QByteArray clair, cle, nonce, chiffre;
};

// A function that returns a value cannot use ASSERT, so a failed read is reported by EXPECT and
// ends in an empty or short list, which the caller's size check then stops on.
std::vector<Vecteur> LireVecteurs()
{
    QFile file(QStringLiteral(ZEL_FIXTURES "/lockbox-twofish/vectors.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The view points into a temporary that lives until the end of this statement, so Parse runs
    // while the bytes still exist.
    const auto doc = rtl::TJSONValue::Parse(QByteArrayView(file.readAll()));
    EXPECT_TRUE(doc.has_value());
    std::vector<Vecteur> out;
    if (!doc)
        return out;
    const rtl::TJSONValue *list = doc->Get(u"vectors");
    for (int i = 0; list && i < list->Count(); ++i) {
        const rtl::TJSONValue &v = list->Item(i);
        auto text = [&](const char *name) { return v.Get(QString::fromLatin1(name))->Text(); };
        auto hex = [&](const char *name) { return QByteArray::fromHex(text(name).toLatin1()); };
        out.push_back({text("name"), text("password"), text("ciphertext"), hex("plaintext_hex"),
                       hex("twofish_key_hex"), hex("nonce_hex"), hex("ciphertext_hex")});
    }
    return out;
}

} // namespace

TEST(TwofishTexte, KnownAnswerVectorsBothWays)
{
    const auto vecteurs = LireVecteurs();
    ASSERT_EQ(vecteurs.size(), 6u);
    for (const Vecteur &v : vecteurs) {
        SCOPED_TRACE(v.nom.toStdString());
        EXPECT_EQ(CleTwofishDepuisMotDePasse(v.motDePasse).toHex(), v.cle.toHex());
        // The Base64 text is the hex bytes of the vector, so the two agree.
        EXPECT_EQ(QByteArray::fromBase64(v.texteChiffre.toLatin1()).toHex(), v.chiffre.toHex());

        const auto clair = DechiffrerOctetsTwofish(v.motDePasse, v.texteChiffre);
        ASSERT_TRUE(clair.has_value());
        EXPECT_EQ(clair->toHex(), v.clair.toHex());

        // An empty plaintext encrypts to an empty text, without even the nonce. The stored text of
        // such a vector therefore works for decryption only, and the nonce passed here has no
        // effect on the result.
        if (v.clair.isEmpty()) {
            EXPECT_EQ(ChiffrerTexteTwofish(v.motDePasse, v.clair, QByteArray(8, 'n')), QString());
            continue;
        }
        EXPECT_EQ(ChiffrerTexteTwofish(v.motDePasse, v.clair, v.nonce), v.texteChiffre);
    }
}

TEST(TwofishTexte, RoundTripOverEveryBodyLengthRule)
{
    const QByteArray nonce = QByteArray::fromHex("0102030405060708");
    // The passwords have 1, 12 and more than 16 characters, to cover keys derived from short and
    // long input.
    const QString motsDePasse[] = {QStringLiteral("a"), QStringLiteral("douze-car-12"),
                                   QStringLiteral("un mot de passe de plus de seize caractères")};
    for (const QString &mdp : motsDePasse) {
        // The lengths sit on and around multiples of 16, the Twofish block size, where a partial
        // last block starts or ends.
        for (int longueur : {1, 15, 16, 17, 31, 32, 33, 47, 64, 100}) {
            QByteArray clair(longueur, Qt::Uninitialized);
            for (int i = 0; i < longueur; ++i)
                clair[i] = char(i * 37 + 11);
            const auto texte = ChiffrerTexteTwofish(mdp, clair, nonce);
            ASSERT_TRUE(texte.has_value());
            // No padding is added: 17 bytes of plaintext give 8 + 17 = 25 bytes before Base64.
            EXPECT_EQ(QByteArray::fromBase64(texte->toLatin1()).size(), 8 + longueur);
            EXPECT_EQ(DechiffrerOctetsTwofish(mdp, *texte), clair) << longueur;
        }
    }
}

TEST(TwofishTexte, WhatCannotBeDecipheredGivesNothing)
{
    // The valid text below decodes to 13 bytes: 8 of nonce and 5 for "Hello".
    const QString mdp = QStringLiteral("secret");
    // Blanks around the text (a line end after a body) are not part of it.
    EXPECT_EQ(DechiffrerOctetsTwofish(mdp, QStringLiteral(" obLD1OX2BxhTh4GcwQ==\r\n")), QByteArray("Hello"));
    const QString mauvais[] = {
        QStringLiteral("obLD1OX2Bxh!Th4GcwQ=="), // not the Base64 alphabet
        QStringLiteral("obLD1OX2Bxh\u00e9Th4GcwQ=="),
        QStringLiteral("AAEC"),                  // three bytes: shorter than the nonce
        QStringLiteral("AQIDBAUGBw=="),          // seven bytes
    };
    for (const QString &texte : mauvais)
        EXPECT_FALSE(DechiffrerOctetsTwofish(mdp, texte).has_value()) << texte.toStdString();
    // A nonce with no body is an empty plaintext.
    EXPECT_EQ(DechiffrerOctetsTwofish(mdp, QStringLiteral("AQIDBAUGBwg=")), QByteArray());
    // An empty password is refused in both directions, and so is a nonce that is not exactly 8
    // bytes, such as the 7 bytes in the last check.
    EXPECT_FALSE(DechiffrerOctetsTwofish(QString(), QStringLiteral("obLD1OX2BxhTh4GcwQ==")).has_value());
    EXPECT_FALSE(ChiffrerTexteTwofish(QString(), "x", QByteArray(8, 0)).has_value());
    EXPECT_FALSE(ChiffrerTexteTwofish(mdp, "x", QByteArray(7, 0)).has_value());
}
