#pragma once
// The library's registry class: one typed read and one typed write per value kind. A read
// gives the caller's default when the value does not exist; a write stores only a value
// that differs from the caller's default, so that a key holds only the settings that
// differ from their defaults. A write never deletes: writing the default over a stored
// value leaves that value, and callers that reset a setting delete it (DeleteValue).
// Keys are opened and closed with the base class's operations.
#include "platform/os/Registry.h"
#include "platform/rtl/Currency.h"

#include <cstdint>

class TPersoRegistry : public os::TRegistry {
public:
    using os::TRegistry::TRegistry;

    // Text mode stores "True" / "False", else a DWORD 1 / 0.
    void EcrireBoolean(const QString &Name, bool Valeur, bool Defaut, bool TypeChaine = false);
    void EcrireNombre(const QString &Name, rtl::Currency Valeur, rtl::Currency Defaut);
    void EcrireDate(const QString &Name, double Valeur, double Defaut);
    void EcrireDateTime(const QString &Name, double Valeur, double Defaut);
    void EcrireDecimal(const QString &Name, double Valeur, double Defaut);
    void EcrireEntier(const QString &Name, std::int32_t Valeur, std::int32_t Defaut);
    void EcrireSmallInt(const QString &Name, std::int16_t Valeur, std::int16_t Defaut);
    void EcrireChaine(const QString &Name, const QString &Valeur, const QString &Defaut);

    // Valeur receives Defaut, then the stored value when there is one. A stored value of
    // another type raises os::ERegistryException.
    void LireBoolean(const QString &Name, bool &Valeur, bool Defaut, bool TypeChaine = false);
    void LireNombre(const QString &Name, rtl::Currency &Valeur, rtl::Currency Defaut);
    void LireDate(const QString &Name, double &Valeur, double Defaut);
    void LireDateTime(const QString &Name, double &Valeur, double Defaut);
    void LireDecimal(const QString &Name, double &Valeur, double Defaut);
    void LireEntier(const QString &Name, std::int32_t &Valeur, std::int32_t Defaut);
    void LireSmallInt(const QString &Name, std::int16_t &Valeur, std::int16_t Defaut);
    void LireChaine(const QString &Name, QString &Valeur, const QString &Defaut);

private:
    void EcrireDouble(const QString &Name, double Valeur, double Defaut);
    void LireDouble(const QString &Name, double &Valeur, double Defaut);
};
