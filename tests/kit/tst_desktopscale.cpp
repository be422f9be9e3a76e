// The program at the scale the desktop asks for, on the screen it runs on:
// run by tests/x11/xftdpi.sh under an X server whose Xft.dpi names the
// scale, which it gives in VENDARO_EXPECTED_SCALE ("1.5" for 144 dpi).
#include "support/program.h"

#include <QScreen>

using namespace testing;

class TestDesktopScale : public QObject
{
    Q_OBJECT

private slots:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    // Qt takes the scale from the desktop: the device pixel ratio is the
    // desktop's dots per inch over 96, not rounded to a whole number.
    void ratioFollowsTheDesktop()
    {
        bool given = false;
        const qreal expected = qEnvironmentVariable("VENDARO_EXPECTED_SCALE").toDouble(&given);
        QVERIFY2(given, "VENDARO_EXPECTED_SCALE names the scale the desktop asks for");
        QScreen *screen = Form1->screen();
        qInfo("%s: %.0f dpi, device pixel ratio %.2f, %d x %d logical pixels",
              qPrintable(QGuiApplication::platformName()), screen->logicalDotsPerInch(),
              screen->devicePixelRatio(), screen->geometry().width(), screen->geometry().height());
        QCOMPARE(screen->devicePixelRatio(), expected);
        QCOMPARE(Form1->devicePixelRatio(), expected);
    }

    // Each window, title bar and frame included, is whole on a screen of
    // 1280 x 720 logical pixels.
    void everyWindowIsOnTheScreen()
    {
        const QRect screen = Form1->screen()->availableGeometry();
        for (QWidget *window : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2),
                                static_cast<QWidget *>(Form3), static_cast<QWidget *>(Form4)}) {
            window->show();
            QVERIFY(waitActive(window));
            const QRect frame = window->frameGeometry();
            qInfo("%s: %d x %d at %d, %d on %d x %d", qPrintable(window->objectName()),
                  frame.width(), frame.height(), frame.x(), frame.y(), screen.width(),
                  screen.height());
            QVERIFY2(screen.contains(frame), qPrintable(window->objectName()));
            window->hide();
        }
    }
};

QTEST_MAIN(TestDesktopScale)
#include "tst_desktopscale.moc"
