/*
 * Checks the wizard's generator twice for each data row: buildInfLines must give the expected
 * lines, and buildInfText must give those lines joined, with CR LF after each one, the last
 * included.
 */
#include "support/generatorcases.h"
#include "wizard/generator.h"

#include <QTest>

using namespace vendaro;

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void TestGenerator::lines_data()
{
    testing::addGeneratorRows();
}

void TestGenerator::lines()
{
    QFETCH(QList<QByteArray>, expected);
    const WizardAnswers answers = testing::fetchAnswers();
    QCOMPARE(buildInfLines(answers), expected);
    QByteArray text;
    for (const QByteArray &line : expected)
        text += line + "\r\n";
    QCOMPARE(buildInfText(answers), text);
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
