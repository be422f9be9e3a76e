// The rule of line ends, one byte at a time: what the program's fast
// conversions are checked against.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace testing
{

// Every CR LF, lone CR and lone LF as CR LF: a document file's bytes once
// it has been opened.
QByteArray withCrLf(QByteArrayView bytes);

} // namespace testing
