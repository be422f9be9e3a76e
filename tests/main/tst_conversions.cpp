// The fast loops of the document conversions give exactly what the plain
// loops give, over random documents and editor texts.
#include "main/documenttext.h"
#include "main/documenttext_loops.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vendaro;
using textloops::Loops;

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fastLoopsMatchPlainLoops_data();
    void fastLoopsMatchPlainLoops();
};

void TestConversions::initTestCase()
{
    if (textloops::FastInstructions == nullptr)
        QSKIP("This build has only the plain loops");
    qInfo("Fast loops: %s", textloops::FastInstructions);
}

void TestConversions::fastLoopsMatchPlainLoops_data()
{
    // Each round draws its characters from the first few of an alphabet, so
    // that some texts are long runs of plain characters and others are
    // dense with line ends, letters above 0x7F and what has no byte.
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("longest");
    QTest::newRow("short texts, every length around a run of 16") << 20000 << 70;
    QTest::newRow("long texts") << 300 << 20000;
}

void TestConversions::fastLoopsMatchPlainLoops()
{
    QFETCH(int, rounds);
    QFETCH(int, longest);
    const char byteAlphabet[] = {'a',    'Z',    '\n',   '\r',   ' ',    '\xE8', '\x81', '\x9A',
                                 '\xFF', '\x80', '\x7F', '\x01', '\xBE', '=',    '\xA0'};
    const char16_t charAlphabet[] = {u'a',   u'=',   0x010D, 0x20AC, u'\n',  u'\r',
                                     0x2028, 0x2029, 0x4E2D, 0xD83D, 0xDE00, 0x0000,
                                     0x00FF, 0x02D9, 0x0080, 0x007F, 0xFFFF, 0x2122};
    QRandomGenerator random(20260127);
    for (int round = 0; round < rounds; ++round) {
        const int length = random.bounded(longest + 1);
        const int byteKinds = 1 + random.bounded(int(std::size(byteAlphabet)));
        const int charKinds = 1 + random.bounded(int(std::size(charAlphabet)));
        // The document starts anywhere in its buffer.
        const int offset = random.bounded(16);
        QByteArray buffer(offset, 'x');
        for (int i = 0; i < length; ++i)
            buffer += byteAlphabet[random.bounded(byteKinds)];
        const QByteArrayView bytes = QByteArrayView(buffer).sliced(offset);
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(charAlphabet[random.bounded(charKinds)]);

        // A failure names the input (its first 200 code units, in hex).
        const QString editor = textloops::documentToEditor(bytes, Loops::Fast);
        if (editor != textloops::documentToEditor(bytes, Loops::Plain))
            QFAIL(qPrintable(
                QStringLiteral("documentToEditor differs on %1")
                    .arg(QString::fromLatin1(
                        bytes.first(std::min<qsizetype>(length, 200)).toByteArray().toHex(' ')))));
        const QByteArray document = textloops::editorToDocument(text, Loops::Fast);
        if (document != textloops::editorToDocument(text, Loops::Plain)) {
            QString units;
            for (const QChar c : QStringView(text).first(std::min<qsizetype>(length, 200)))
                units += QString::number(c.unicode(), 16) + u' ';
            QFAIL(qPrintable(QStringLiteral("editorToDocument differs on %1").arg(units)));
        }
        // The public conversions are the fast ones, and what the editor
        // takes is counted on the bytes alike.
        QCOMPARE(documentToEditor(bytes), editor);
        QCOMPARE(editorToDocument(text), document);
        const EditorExtent extent = editorExtent(bytes);
        QCOMPARE(extent.characters, editor.size());
        QCOMPARE(extent.lineEnds, editor.count(u'\n'));
        qsizetype longest = 0;
        for (const QStringView line : QStringView(editor).split(u'\n'))
            longest = std::max(longest, line.size());
        QCOMPARE(extent.longestLine, longest);
    }
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
