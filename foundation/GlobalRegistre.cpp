/*
 * Stores settings as differences from a default: a write returns before touching the registry when
 * the value equals the default, and a read starts from the default and replaces it only if a value
 * exists. Reader and writer must therefore be given the same default, or a setting that was not
 * stored reads back as something else. The key concerned must be open before these calls. Dates
 * and decimals all pass through one pair of double routines.
 */
#include "foundation/GlobalRegistre.h"

#include "platform/rtl/Numbers.h"

#include <cstring>

// With a default of true, true stores nothing and false stores 0 or "False". TypeChaine must be
// the same here and in LireBoolean, because the two forms have different registry types.
void TPersoRegistry::EcrireBoolean(const QString &Name, bool Valeur, bool Defaut, bool TypeChaine)
{
    if (Valeur == Defaut)
        return;
    if (TypeChaine)
        WriteString(Name, Valeur ? QStringLiteral("True") : QStringLiteral("False"));
    else
        WriteInteger(Name, Valeur ? 1 : 0);
}

void TPersoRegistry::EcrireNombre(const QString &Name, rtl::Currency Valeur, rtl::Currency Defaut)
{
    if (Valeur == Defaut)
        return;
    // The amount is stored as the bytes of its raw integer, in the machine's byte order, so it
    // never passes through a double. LireNombre expects the size of a 64-bit integer, and the two
    // must stay equal.
    WriteBinaryData(Name, QByteArray(reinterpret_cast<const char *>(&Valeur.Raw), sizeof Valeur.Raw));
}

void TPersoRegistry::EcrireDouble(const QString &Name, double Valeur, double Defaut)
{
    // A not-a-number is never equal, so it is always written.
    if (Valeur == Defaut)
        return;
    WriteFloat(Name, Valeur);
}

void TPersoRegistry::EcrireDate(const QString &Name, double Valeur, double Defaut) { EcrireDouble(Name, Valeur, Defaut); }
void TPersoRegistry::EcrireDateTime(const QString &Name, double Valeur, double Defaut) { EcrireDouble(Name, Valeur, Defaut); }
void TPersoRegistry::EcrireDecimal(const QString &Name, double Valeur, double Defaut) { EcrireDouble(Name, Valeur, Defaut); }

void TPersoRegistry::EcrireEntier(const QString &Name, std::int32_t Valeur, std::int32_t Defaut)
{
    if (Valeur == Defaut)
        return;
    WriteInteger(Name, Valeur);
}

void TPersoRegistry::EcrireSmallInt(const QString &Name, std::int16_t Valeur, std::int16_t Defaut)
{
    if (Valeur == Defaut)
        return;
    WriteInteger(Name, Valeur);  // widened with its sign
}

void TPersoRegistry::EcrireChaine(const QString &Name, const QString &Valeur, const QString &Defaut)
{
    if (Valeur == Defaut)
        return;
    WriteString(Name, Valeur);
}

void TPersoRegistry::LireBoolean(const QString &Name, bool &Valeur, bool Defaut, bool TypeChaine)
{
    Valeur = Defaut;
    if (!ValueExists(Name))
        return;
    if (!TypeChaine) {
        Valeur = ReadInteger(Name) != 0;
        return;
    }
    // Text is read more loosely than it is written: case and outer blanks do not matter, and a
    // number counts as true unless it is zero. "1" gives true and "0" gives false; text that is
    // none of these gives false, not the default.
    const QString texte = ReadString(Name).trimmed();
    if (texte.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        Valeur = true;
    } else if (texte.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        Valeur = false;
    } else {
        double nombre = 0;
        Valeur = rtl::TryStrToFloat(texte, nombre) && nombre != 0;
    }
}

void TPersoRegistry::LireNombre(const QString &Name, rtl::Currency &Valeur, rtl::Currency Defaut)
{
    Valeur = Defaut;
    if (!ValueExists(Name))
        return;
    // The copy below takes eight bytes without looking at the size, so it relies on this call
    // returning exactly that many.
    const QByteArray data = ReadFixedBinary(Name, sizeof(std::int64_t));
    std::int64_t raw = 0;
    std::memcpy(&raw, data.constData(), sizeof raw);
    Valeur = rtl::Currency::FromRaw(raw);
}

void TPersoRegistry::LireDouble(const QString &Name, double &Valeur, double Defaut)
{
    // The default is set before the read, so the caller's variable already holds it if the read
    // raises.
    Valeur = Defaut;
    if (ValueExists(Name))
        Valeur = ReadFloat(Name);
}

void TPersoRegistry::LireDate(const QString &Name, double &Valeur, double Defaut) { LireDouble(Name, Valeur, Defaut); }
void TPersoRegistry::LireDateTime(const QString &Name, double &Valeur, double Defaut) { LireDouble(Name, Valeur, Defaut); }
void TPersoRegistry::LireDecimal(const QString &Name, double &Valeur, double Defaut) { LireDouble(Name, Valeur, Defaut); }

void TPersoRegistry::LireEntier(const QString &Name, std::int32_t &Valeur, std::int32_t Defaut)
{
    Valeur = Defaut;
    if (ValueExists(Name))
        Valeur = ReadInteger(Name);
}

void TPersoRegistry::LireSmallInt(const QString &Name, std::int16_t &Valeur, std::int16_t Defaut)
{
    Valeur = Defaut;
    // The low 16 bits are kept and read with their sign: -2, stored as 0xFFFFFFFE, becomes 0xFFFE
    // and so -2 again.
    if (ValueExists(Name))
        Valeur = std::int16_t(ReadInteger(Name) & 0xFFFF);
}

void TPersoRegistry::LireChaine(const QString &Name, QString &Valeur, const QString &Defaut)
{
    Valeur = Defaut;
    // A stored empty text counts as a value and replaces the default.
    if (ValueExists(Name))
        Valeur = ReadString(Name);
}
