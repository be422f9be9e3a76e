/*
 * Checks the Windows-1250 conversions in both directions against each other and against
 * written-out tables. Bytes go through decodeCp1250 and back through encodeCp1250, while
 * fitsCp1250 and keepCp1250 must agree with what encoding would store. Two of the tests take their
 * rows from the _data method of the same name, which Qt Test runs first; the third computes its
 * own input. The tests share no state, so their order does not matter.
 */
#include "main/codepage.h"

#include <QSet>
#include <QTest>

using namespace vendaro;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void unstorableCharacters_data();
    void unstorableCharacters();
};

// All 255 non-zero bytes, several times over and at shifting offsets, so that
// the runs of 16 and the tails both meet every byte value.
void TestCodePage::everyByteRoundTrips()
{
    // Zero is left out because it does not survive the round trip: U+0000 has no place in the code
    // page and encodes as "?".
    QByteArray allBytes;
    for (int b = 1; b < 256; ++b)
        allBytes.append(char(b));

    QSet<char16_t> seen;
    for (int b = 1; b < 256; ++b) {
        const QString one = decodeCp1250(QByteArray(1, char(b)));
        QCOMPARE(one.size(), 1);
        const char16_t ch = one.at(0).unicode();
        QVERIFY2(fitsCp1250(ch), qPrintable(QString::number(b, 16)));
        QCOMPARE(encodeCp1250(one), QByteArray(1, char(b)));
        seen.insert(ch);
    }
    QCOMPARE(seen.size(), 255); // no two bytes share a character

    // The text is shift + 765 bytes long, and 765 is 47 runs of 16 with 13 left over. Shift 0 thus
    // ends in a tail of 13, shift 3 makes exactly 48 runs with no tail, and the 17 shifts put
    // every byte at each position within a run.
    for (int shift = 0; shift < 17; ++shift) {
        const QByteArray bytes = QByteArray(shift, 'x') + allBytes + allBytes + allBytes;
        const QString text = decodeCp1250(bytes);
        QCOMPARE(text.size(), bytes.size());
        // Decoding one byte at a time serves as the reference, so a mistake that shows only in
        // longer input is caught here.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            QCOMPARE(text.at(i), decodeCp1250(bytes.mid(i, 1)).at(0));
        QCOMPARE(encodeCp1250(text), bytes);
        QCOMPARE(keepCp1250(text), text);
    }

    // Zero is one-sided: it decodes to U+0000, yet that character does not count as fitting.
    QCOMPARE(decodeCp1250(QByteArray(1, '\0')), QString(QChar(0)));
    QVERIFY(!fitsCp1250(0));
}

void TestCodePage::knownCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // The five bytes the code page leaves undefined stand for the C1
    // controls of the same value.
    QTest::newRow("0x81") << QByteArray("\x81") << QString(QChar(0x81));
    QTest::newRow("0x83") << QByteArray("\x83") << QString(QChar(0x83));
    QTest::newRow("0x88") << QByteArray("\x88") << QString(QChar(0x88));
    QTest::newRow("0x90") << QByteArray("\x90") << QString(QChar(0x90));
    QTest::newRow("0x98") << QByteArray("\x98") << QString(QChar(0x98));

    QTest::newRow("euro, quotes, dashes")
        << QByteArray("\x80\x82\x84\x85\x91\x92\x93\x94\x96\x97\x99")
        << QStringLiteral(u"€‚„…‘’“”–—™");
    QTest::newRow("0x8A..0x9F letters")
        << QByteArray("\x8A\x8C\x8D\x8E\x8F\x9A\x9C\x9D\x9E\x9F") << QStringLiteral(u"ŠŚŤŽŹšśťžź");
    QTest::newRow("0xA0..0xBF")
        << QByteArray("\xA0\xA1\xA2\xA3\xA5\xAA\xAF\xB2\xB3\xB9\xBA\xBC\xBD\xBE\xBF")
        << QStringLiteral(u"\u00A0ˇ˘ŁĄŞŻ˛łąşĽ˝ľż");
    QTest::newRow("Slovak alphabet")
        << QByteArray("\xC1\xE1\xC4\xE4\xC8\xE8\xCF\xEF\xC9\xE9\xCD\xED\xC5\xE5\xBC\xBE\xD2\xF2"
                      "\xD3\xF3\xD4\xF4\xC0\xE0\x8A\x9A\x8D\x9D\xDA\xFA\xDD\xFD\x8E\x9E")
        << QStringLiteral(u"ÁáÄäČčĎďÉéÍíĹĺĽľŇňÓóÔôŔŕŠšŤťÚúÝýŽž");
    QTest::newRow("other Central European letters")
        << QByteArray("\xC3\xE3\xC6\xE6\xCA\xEA\xCC\xEC\xD0\xF0\xD1\xF1\xD5\xF5\xD8\xF8\xD9\xF9"
                      "\xDB\xFB\xDE\xFE\xDF\xD7\xF7\xFF")
        << QStringLiteral(u"ĂăĆćĘęĚěĐđŃńŐőŘřŮůŰűŢţß×÷˙");
    QTest::newRow("ASCII with controls")
        << QByteArray("\x01\t\r\n A~\x7F") << QStringLiteral(u"\u0001\t\r\n A~\u007F");
}

void TestCodePage::knownCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCp1250(bytes), text);
    QCOMPARE(encodeCp1250(text), bytes);
}

void TestCodePage::unstorableCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("CJK") << QStringLiteral(u"中") << QByteArray("?");
    QTest::newRow("emoji is one character") << QString(u'a' + emoji + u'b') << QByteArray("a?b");
    // Fifteen letters put the high surrogate at index 15 and the low one at index 16, on either
    // side of the boundary. The pair must still become a single "?", not two.
    QTest::newRow("emoji across a run of 16")
        << QString(QString(15, u'a') + emoji + QStringLiteral(u"bč"))
        << QByteArray(QByteArray(15, 'a') + "?b\xE8");
    // Only the surrogate is replaced; the "y" after it must not be swallowed as if it were the
    // second half of a pair.
    QTest::newRow("unpaired high surrogate") << QString(QString(20, u'x') + QChar(0xD83D) + u'y')
                                             << QByteArray(QByteArray(20, 'x') + "?y");
    QTest::newRow("unpaired low surrogate") << QString(QChar(0xDE00)) << QByteArray("?");
    QTest::newRow("U+0000") << QString(QChar(0)) << QByteArray("?");
    QTest::newRow("U+0000 in a long run")
        << QString(QString(10, u'a') + QChar(0) + QString(10, u'b'))
        << QByteArray(QByteArray(10, 'a') + '?' + QByteArray(10, 'b'));
    // A character's own value is no guide to its byte: U+00FF has none here although byte 0xFF
    // exists and means "˙", while "ń" is stored as 0xF1.
    QTest::newRow("Latin-1 letters the code page lacks")
        << QStringLiteral(u"ÿñń") << QByteArray("??\xF1");
    QTest::newRow("Cyrillic") << QStringLiteral(u"Жж") << QByteArray("??");
    QTest::newRow("line separator") << QString(QChar(0x2028)) << QByteArray("?");
    // These lie just outside characters that are stored: U+02DE follows "˝" (U+02DD), U+2012
    // precedes the en dash (U+2013) and U+2123 follows "™" (U+2122). A range check that is off by
    // one would let them through.
    QTest::newRow("next to stored ranges")
        << QString(QString(QChar(0x0180)) + QChar(0x02DE) + QChar(0x2012) + QChar(0x2123))
        << QByteArray("????");
}

void TestCodePage::unstorableCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeCp1250(text), bytes);
    // A text field keeps exactly what a save would store.
    QCOMPARE(keepCp1250(text), decodeCp1250(bytes));
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
