#pragma once
// The identity the embedded provider expects in the header of the files it
// opens: the ledger database and the account (workgroup) file. The ledger's
// schema version is the store's (TADOConnection::LedgerVersion).
#include <cstdint>

inline constexpr std::int32_t kLedgerApplicationId = 0x50555253;  // "PURS"
inline constexpr std::int32_t kAccountApplicationId = 0x50555257; // "PURW"
inline constexpr std::int32_t kAccountUserVersion = 1;
