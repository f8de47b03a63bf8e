#pragma once
// The program's failures. Every handler's guard catches Exception (and any
// std::exception) and shows Message() in the default error box.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A text that is not the number (or date) it should be.
class EConvertError : public Exception {
    using Exception::Exception;
};

// The database refused a connection or a statement.
class EDatabaseError : public Exception {
    using Exception::Exception;
};

// A value outside what the ledger can hold (an amount or a balance that would
// not be a finite number).
class ERangeError : public Exception {
    using Exception::Exception;
};

// What a caught failure says, for a log line: its Message(), a standard
// exception's what(), or a note that it said nothing.
QString FailureText(const std::exception_ptr& failure);
