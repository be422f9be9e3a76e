/*
 * Compares the text helpers for web addresses with fixed results, without opening a window or
 * starting anything. The same two addresses go through the shortening functions and through the
 * command line builder.
 */
#include "help/weblinks.h"

#include <QTest>

using namespace vendaro;

class TestWebLinks : public QObject
{
    Q_OBJECT

private slots:
    void addresses();
    void commandLine();
};

void TestWebLinks::addresses()
{
    QCOMPARE(withoutScheme(ProgramPageAddress), QStringLiteral("www.tatra.example/programs"));
    QCOMPARE(withoutSchemeAndFirstHostPart(ProgramPageAddress),
             QStringLiteral("tatra.example/programs"));
    // The maker's site is the program page's host alone.
    QCOMPARE(withoutScheme(ProgramPageAddress), MakerSiteAddress + QStringLiteral("/programs"));
    QCOMPARE(withoutScheme(MakerSiteAddress), MakerSiteAddress);
    // A host without a dot stays whole. The dot in a.b belongs to the path and must not be taken
    // for the end of a first host part.
    QCOMPARE(withoutSchemeAndFirstHostPart(QStringLiteral("https://localhost/a.b")),
             QStringLiteral("localhost/a.b"));
}

void TestWebLinks::commandLine()
{
    QCOMPARE(webCommandLine(ProgramPageAddress),
             QStringLiteral("cmd.exe /c \"start http://www.tatra.example/programs\""));
    QCOMPARE(webCommandLine(MakerSiteAddress),
             QStringLiteral("cmd.exe /c \"start www.tatra.example\""));
}

QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
