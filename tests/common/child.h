// Runs part of a test in a child process of its own, where limits, another
// user or a mount of its own touch nothing of the test itself.
#pragma once

#include "main/documentfile.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <exception>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace testing
{

// Runs `work` in a child process and returns what it reported. The message
// of a FileError that `work` throws is added to the report; any other
// failure, a signal that ends the child, or a hang of two minutes is
// reported in its place. The child never returns into the test.
inline QStringList inChild(const std::function<QStringList()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("<no pipe>")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(120);
        QStringList report;
        try {
            report = work();
        } catch (const vendaro::FileError &error) {
            report << error.message();
        } catch (const std::exception &error) {
            report << QStringLiteral("<exception: %1>").arg(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            report << QStringLiteral("<exception>");
        }
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << report;
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(channel[1], data, size_t(left));
            if (n <= 0)
                break;
            data += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return {QStringLiteral("<child ended by signal %1>").arg(WTERMSIG(status))};
    QStringList report;
    QDataStream in(bytes);
    in >> report;
    return report;
}

} // namespace testing
