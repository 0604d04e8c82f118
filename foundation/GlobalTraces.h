#pragma once
// The optional debug trace: one text line per event, in "<documents>/ZEL/logs", one file
// per application, day and process (<name>_yyyymmdd_<pid>.log). Switched on by the key
// "Debug" of section "Param" in the application's INI in its data folder, read afresh on
// every call; when it is off nothing touches the disk. Any thread.
#include <QString>

bool ModeDebugActif();
void EcrireLog(const QString &Texte);
// "<date time> - <Libelle> : <Texte>", or without the label when it is empty.
void EcrireLigneLog(const QString &Libelle, const QString &Texte);
// A heading "======= LIBELLE =======" line, then the labelled line.
void EcrireLogSection(const QString &Libelle, const QString &Texte);
// The trace folder (not created).
QString RecupererRepertoireLogs();
// Deletes this application's trace files older than 31 whole days.
void PurgerLogs();

// The text with the values of secrets replaced by "***": URL, form, JSON and XML values
// named as tokens, passwords, codes, keys or signatures, and authorisation headers. Every
// trace line goes through it.
QString MasquerSecrets(const QString &Texte);

// The start-up step of the trace: purges old files. The program calls it once, after the
// application's identity is known; the first line of each process gets the banner.
void InitialiserTraces();
