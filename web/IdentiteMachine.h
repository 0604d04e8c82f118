#pragma once
// The machine and user identity that the usage-statistics headers describe in digests:
// the machine's identifier and "user@domain-or-machine". Both are cached once found.
#include <QString>

// The machine identifier as the system stores it (/etc/machine-id, or the file named by
// ZEL_MACHINE_ID_FILE); empty when missing.
QString LireMachineGuid();
QString MachineGuid();

// "LDAP://DC=" + domain with every "." replaced by ",DC=".
QString ConstruireCheminLDAP(const QString &domaine);
// The GUID of the user's directory domain; empty without USERDNSDOMAIN, and empty here
// since no directory service is queried on this platform.
QString RecupererGUIDDomaine();
// The user name, "@", then the domain GUID or, when there is none, the machine GUID.
QString ConstruireIdentiteUtilisateur();
QString UserIdentity();

// Forgets both cached values (unit finalisation; tests).
void ViderCacheIdentite();
