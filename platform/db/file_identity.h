#pragma once
// The identity the embedded provider expects in the header of the files it
// opens: the ledger database and the account (workgroup) file.
#include <cstdint>

inline constexpr std::int32_t kLedgerApplicationId = 0x50555253; // "PURS"
inline constexpr std::int32_t kLedgerUserVersion = 2;
inline constexpr std::int32_t kAccountApplicationId = 0x50555257; // "PURW"
inline constexpr std::int32_t kAccountUserVersion = 1;
