#pragma once
// A password read from a file given on the command line, so that it never
// stands in the process list.
#include "store/connection_settings.h"

#include <QString>

// "-" names standard input.
inline const QString kStandardInput = QStringLiteral("-");

// The file's text less one line end at its end, so that a file written by
// `echo PW > F` and one without a line end both give PW; blanks are kept, as
// a password may begin or end with them. Throws EDatabaseError when the file
// cannot be read or is not UTF-8 text.
QString ReadPasswordFile(const QString& name);

// The server settings of a libpq connection string given on the command line.
// One that holds the login's password (password=...) is refused, pointing to
// --password-file: every user of the machine can read a command line while
// the tool runs.
ConnectionSettings ServerSettingsFromCommandLine(const QString& conninfo);
