// How a suite meets what lies outside it: the real-world autorun.inf files
// it reads, and the CTest entries that run its cases.
#pragma once

#include <QDir>
#include <QString>

namespace testing
{

// The real-world files (the folder CMake names in VENDARO_CORPUS_DIR). A
// test that needs them is skipped, saying where they were looked for, when
// they are missing:
//   if (const QString missing = testing::corpusMissing(); !missing.isEmpty())
//       QSKIP(qPrintable(missing));
QDir corpusFolder();

// "" when the folder (or its file `name`) is there, else why the test that
// needs it is skipped, with the path.
QString corpusMissing(const QString &name = QString());

// True where the suite's slow case runs as a CTest entry of its own (see
// vendaro_add_test's SLOW in tests/CMakeLists.txt), so that the suite's own
// entry skips it. A suite run by hand runs every case.
bool slowCaseRunsApart();

// True where the Windows build runs under Wine, whose file calls differ
// from Windows' own in places; the tests that meet such a place say so.
bool underWine();

} // namespace testing
