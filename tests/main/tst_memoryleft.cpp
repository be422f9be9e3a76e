// The memory the system can still give the program: under a limit on its
// address space, and what its control groups leave.
#include "main/documentfile.h"
#include "main/memoryleft.h"
#include "support/files.h"
#include "support/foldersuite.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#ifndef Q_OS_WIN
#include "support/child.h"
#endif

using namespace vendaro;
using namespace testing;

class TestMemoryLeft : public FolderSuite
{
    Q_OBJECT

private slots:
    void readWithinAMemoryLimit();
    void controlGroupMemoryLeft_data();
    void controlGroupMemoryLeft();
};

// Under a limit on its address space the program gets no more than the
// limit leaves, whatever the system has: a file the editor could hold
// within it is read, a larger one is refused, and so is a small one of
// many lines (each lone CR is one).
void TestMemoryLeft::readWithinAMemoryLimit()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no limit on one process's address space like RLIMIT_AS");
#else
    putBytes(path("small.inf"), "[autorun]\nOpen=a.exe\n");
    putBytes(path("large.inf"), QByteArray(64 << 20, 'a'));
    putBytes(path("lines.inf"), QByteArray(2 << 20, '\r'));
    constexpr qint64 Headroom = qint64(256) << 20;
    const QStringList report = inChild([&] {
        if (!limitAddressSpace(Headroom))
            return QStringList{"<no limit>"};
        QStringList report{
            QStringLiteral("available within the limit: %1").arg(availableMemory() <= Headroom)};
        for (const char *name : {"small.inf", "large.inf", "lines.inf"}) {
            try {
                report << QString::fromLatin1(readDocumentFile(path(name)).left(100));
            } catch (const FileError &error) {
                report << error.message();
            }
        }
        return report;
    });
    QCOMPARE(report, (QStringList{"available within the limit: 1", "[autorun]\nOpen=a.exe\n",
                                  "Text exceeds memo capacity", "Text exceeds memo capacity"}));
#endif
}

void TestMemoryLeft::controlGroupMemoryLeft_data()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no control groups");
#else
    // The groups this process is in, as /proc/self/cgroup names them (a null
    // array: no such file); the group files below /sys/fs/cgroup, each
    // "<path>=<content>"; what underGroupLimit makes of them.
    QTest::addColumn<QByteArray>("membership");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint64>("left");
    const QString v2 = QStringLiteral("sys/fs/cgroup/");
    const QString v1 = QStringLiteral("sys/fs/cgroup/memory/");
    QTest::newRow("no membership file") << QByteArray() << QStringList() << qint64(-1);
    QTest::newRow("limit less use")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "app/memory.max=1000\n", v2 + "app/memory.current=300\n"}
        << qint64(700);
    QTest::newRow("'max' is no limit")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "app/memory.max=max\n", v2 + "app/memory.current=300\n"} << qint64(-1);
    QTest::newRow("a limit without its use counted is passed over")
        << QByteArray("0::/app\n") << QStringList{v2 + "app/memory.max=1000\n"} << qint64(-1);
    QTest::newRow("use beyond the limit leaves nothing")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "app/memory.max=100\n", v2 + "app/memory.current=300\n"} << qint64(0);
    QTest::newRow("a group up the way leaves the least")
        << QByteArray("0::/user.slice/session/app\n")
        << QStringList{v2 + "user.slice/session/app/memory.max=1000\n",
                       v2 + "user.slice/session/app/memory.current=100\n",
                       v2 + "user.slice/session/memory.max=max\n",
                       v2 + "user.slice/session/memory.current=4000\n",
                       v2 + "user.slice/memory.max=5000\n",
                       v2 + "user.slice/memory.current=4800\n"}
        << qint64(200);
    QTest::newRow("the own group leaves the least")
        << QByteArray("0::/user.slice/app\n")
        << QStringList{v2 + "user.slice/app/memory.max=1000\n",
                       v2 + "user.slice/app/memory.current=300\n",
                       v2 + "user.slice/memory.max=5000\n", v2 + "user.slice/memory.current=100\n"}
        << qint64(700);
    QTest::newRow("the root group")
        << QByteArray("0::/\n") << QStringList{v2 + "memory.max=1000\n", v2 + "memory.current=10\n"}
        << qint64(990);
    QTest::newRow("the root's files count for a group below it")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "memory.max=1000\n", v2 + "memory.current=10\n"} << qint64(990);
    QTest::newRow("lines of no group are passed over")
        << QByteArray("nonsense\n1:name=systemd:\n0::/app\n\n")
        << QStringList{v2 + "app/memory.max=1000\n", v2 + "app/memory.current=300\n"}
        << qint64(700);
    QTest::newRow("a group not named by a path")
        << QByteArray("0::app\n")
        << QStringList{v2 + "app/memory.max=1000\n", v2 + "app/memory.current=300\n"} << qint64(-1);
    QTest::newRow("version 1's memory controller before version 2's group")
        << QByteArray("0::/app\n12:cpu,cpuacct:/x\n4:blkio,memory:/grp\n")
        << QStringList{v1 + "grp/memory.limit_in_bytes=2000\n",
                       v1 + "grp/memory.usage_in_bytes=500\n", v2 + "app/memory.max=100\n",
                       v2 + "app/memory.current=0\n"}
        << qint64(1500);
    QTest::newRow("version 1 without a limit: the largest number")
        << QByteArray("4:memory:/grp\n")
        << QStringList{v1 + "grp/memory.limit_in_bytes=9223372036854771712\n",
                       v1 + "grp/memory.usage_in_bytes=4096\n"}
        << qint64(9223372036854771712 - 4096);
#endif
}

// The memory the control groups leave, read from files made for the test
// in place of /proc and /sys.
void TestMemoryLeft::controlGroupMemoryLeft()
{
#ifndef Q_OS_WIN
    QFETCH(QByteArray, membership);
    QFETCH(QStringList, files);
    QFETCH(qint64, left);
    const QString root = path("root");
    QVERIFY(QDir().mkpath(root + "/proc/self"));
    if (!membership.isNull())
        putBytes(root + "/proc/self/cgroup", membership);
    for (const QString &file : std::as_const(files)) {
        const qsizetype equals = file.indexOf(u'=');
        const QString name = root + u'/' + file.left(equals);
        QVERIFY(QDir().mkpath(QFileInfo(name).path()));
        putBytes(name, file.mid(equals + 1).toLatin1());
    }
    QCOMPARE(underGroupLimit(root), left);
#endif
}

QTEST_GUILESS_MAIN(TestMemoryLeft)
#include "tst_memoryleft.moc"
