// The icon reader: icon files and the icon groups of programs, whole,
// cut short and hostile.
#include "cli/iconfile.h"
#include "support/files.h"
#include "support/pebytes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vendaro;
using namespace testing;

// The verdict travels through the test table as a QVariant, which needs the type declared to Qt.
// The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(vendaro::IconVerdict)

namespace
{

QByteArray pngImage()
{
    // The signature and a header chunk are all the reader looks at.
    static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    // The length is given because the data has zero bytes inside: taken as a C string it would end
    // after the 8 bytes of the signature. The 1 taken off is the literal's closing zero, which
    // leaves 29 bytes.
    return QByteArray(png, sizeof png - 1);
}

// The array comes by value, so the caller's file stays whole and one good file can serve for many
// damaged rows.
QByteArray withU32(QByteArray bytes, qsizetype at, quint32 value)
{
    putU32(bytes, at, value);
    return bytes;
}

QByteArray withU16(QByteArray bytes, qsizetype at, quint16 value)
{
    putU16(bytes, at, value);
    return bytes;
}

// Offsets in programFile's layout.
constexpr qsizetype PeHeader = 0x40;
// The PE signature takes 4 bytes and the file header 20, then come the 240 bytes of a 64-bit
// optional header: 0x40 + 264 = 0x148. A 32-bit program has a shorter optional header, so the
// offset is not meant for one.
constexpr qsizetype SectionHeader = PeHeader + 24 + 240;
// The root of the resource tree starts here in the file; the rows below add the offsets of single
// fields to it.
constexpr qsizetype Resources = 0x200;

} // namespace

class TestIconFile : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void everyCutOfAProgramIsRefusedSafely();
    void madeFilesAreWhatIcoutilsReads();
};

void TestIconFile::verdicts_data()
{
    QTest::addColumn<QByteArray>("file");
    // Zero and above count the groups in their order; a negative index asks for the group of that
    // number, so -9 means group 9.
    QTest::addColumn<int>("index");
    QTest::addColumn<IconVerdict>("verdict");
    // The number of icon groups found in a program. It stays 0 for icon files, and it is checked
    // for refused files too.
    QTest::addColumn<int>("groups");

    // Two images give a directory of 6 + 2 * 16 = 38 bytes. A cut at 20 therefore falls inside the
    // first entry, which ends at 22, and a cut at 5 inside the header.
    const QByteArray ico = iconFile({iconBitmap(16), iconBitmap(32)});
    QTest::newRow("icon file") << ico << 0 << IconVerdict::Icon << 0;
    QTest::newRow("icon file of a PNG image")
        << iconFile({pngImage()}) << 0 << IconVerdict::Icon << 0;
    QTest::newRow("icon file, index 1") << ico << 1 << IconVerdict::NoSuchIcon << 0;
    QTest::newRow("icon file without images")
        << withU16(ico, 4, 0) << 0 << IconVerdict::DamagedIcon << 0;
    QTest::newRow("icon file cut in its directory")
        << ico.left(20) << 0 << IconVerdict::DamagedIcon << 0;
    QTest::newRow("icon file cut in its header")
        << ico.left(5) << 0 << IconVerdict::DamagedIcon << 0;
    QTest::newRow("icon file cut in its last image")
        << ico.chopped(1) << 0 << IconVerdict::DamagedIcon << 0;
    QTest::newRow("image beyond the end")
        << withU32(ico, 6 + 12, 0xFFFFFFF0u) << 0 << IconVerdict::DamagedIcon << 0;
    // The size field of the first entry is set to its greatest value. Added to an offset of 38 in
    // 32 bits it would wrap round to 37, which looks like an end inside the file, so the bounds
    // test must not overflow.
    QTest::newRow("image size wrapping around")
        << withU32(ico, 6 + 8, 0xFFFFFFFFu) << 0 << IconVerdict::DamagedIcon << 0;
    QTest::newRow("image of no known kind")
        << iconFile({QByteArray(64, 'x')}) << 0 << IconVerdict::DamagedIcon << 0;
    // The field at offset 2 tells icons (1) from cursors (2). A cursor file is well formed but of
    // another kind, so it is no damaged icon.
    QTest::newRow("cursor file") << withU16(ico, 2, 2) << 0 << IconVerdict::NotAnIcon << 0;
    QTest::newRow("text") << QByteArray("[autorun]\r\nicon=a.ico\r\n") << 0
                          << IconVerdict::NotAnIcon << 0;
    QTest::newRow("empty file") << QByteArray() << 0 << IconVerdict::NotAnIcon << 0;

    const QByteArray two = programWithIcons({5, 9});
    QTest::newRow("program, first group") << two << 0 << IconVerdict::Icon << 2;
    QTest::newRow("program, second group by index") << two << 1 << IconVerdict::Icon << 2;
    QTest::newRow("program, index past the groups") << two << 2 << IconVerdict::NoSuchIcon << 2;
    QTest::newRow("program, group by its number") << two << -9 << IconVerdict::Icon << 2;
    QTest::newRow("program, no group of that number") << two << -7 << IconVerdict::NoSuchIcon << 2;
    // The least int has no positive counterpart in an int, so turning it into a group number by a
    // plain change of sign would overflow.
    QTest::newRow("program, the least index")
        << two << std::numeric_limits<int>::min() << IconVerdict::NoSuchIcon << 2;
    QTest::newRow("32-bit program")
        << programFile({{IconResource, 1, iconBitmap(32), {}},
                        {IconGroupResource, 1, iconGroup({iconBitmap(32)}, {1}), {}}},
                       true)
        << 0 << IconVerdict::Icon << 1;
    // Named groups come before numbered ones: index 0 is the named one,
    // whose image is missing here.
    const QByteArray named = programFile(
        {{IconResource, 1, iconBitmap(16), {}},
         {IconGroupResource, 1, iconGroup({iconBitmap(16)}, {1}), {}},
         {IconGroupResource, 0, iconGroup({iconBitmap(16)}, {7}), QStringLiteral("MAINICON")}});
    QTest::newRow("named group first") << named << 0 << IconVerdict::DamagedIcon << 2;
    QTest::newRow("numbered group after it") << named << 1 << IconVerdict::Icon << 2;
    QTest::newRow("program without resources")
        << programFile({}) << 0 << IconVerdict::NoIconGroup << 0;
    // Icon images alone are not enough: an icon is reached through its group, and this file has
    // none.
    QTest::newRow("program with other resources")
        << programFile({{16, 1, QByteArray(64, '\1'), {}}, {IconResource, 1, iconBitmap(16), {}}})
        << 0 << IconVerdict::NoIconGroup << 0;
    QTest::newRow("group of no images")
        << programFile({{IconResource, 1, iconBitmap(16), {}},
                        {IconGroupResource, 1, iconGroup({}, {}), {}}})
        << 0 << IconVerdict::DamagedIcon << 1;
    // With no icon images at all the program counts as damaged, but where just one named image is
    // missing, as in the next row, the icon does. The group itself is counted in both.
    QTest::newRow("group without icon images")
        << programFile({{IconGroupResource, 1, iconGroup({iconBitmap(16)}, {1}), {}}}) << 0
        << IconVerdict::DamagedProgram << 1;
    QTest::newRow("group naming a missing image")
        << programFile({{IconResource, 1, iconBitmap(16), {}},
                        {IconGroupResource, 1, iconGroup({iconBitmap(16)}, {1, 2}), {}}})
        << 0 << IconVerdict::DamagedIcon << 1;

    // The rows below break this file one field at a time. Its tree has a root of 16 + 2 * 8 bytes,
    // two type directories and two name directories of 24 bytes each, and then the data entries,
    // at 128 bytes from the root. The cut at 40 thus falls inside the first type directory.
    const QByteArray one = programWithIcons({1});
    QTest::newRow("program cut in its resources")
        << one.left(Resources + 40) << 0 << IconVerdict::DamagedProgram << 0;
    QTest::newRow("program cut in its headers")
        << one.left(PeHeader + 30) << 0 << IconVerdict::DamagedProgram << 0;
    QTest::newRow("MZ alone") << QByteArray("MZ") << 0 << IconVerdict::DamagedProgram << 0;
    // The file still begins as a program, but the four bytes of the PE signature are overwritten,
    // so nothing after them can be read as PE headers.
    QTest::newRow("DOS program") << withU32(one, PeHeader, 0x4E45) << 0
                                 << IconVerdict::DamagedProgram << 0;
    // Offset 0x3C of the DOS header holds the place of the PE header, here sent far past the end.
    QTest::newRow("PE header beyond the end")
        << withU32(one, 0x3C, 0xFFFFFFF0u) << 0 << IconVerdict::DamagedProgram << 0;
    QTest::newRow("section beyond the end")
        << withU32(one, SectionHeader + 20, 0xFFFFFF00u) << 0 << IconVerdict::DamagedProgram << 0;
    // The count of sections lies 6 bytes into the PE header. At 40 bytes each, 65535 headers would
    // need about 2.6 million bytes, far more than the file has.
    QTest::newRow("section of 65535 headers")
        << withU16(one, PeHeader + 6, 0xFFFF) << 0 << IconVerdict::DamagedProgram << 0;
    // A resource directory keeps two 16-bit counts side by side, for named and for numbered
    // entries. Filling both gives 65535 + 65535 = 131070.
    QTest::newRow("directory of 131070 entries")
        << withU32(one, Resources + 12, 0xFFFFFFFFu) << 0 << IconVerdict::DamagedProgram << 0;
    // The type directory's entry points back at the root: the walk goes
    // three levels down and no further, so it cannot go round.
    QTest::newRow("directory pointing at itself")
        << withU32(one, Resources + 16 + 8 + 4, 0x80000000u) << 0 << IconVerdict::DamagedProgram
        << 2;
    // The image's data entry (the first of them) sends its data far away.
    QTest::newRow("image data beyond the section")
        << withU32(one, Resources + 16 + 2 * 8 + 2 * 24 + 2 * 24, 0x7FFFFFFFu) << 0
        << IconVerdict::DamagedIcon << 1;
}

void TestIconFile::verdicts()
{
    QFETCH(QByteArray, file);
    QFETCH(int, index);
    QFETCH(IconVerdict, verdict);
    QFETCH(int, groups);
    const IconFinding found = findIcon(file, index);
    QCOMPARE(found.verdict, verdict);
    QCOMPARE(found.groups, groups);
}

void TestIconFile::everyCutOfAProgramIsRefusedSafely()
{
    // Every length short of the whole is read within its bytes (the
    // sanitizer build would see a read beyond them) and is never an icon
    // unless all the resources it needs are inside.
    const QByteArray whole = programWithIcons({3, 4});
    // The whole file must give an icon first; otherwise the loop below could pass with a reader
    // that refuses everything. Index 1 is the second group, number 4.
    QCOMPARE(findIcon(whole, 1).verdict, IconVerdict::Icon);
    for (qsizetype length = 0; length < whole.size(); ++length) {
        // Each cut is copied into memory of its own. A view of the whole file would not do, as the
        // bytes past the cut would still be there to read.
        const QByteArray cut = whole.left(length);
        const IconFinding found = findIcon(QByteArrayView(cut.constData(), length), 1);
        // A cut that loses at most 0x200 bytes may still be an icon, but need not be; a shorter
        // one that gives an icon is a failure.
        if (found.verdict == IconVerdict::Icon)
            QVERIFY2(length >= whole.size() - 0x200, qPrintable(QString::number(length)));
    }
}

void TestIconFile::madeFilesAreWhatIcoutilsReads()
{
    // The files the tests make are checked against a reader of their own:
    // icoutils lists the images of an icon file and the resources of a program.
    const QString icotool = QStandardPaths::findExecutable(QStringLiteral("icotool"));
    const QString wrestool = QStandardPaths::findExecutable(QStringLiteral("wrestool"));
    // Both tools are needed. Without them the test is reported as skipped, not as passed.
    if (icotool.isEmpty() || wrestool.isEmpty())
        QSKIP(
            "icoutils (icotool, wrestool) is not installed: the made files are not cross-checked");
    QTemporaryDir dir;
    putBytes(dir.filePath("a.ico"), iconFile({iconBitmap(16), iconBitmap(32)}));
    putBytes(dir.filePath("a.exe"), programWithIcons({5, 9}));
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        // On failure QVERIFY and QCOMPARE leave with a plain return, which a lambda that returns a
        // string can't have. They stand in an inner lambda without a result, called at once; after
        // a failure the outer one still returns what was read.
        [&] {
            QVERIFY(process.waitForFinished());
            QCOMPARE(process.exitCode(), 0);
        }();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString images = run(icotool, {QStringLiteral("-l"), dir.filePath("a.ico")});
    QVERIFY2(images.contains(QLatin1String("--width=16 --height=16 --bit-depth=32")),
             qPrintable(images));
    QVERIFY2(images.contains(QLatin1String("--width=32 --height=32 --bit-depth=32")),
             qPrintable(images));
    const QString resources = run(wrestool, {QStringLiteral("-l"), dir.filePath("a.exe")});
    // In a program type 14 is an icon group and type 3 a single image. The groups keep the numbers
    // 5 and 9 that were asked for, while the images have numbers of their own.
    QVERIFY2(resources.contains(QLatin1String("--type=14 --name=5")), qPrintable(resources));
    QVERIFY2(resources.contains(QLatin1String("--type=14 --name=9")), qPrintable(resources));
    QVERIFY2(resources.contains(QLatin1String("--type=3 --name=1")), qPrintable(resources));
    // wrestool takes the group out again as an icon file that icotool reads.
    QProcess extract;
    extract.start(wrestool, {QStringLiteral("-x"), QStringLiteral("--type=14"),
                             QStringLiteral("--name=9"), dir.filePath("a.exe")});
    QVERIFY(extract.waitForFinished());
    // The output stays as bytes here, since an icon file is no text. The reader under test then
    // judges it, with the index left to its default.
    const QByteArray extracted = extract.readAllStandardOutput();
    QCOMPARE(findIcon(extracted).verdict, IconVerdict::Icon);
}

QTEST_GUILESS_MAIN(TestIconFile)
#include "tst_iconfile.moc"
