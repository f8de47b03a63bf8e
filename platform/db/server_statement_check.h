#pragma once
// What of a Jet statement the shared ledger server cannot run, read before
// it is translated: what SQLite and Jet write their own way and the server's
// dialect has no spelling for (a function only they have, "insert or
// replace" without its key, a date in another form, names in brackets, a
// text in double quotes, SQLite's own statements and words) is said here,
// so that the translator refuses it rather than send it on to fail there or
// mean something else. What both write alike, and the server's own SQL, passes.
#include <QString>

// Empty when the server's dialect can say all of jet; else what it cannot.
QString WhyServerCannotRun(const QString& jet);
