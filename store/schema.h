#pragma once
// The ledger database's layout and identity, shared by the delivery tool and
// the checks made when the file is opened.
#include <QString>
#include <cstdint>

inline constexpr std::int32_t kLedgerApplicationId = 0x50555253; // "PURS"
inline constexpr std::int32_t kLedgerUserVersion = 1;
inline constexpr std::int32_t kAccountApplicationId = 0x50555257; // "PURW"
inline constexpr std::int32_t kAccountUserVersion = 1;

// The statements that create the tables and indexes of a new ledger.
QString LedgerSchemaSql();
