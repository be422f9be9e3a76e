// Off Windows the reader is our own: the file's bytes through valueIn.
#include "inireader.h"

#include <QFile>

namespace vendaro
{

QByteArray IniReader::value(QByteArrayView section, QByteArrayView key) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return valueIn(file.readAll(), section, key);
}

} // namespace vendaro
