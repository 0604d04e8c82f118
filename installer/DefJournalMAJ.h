#pragma once
// The update journal: one text line per event of the searches, downloads, deployments and
// uninstallations, always written, one file per month unless the program chooses its own.
// Line: "YYYY/MM/DD-HH:NN:SS:ZZZ;operation;-1 or 0;code;configuration;message" + CR LF, in
// the ANSI code page; the message is written as it stands.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Thread.h"

#include <QString>
#include <cstdint>

enum TOperationJournal : std::int32_t {
    ojRecherche = 0,
    ojTelechargement = 1,
    ojDeploiement = 2,  // also uninstallations and the installer's own lines
    ojZELUpdater = 3,   // the updater's fetch and the notification centre
};

// The journal file; chosen on the first line when empty, then kept for the process.
extern QString FichierJournal;
// Makes each line's write one step; the file stays open between lines.
extern rtl::TCriticalSection VerrouJournal;

// The running application's data folder + "Journaux/".
QString RepertoireJournaux();
// "YYYY-MM.log" of the current month in RepertoireJournaux.
QString FichierJournalMois();
// The line as written, without its line end.
QString FormaterLigneJournal(std::int32_t Operation, bool Succes, const QString &CodeApplication,
                             std::int32_t Config, const QString &Message, rtl::TDateTime DateHeure);
// Appends one line; a date-time of 0 means now. Never raises: a line that cannot be
// written is lost.
void EcrireJournal(std::int32_t Operation, bool Succes, const QString &CodeApplication, std::int32_t Config,
                   const QString &Message, rtl::TDateTime DateHeure = 0);
