#pragma once
// The program's string resources.
#include <QString>

// The connection string, filled in the order its items appear: user
// password, user name, database path, account (workgroup) path, database password
// (the last always in double quotes, so it is filled with its quotes doubled).
extern const QString SConnectionStringTemplate;
