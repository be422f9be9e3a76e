/*
 * Checks the conversion between a document's bytes, in code page 1250 with CR, LF and CR LF in any
 * mix, and the editor's text, where LF alone ends a line. One table of fixed rows drives both
 * directions and the counted extents; a second drives only editor to document, with text that
 * would not come back unchanged. The last test compares random texts with slow, simple rules. Qt
 * Test runs a _data function before the test of the same name, which fetches columns by name, so
 * names and types must agree in both.
 */
#include "main/codepage.h"
#include "main/documenttext.h"
#include "support/lineends.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vendaro;

class TestDocumentText : public QObject
{
    Q_OBJECT

private slots:
    void bothDirections_data();
    void bothDirections();
    void editorLineBreaks_data();
    void editorLineBreaks();
    void agreesWithPlainModel();
};

void TestDocumentText::bothDirections_data()
{
    QTest::addColumn<QByteArray>("document"); // as a file may hold it
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QByteArray>("normalized"); // CR LF everywhere

    QTest::newRow("empty") << QByteArray() << QString() << QByteArray();
    QTest::newRow("no final line end") << QByteArray("a") << QStringLiteral("a") << QByteArray("a");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n")
                           << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n")
                             << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n")
                             << QByteArray("a\r\nb\r\n");
    // Read from the left: LF, CR, CR LF, CR, so five bytes make four line ends.
    QTest::newRow("only line ends")
        << QByteArray("\n\r\r\n\r") << QStringLiteral("\n\n\n\n") << QByteArray("\r\n\r\n\r\n\r\n");
    // The first CR has no LF right after it and ends a line alone; the second pairs with the LF.
    QTest::newRow("CR CR LF is two line ends")
        << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb") << QStringLiteral("a\n\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("mixed") << QByteArray("[autorun]\rOpen=x\nIcon=y\r\nLabel=z")
                           << QStringLiteral("[autorun]\nOpen=x\nIcon=y\nLabel=z")
                           << QByteArray("[autorun]\r\nOpen=x\r\nIcon=y\r\nLabel=z");
    QTest::newRow("final lone CR")
        << QByteArray("abc\r") << QStringLiteral("abc\n") << QByteArray("abc\r\n");
    // Line ends and letters at the edges of the runs of 16.
    QTest::newRow("CR LF split across a run")
        << QByteArray(QByteArray(15, 'x') + "\r\n" + QByteArray(20, 'y'))
        << QString(QString(15, u'x') + u'\n' + QString(20, u'y'))
        << QByteArray(QByteArray(15, 'x') + "\r\n" + QByteArray(20, 'y'));
    QTest::newRow("lone CR at the end of a run")
        << QByteArray(QByteArray(15, 'x') + "\r" + QByteArray(16, 'y'))
        << QString(QString(15, u'x') + u'\n' + QString(16, u'y'))
        << QByteArray(QByteArray(15, 'x') + "\r\n" + QByteArray(16, 'y'));
    // The first CR LF takes bytes 6 and 7, with letters above 0x7F right behind it. The second has
    // its CR at byte 15 and its LF at byte 16, so it straddles two runs. Byte 0x81 must become
    // U+0081, not a replacement character.
    QTest::newRow("letters after a line end in the same run")
        << QByteArray("Open=a\r\n\xC8\x9A\x8E\x81 \xE8\xF4\r\nIcon=\xBE\xBE\xBE\xBE\xBE\xBE")
        << QStringLiteral(u"Open=a\nČšŽ\u0081 čô\nIcon=ľľľľľľ")
        << QByteArray("Open=a\r\n\xC8\x9A\x8E\x81 \xE8\xF4\r\nIcon=\xBE\xBE\xBE\xBE\xBE\xBE");
    QTest::newRow("lone LFs in a long text")
        << QByteArray("Label=Software disk\nAction=Spusti\x9D menu\nShell\\Option1=webstr\xE1nka\n")
        << QStringLiteral(u"Label=Software disk\nAction=Spustiť menu\nShell\\Option1=webstránka\n")
        << QByteArray(
               "Label=Software disk\r\nAction=Spusti\x9D menu\r\nShell\\Option1=webstr\xE1nka\r\n");
}

void TestDocumentText::bothDirections()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, editor);
    QFETCH(QByteArray, normalized);

    QCOMPARE(editorExtent(document).characters, editor.size());
    QCOMPARE(editorExtent(document).lineEnds, editor.count(u'\n'));
    qsizetype longest = 0;
    // The split also yields the piece after the last line end, so an unfinished last line counts,
    // and an empty text gives one empty piece and a longest line of 0.
    for (const QStringView line : QStringView(editor).split(u'\n'))
        longest = std::max(longest, line.size());
    QCOMPARE(editorExtent(document).longestLine, longest);
    QCOMPARE(documentToEditor(document), editor);
    // The way back gives the normalized bytes, not the document's own: the editor's LF no longer
    // tells which line end the file had.
    QCOMPARE(editorToDocument(editor), normalized);
    QCOMPARE(documentToEditor(normalized), editor);
}

void TestDocumentText::editorLineBreaks_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("CR LF in the editor is one line end")
        << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("line and paragraph separators")
        << QString(u'a' + QChar(0x2028) + u'b' + QChar(0x2029)) << QByteArray("a\r\nb\r\n");
    // The letters fill units 0 to 15, so the separator is the first unit of the second run.
    QTest::newRow("separator after a run of 16")
        << QString(QString(16, u'a') + QChar(0x2029) + QString(16, u'b'))
        << QByteArray(QByteArray(16, 'a') + "\r\n" + QByteArray(16, 'b'));
    // The last character before the line end is a surrogate pair, two QChars, yet it must give a
    // single question mark.
    QTest::newRow("unstorable characters")
        << QString(QStringLiteral(u"中 ž ") + QString::fromUtf8("\xF0\x9F\x98\x80") + u'\n')
        << QByteArray("? \x9E ?\r\n");
    QTest::newRow("U+0000") << QString(QString(20, u'a') + QChar(0) + u'\n')
                            << QByteArray(QByteArray(20, 'a') + "?\r\n");
}

void TestDocumentText::editorLineBreaks()
{
    QFETCH(QString, editor);
    QFETCH(QByteArray, document);
    QCOMPARE(editorToDocument(editor), document);
}

// Random texts of line ends, ASCII, code-page letters and unstorable
// characters, compared with a character-by-character model of the rules.
void TestDocumentText::agreesWithPlainModel()
{
    // Takes normalized bytes only: it skips the byte after a CR unseen, which would swallow a
    // letter after a lone CR.
    const auto modelToEditor = [](const QByteArray &normalized) {
        QString out;
        for (qsizetype i = 0; i < normalized.size(); ++i) {
            if (normalized[i] == '\r') {
                out += u'\n';
                ++i; // its LF
            } else {
                out += decodeCp1250(normalized.mid(i, 1));
            }
        }
        return out;
    };

    // Each round draws from the first few letters of an alphabet, so that
    // some texts hold only plain characters and line ends.
    QRandomGenerator random(20240613);
    // The order matters, since a round uses only the first letters: a width of 2 leaves just 'a'
    // and LF, and bytes above 0x7F come in from a width of 5.
    const char byteAlphabet[] = {'a', '\n', '\r', ' ', '\xE8', '\x81', '\x9A', '\xFF', '=', '\x7F'};
    const char16_t charAlphabet[] = {u'a',   u'\n',  u'\r',  0x2028, 0x010D, 0x2029,
                                     0x4E2D, 0xD83D, 0xDE00, 0x0000, 0x20AC, u'z'};
    for (int round = 0; round < 4000; ++round) {
        const int length = random.bounded(80);
        // bounded() excludes its limit, so with ten bytes the width runs from 2 to 10.
        const int byteWidth = 2 + random.bounded(int(sizeof byteAlphabet) - 1);
        const int charWidth = 2 + random.bounded(int(std::size(charAlphabet)) - 1);
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes += byteAlphabet[random.bounded(byteWidth)];
        const QByteArray normalized = testing::withCrLf(bytes);
        QCOMPARE(documentToEditor(bytes), modelToEditor(normalized));
        QCOMPARE(editorToDocument(modelToEditor(normalized)), normalized);

        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(charAlphabet[random.bounded(charWidth)]);
        QString lineEndsAsLf = text;
        // CR LF must go first: were lone CRs replaced before it, "\r\n" would turn into two line
        // ends.
        lineEndsAsLf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(u'\r', u'\n')
            .replace(QChar(0x2028), u'\n')
            .replace(QChar(0x2029), u'\n');
        const QByteArray expected = encodeCp1250(lineEndsAsLf).replace('\n', QByteArray("\r\n"));
        QCOMPARE(editorToDocument(text), expected);
    }
}

QTEST_GUILESS_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
