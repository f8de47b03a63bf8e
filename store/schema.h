#pragma once
// The ledger database's layout and identity, shared by the delivery tool and
// the checks made when the file is opened.
// The identity constants (kLedgerApplicationId, kLedgerUserVersion,
// kAccountApplicationId, kAccountUserVersion) live with the provider that checks them.
#include "platform/db/file_identity.h"

#include <QString>

// The statements that create the tables and indexes of a new ledger.
QString LedgerSchemaSql();
