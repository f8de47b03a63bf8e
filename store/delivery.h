#pragma once
// Delivers a new ledger beside a program: ProgramDir/Data/db.data (schema,
// one balance row of 0, identity and a verifier of the database password),
// ProgramDir/Purso.ini (the account file: the user with a hash of its password)
// and ProgramDir/Purso.conf (the settings). Never overwrites: an existing file
// is refused with EDatabaseError before anything is written. The ledger's
// item catalogue is the default one unless the caller asks for none.
#include "store/connection_settings.h"
#include "store/default_catalogue.h"

#include <QString>
#include <QStringList>

void DeliverLedger(const QString& programDir, const ConnectionSettings& settings,
                   DeliveredCatalogue catalogue = DeliveredCatalogue::Default);
// True when none of the three files exists yet.
bool LedgerAbsent(const QString& programDir);
// Of the three files, those missing from programDir when some of them are
// there but not all; empty otherwise.
QStringList MissingLedgerFiles(const QString& programDir);

// Delivers a new ledger (as DeliverLedger) as a whole folder: the files are
// made in a private staging folder beside programDir, which one rename then
// makes programDir, so that a kill or another start at the same moment
// leaves either no ledger or the whole of one. programDir must be absent or
// an empty folder; when it is there and not empty (another start delivered
// first), nothing is delivered and false is returned. Staging folders of
// deliveries that were killed are removed first. Throws EDatabaseError.
bool DeliverLedgerFolder(const QString& programDir, const ConnectionSettings& settings);

// Removes the temporary files an interrupted delivery of an older program
// left in programDir and its Data folder (".NAME.new-PID", holding the new
// passwords), those whose writer no longer runs.
void RemoveDeliveryLeftovers(const QString& programDir);

// A new ledger on the shared ledger server that settings name (Engine=
// postgresql), in its empty database: the server's schema, the balance row,
// the ledger's identity and version and the database password's verifier;
// then ProgramDir/Purso.conf. A database that already holds the ledger's
// tables, or settings already beside the program, are refused before
// anything is written.
void DeliverServerLedger(const QString& programDir, const ConnectionSettings& settings,
                         DeliveredCatalogue catalogue = DeliveredCatalogue::Default);
// Takes back what DeliverServerLedger made: the tables, then the settings.
void WithdrawServerLedger(const QString& programDir, const ConnectionSettings& settings);

// Takes back a ledger that DeliverLedger or DeliverServerLedger put into
// programDir a moment ago and whose first filling failed: its files go, and
// on the server its tables, so that the delivery can be tried again. For a
// ledger this process has just delivered, never for one in use.
void WithdrawDeliveredLedger(const QString& programDir, const ConnectionSettings& settings);

// A new ledger file alone at path (owner-only; an existing file is refused):
// schema, one balance row of 0, identity and the database password's verifier,
// and the catalogue asked for.
void CreateNewLedgerFile(const QString& path, const QString& databasePassword,
                         DeliveredCatalogue catalogue = DeliveredCatalogue::Empty);
