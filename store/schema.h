#pragma once
// The ledger database's layout and identity, shared by the delivery tool and
// the checks made when the file is opened.
// The identity constants (kLedgerApplicationId, kLedgerUserVersion,
// kAccountApplicationId, kAccountUserVersion) live with the provider that checks them.
#include "platform/db/file_identity.h"

#include <QString>

// The statements that create the tables and indexes of a ledger of the
// given version (a new ledger is of the newest).
QString LedgerSchemaSql(int version = kLedgerUserVersion);
// The statements that turn a ledger of version toVersion - 1 into toVersion.
QString LedgerMigrationSql(int toVersion);
// The same on the shared ledger server, where two machines may take the
// same voucher number at the same moment: the number is also kept unique.
QString LedgerServerSchemaSql();
