// A label that acts on a click: a double-click is one click, but a press
// that Qt pairs with an earlier one after the pointer left the label (the
// first click opened a window over it, closed again at once) is a click of
// its own.
#include "kit/clicklabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace vendaro;

class TestClickLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressesMakeClicks_data();
    void pressesMakeClicks();
};

void TestClickLabel::pressesMakeClicks_data()
{
    // p: press, d: the press Qt makes a double-click, r: release, l: the
    // pointer leaves the label, e: it enters again.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("clicks");
    QTest::newRow("one click") << "pr" << 1;
    QTest::newRow("double-click") << "prdr" << 1;
    QTest::newRow("double-click, then a click") << "prdrpr" << 2;
    QTest::newRow("pointer left between the presses") << "prledr" << 2;
    QTest::newRow("left and back, then a double-click") << "prleprdr" << 2;
}

void TestClickLabel::pressesMakeClicks()
{
    QFETCH(QString, events);
    QFETCH(int, clicks);
    ClickLabel label(QStringLiteral("?"));
    label.resize(40, 20);
    label.show();
    QSignalSpy clicked(&label, &ClickLabel::clicked);
    const QPointF inside(5, 5);
    const QPointF global = label.mapToGlobal(inside);
    for (const QChar event : events) {
        const char kind = event.toLatin1();
        if (kind == 'l' || kind == 'e') {
            QEvent crossing(kind == 'l' ? QEvent::Leave : QEvent::Enter);
            QApplication::sendEvent(&label, &crossing);
            continue;
        }
        const QEvent::Type type = kind == 'p'   ? QEvent::MouseButtonPress
                                  : kind == 'd' ? QEvent::MouseButtonDblClick
                                                : QEvent::MouseButtonRelease;
        const Qt::MouseButtons held = kind == 'r' ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent mouse(type, inside, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&label, &mouse);
    }
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(TestClickLabel)
#include "tst_clicklabel.moc"
