// On Windows the reader is the system's own.
#include "inireader.h"

#include <QDir>

#include <windows.h>

namespace vendaro
{

QByteArray IniReader::value(QByteArrayView section, QByteArrayView key) const
{
    char buffer[MaxValueLength + 1];
    const QByteArray path = QDir::toNativeSeparators(m_path).toLocal8Bit(); // the ANSI code page
    const DWORD length =
        GetPrivateProfileStringA(section.toByteArray().constData(), key.toByteArray().constData(),
                                 "", buffer, DWORD(sizeof buffer), path.constData());
    return QByteArray(buffer, qsizetype(length));
}

} // namespace vendaro
