/*
 * Defines the Jet OLE DB connection string as a pattern with five numbered places.
 */
#include "app/resources.h"

const QString SConnectionStringTemplate =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=%1;User ID=%2;Data Source=%3;"
                   "Persist Security Info=False;Jet OLEDB:System database=%4;"
                   "Jet OLEDB:Database Password =\"%5\"");
