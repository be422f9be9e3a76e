/*
 * Replaces the previous test function's folder, which deletes it from disk.
 */
#include "foldersuite.h"

#include <QTest>

namespace testing
{

void FolderSuite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

} // namespace testing
