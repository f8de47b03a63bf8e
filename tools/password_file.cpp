/*
 * Takes a password from a file or standard input, and server settings from a connection string
 * that must not itself hold a password.
 */
#include "tools/password_file.h"

#include "common/core/errors.h"

#include <QFile>
#include <QStringDecoder>
#include <cstdio>

QString ReadPasswordFile(const QString& name) {
    QFile file;
    // The name is set before the open, by the comma's order; "-" takes the process's stdin
    // instead.
    const bool opened = name == kStandardInput
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    const QString shownName = name == kStandardInput ? QStringLiteral("标准输入") : name;
    QByteArray bytes = opened ? file.readAll() : QByteArray();
    // Tested after readAll, which returns its bytes without saying whether the read failed.
    if (!opened || file.error() != QFileDevice::NoError)
        throw EDatabaseError(
            QStringLiteral("无法读取密码文件“%1”：%2").arg(shownName, file.errorString()));
    // "pw\r\n" gives "pw", while "pw\n\n" keeps one "\n".
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw EDatabaseError(QStringLiteral("密码文件“%1”不是 UTF-8 文本").arg(shownName));
    return text;
}

ConnectionSettings ServerSettingsFromCommandLine(const QString& conninfo) {
    ConnectionSettings settings = ServerSettingsFromConninfo(conninfo);
    if (!settings.Password.isEmpty())
        throw EDatabaseError(QStringLiteral(
            "连接串中不能写密码（password=）：命令行上的内容本机的其他用户都能看到。"
            "请把服务器登录的密码写进一个仅本人可读的文件，用 --password-file 给出"));
    return settings;
}
