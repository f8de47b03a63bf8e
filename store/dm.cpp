/*
 * Ties the module's shared query to its one connection.
 */
#include "store/dm.h"

#include "store/schema.h"

TDM* DM = nullptr;

TDM::TDM() {
    ADOQuery1.Connection = &ADOConnection1;
    purso::DeclareLedger(ADOConnection1);
}
