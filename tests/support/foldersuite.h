// The base of the file suites: a folder of the test's own, made afresh for
// each test function and removed after it.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testing
{

class FolderSuite : public QObject
{
    Q_OBJECT

private slots:
    // Run by Qt Test before each test function of the suite.
    void init();

protected:
    // A name in the test's folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace testing
