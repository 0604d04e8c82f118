/*
 * Turns bytes into Base64 text under a password and back, with the nonce carried in clear ahead of
 * the body. Both directions derive the key, build the starting block from the nonce and run the
 * same chaining routine, where a flag selects enciphering or deciphering. Bodies of a block or
 * more are chained, shorter ones go byte by byte, so the body keeps its length either way. No
 * state outlives a call.
 */
#include "web/TwofishTexte.h"

#include "platform/rtl/Codec.h"

#include <botan/block_cipher.h>
#include <botan/hash.h>

#include <array>
#include <memory>

namespace {

constexpr int TailleBloc = 16;
constexpr int TailleNonce = 8;

using Bloc = std::array<std::uint8_t, TailleBloc>;

std::unique_ptr<Botan::BlockCipher> PreparerTwofish(const QString &motDePasse)
{
    const QByteArray cle = CleTwofishDepuisMotDePasse(motDePasse);
    if (cle.isEmpty())
        return nullptr;
    auto cipher = Botan::BlockCipher::create_or_throw("Twofish");
    // Twofish takes keys of 16, 24 or 32 bytes, the sizes the derivation pads to; the key must be
    // set before any block is processed.
    cipher->set_key(reinterpret_cast<const std::uint8_t *>(cle.constData()), std::size_t(cle.size()));
    return cipher;
}

Bloc VecteurInitial(const QByteArray &nonce)
{
    // The nonce fills the first 8 bytes and the rest stay zero. Callers must supply at least 8
    // bytes, but may pass a longer buffer.
    Bloc iv{};
    std::copy(nonce.begin(), nonce.begin() + TailleNonce, iv.begin());
    return iv;
}

Bloc LireBloc(const QByteArray &data, qsizetype offset)
{
    Bloc b{};
    std::copy(data.begin() + offset, data.begin() + offset + TailleBloc, b.begin());
    return b;
}

void Xor(Bloc &cible, const Bloc &autre)
{
    for (int i = 0; i < TailleBloc; ++i)
        cible[i] ^= autre[i];
}

void Ajouter(QByteArray &out, const Bloc &b, int longueur = TailleBloc)
{
    out.append(reinterpret_cast<const char *>(b.data()), longueur);
}

// Bodies shorter than a block: 8-bit CFB, the cipher byte shifted into the register.
QByteArray Cfb8(const Botan::BlockCipher &cipher, Bloc registre, const QByteArray &entree, bool chiffrer)
{
    QByteArray out(entree.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < entree.size(); ++i) {
        Bloc masque;
        // The block cipher runs forward in both directions, since only its first output byte is
        // used, as a mask to XOR.
        cipher.encrypt(registre.data(), masque.data());
        const auto octet = std::uint8_t(entree[i]);
        const std::uint8_t resultat = octet ^ masque[0];
        out[i] = char(resultat);
        std::move(registre.begin() + 1, registre.end(), registre.begin());
        // The register takes the cipher byte either way: the result when enciphering, the input
        // when deciphering. Otherwise the two sides diverge after the first byte.
        registre[TailleBloc - 1] = chiffrer ? resultat : octet;
    }
    return out;
}

// CBC both ways; a tail is handled by the sender library's own stealing: X = E(P_m ^ V),
// Y = E((T || X[r..15]) ^ V) (chained with V, not with X), sent as Y then X[0..r-1].
// Deciphering runs the same steps with D(b) ^ V in place of E(b ^ V).
QByteArray Cbc(const Botan::BlockCipher &cipher, const Bloc &iv, const QByteArray &entree, bool chiffrer)
{
    const qsizetype longueur = entree.size();
    if (longueur < TailleBloc)
        return Cfb8(cipher, iv, entree, chiffrer);
    // For 37 bytes, reste is 5 and enChaine is 1: one block is chained, and the remaining 21 bytes
    // go through the tail steps.
    const int reste = int(longueur % TailleBloc);
    // With a tail, the last full block is stolen from below.
    const qsizetype enChaine = longueur / TailleBloc - (reste ? 1 : 0);
    Bloc v = iv;
    auto transformer = [&](Bloc &b) {
        if (chiffrer) {
            Xor(b, v);
            cipher.encrypt(b.data());
        } else {
            cipher.decrypt(b.data());
            Xor(b, v);
        }
    };
    QByteArray out;
    for (qsizetype i = 0; i < enChaine; ++i) {
        Bloc b = LireBloc(entree, i * TailleBloc);
        // transformer overwrites b, so the cipher block needed as the next chaining value is
        // copied first when deciphering.
        const Bloc lu = b;
        transformer(b);
        Ajouter(out, b);
        v = chiffrer ? b : lu;
    }
    if (reste) {
        Bloc premier = LireBloc(entree, enChaine * TailleBloc);
        transformer(premier);
        // The tail replaces the first reste bytes of the transformed block. When deciphering, this
        // rebuilds X whole, because the first pass yielded T followed by X[r..15].
        Bloc second = premier;
        std::copy(entree.end() - reste, entree.end(), second.begin());
        transformer(second);
        Ajouter(out, second);
        Ajouter(out, premier, reste);
    }
    return out;
}

} // namespace

QByteArray CleTwofishDepuisMotDePasse(const QString &motDePasse)
{
    if (motDePasse.isEmpty())
        return {};
    QByteArray graine;
    if (motDePasse.size() <= TailleBloc) {
        graine = rtl::EncodeText(motDePasse, rtl::TEncoding::Unicode);
    } else {
        auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
        const QByteArray ansi = rtl::AnsiEncode(motDePasse);
        sha1->update(reinterpret_cast<const std::uint8_t *>(ansi.constData()), std::size_t(ansi.size()));
        const auto digest = sha1->final();
        graine = QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
    }
    // Nine UTF-16 units give 18 bytes, padded to 24; a 20-byte SHA-1 digest also becomes 24.
    const qsizetype taille = graine.size() <= 16 ? 16 : graine.size() <= 24 ? 24 : 32;
    graine.append(QByteArray(taille - graine.size(), '\0'));
    return graine;
}

std::optional<QString> ChiffrerTexteTwofish(const QString &motDePasse, const QByteArray &clair, const QByteArray &nonce)
{
    const auto cipher = PreparerTwofish(motDePasse);
    if (!cipher || nonce.size() != TailleNonce)
        return std::nullopt;
    if (clair.isEmpty())
        return QString();
    const QByteArray sortie = nonce + Cbc(*cipher, VecteurInitial(nonce), clair, true);
    return QString::fromLatin1(sortie.toBase64());
}

std::optional<QByteArray> DechiffrerOctetsTwofish(const QString &motDePasse, const QString &texte)
{
    const auto cipher = PreparerTwofish(motDePasse);
    if (!cipher)
        return std::nullopt;
    const QString base64 = texte.trimmed();
    if (base64.isEmpty())
        return QByteArray();
    for (const QChar c : base64) {
        // Checked before toLatin1, which cannot represent every QChar.
        if (c.unicode() > 127)
            return std::nullopt;
    }
    const auto decode = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decode || decode.decoded.size() < TailleNonce)
        return std::nullopt;
    const QByteArray &donnees = decode.decoded;
    // Only the first 8 bytes serve as nonce; exactly 8 bytes leave an empty body and give an empty
    // result.
    return Cbc(*cipher, VecteurInitial(donnees), donnees.mid(TailleNonce), false);
}
