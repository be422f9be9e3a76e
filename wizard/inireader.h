// Reads values of an INI file as the Windows private-profile reader does. On
// Windows it is that reader (GetPrivateProfileStringA); elsewhere our own.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vendaro
{

class IniReader
{
public:
    // Longest value returned: a 2048-character buffer less its terminator.
    static constexpr int MaxValueLength = 2047;

    explicit IniReader(QString path);

    // The value after the key's "=" in the section; names match without
    // regard to case; "" for a missing file, section or key.
    QByteArray value(QByteArrayView section, QByteArrayView key) const;

    // The same rules applied to file bytes already in memory (used by the
    // reader itself off Windows, and by tests and fuzzing everywhere).
    static QByteArray valueIn(QByteArrayView fileBytes, QByteArrayView section, QByteArrayView key);

private:
    QString m_path;
};

} // namespace vendaro
