#pragma once
// The data module: the program's one connection and one shared query. The
// ledger store runs every statement on DM->ADOQuery1; app/ creates the module
// at start-up and connects it (OpenConnection, on a thread of its own).
#include "platform/db/ado.h"

class TDM {
public:
    TDM(); // hands the ledger schema to the connection's checks
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
};

extern TDM* DM;
