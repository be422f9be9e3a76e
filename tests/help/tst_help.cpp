// The help window: its pages, the commands that open it, its place, the
// keys, and how it lives beside the wizard and the about box.
#include "help/weblinks.h"
#include "helptesting.h"

#include <QUrl>

using namespace vendaro;
using namespace testing;

namespace
{

// The tests compare this index with the tab order: 0 to 3 from left to right.
int page()
{
    return Form4->PageControl1->currentIndex();
}

// Runs one of the three commands that open the help window. The wizard's
// question mark is clicked inside a wizard run, which is then cancelled.
void runOpeningCommand(const QString &command)
{
    if (command == QLatin1String("F1")) {
        QTest::keyClick(Form1, Qt::Key_F1);
    } else if (command == QLatin1String("tool bar")) {
        Form1->Memo1MouseMove(); // the tool bar shows
        QTest::mouseClick(Form1->ToolButton6, Qt::LeftButton);
    } else {
        // Queued before the click that opens the wizard. The click comes back after the wizard has
        // closed, so the caller finds the help window without the wizard in front of it.
        later([] {
            CloseAtEnd end{Form2};
            QVERIFY(waitActive(Form2));
            QTest::mouseClick(Form2->Image2, Qt::LeftButton);
        });
        Form1->BitBtn1->click();
    }
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    void windowHasItsShape()
    {
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Vendaro2  HELP"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(Form4->minimumSize(), QSize(493, 426));
        QCOMPARE(Form4->maximumSize(), QSize(493, 426));
        const Qt::WindowFlags flags = Form4->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // A window with a parent would stay in front of it; this one stands by itself.
        QVERIFY(!Form4->parentWidget());
        QStringList tabs;
        for (int i = 0; i < Form4->PageControl1->count(); ++i)
            tabs << Form4->PageControl1->tabText(i);
        // The order matters beyond the texts: the commands and the other tests address pages by
        // index, so moving a tab changes what F1 (0), the tool bar (1) and the question mark (2)
        // show.
        QCOMPARE(tabs, QStringList({QStringLiteral("O Programe"), QStringLiteral("Príkazy"),
                                    QStringLiteral("Grafické zobrazenie - 1"),
                                    QStringLiteral("Grafické zobrazenie - 2")}));
        QVERIFY(!Form4->isVisible());
    }

    // Three commands times three earlier states make nine rows, and the corner row is the tenth.
    void openingCommandShowsItsPage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("page");
        for (const auto &[command, page] :
             {std::pair{"F1", 0}, std::pair{"tool bar", 1}, std::pair{"question mark", 2}})
            for (const char *before : {"never shown", "closed", "open"})
                QTest::addRow("%s, %s", command, before) << command << before << page;
        // Tries the lower limit of the place. If the main window at 0,0 were 400 wide and the help
        // frame 500, centring would give x -50, which centredOverMainWindow raises to 0.
        QTest::addRow("F1, never shown, main window in the corner") << "F1"
                                                                    << "corner" << 0;
    }
    // Brings the help window into its earlier state, runs the command, then checks page, place and
    // activation. A first display is centred; a window shown before must keep the place it was
    // moved to, whether it was closed or left open.
    void openingCommandShowsItsPage()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(int, page);

        // A place of its own, away from the centre, for a window shown before.
        const QPoint moved(37, 21);
        if (before == QLatin1String("corner")) {
            Form1->move(0, 0);
        } else if (before != QLatin1String("never shown")) {
            // Page 3 is opened by none of the three commands, so the page check below can't pass
            // unless the command switched the page.
            Form4->showAtPage(3);
            Form4->move(moved);
            if (before == QLatin1String("closed"))
                Form4->close();
            // The help window may have taken the activation when it was shown. The command must
            // start from an active main window, as a window's shortcuts answer only while that
            // window is active.
            Form1->activateWindow();
            QVERIFY(waitActive(Form1));
        }

        runOpeningCommand(command);

        QVERIFY(Form4->isVisible());
        // The leading :: reaches the function, which the fetched variable of the same name hides
        // here.
        QCOMPARE(::page(), page);
        if (before == QLatin1String("never shown") || before == QLatin1String("corner"))
            QCOMPARE(Form4->pos(), centredOverMainWindow(Form4));
        else
            QCOMPARE(Form4->pos(), moved);
        if (command != QLatin1String("question mark")) // the wizard has closed since
            QVERIFY(waitActive(Form4));
        // Holds for the question mark too: help opened out of the wizard must not stay blocked
        // after the wizard is gone.
        QVERIFY(!isBlocked(Form4));
    }

    void firstDisplayFocusesTabsAndCtrlTabGoesRound_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // Qt reports Shift+Tab as a key of its own, so going back needs this code as well as the
        // Shift modifier added in the test.
        const int back = Qt::Key_Backtab; // Shift+Tab
        QTest::newRow("Ctrl+Tab to the next page") << 1 << int(Qt::Key_Tab) << 2;
        QTest::newRow("Ctrl+Tab from the last page to the first") << 3 << int(Qt::Key_Tab) << 0;
        QTest::newRow("Ctrl+Shift+Tab to the previous page") << 2 << back << 1;
        QTest::newRow("Ctrl+Shift+Tab from the first page to the last") << 0 << back << 3;
    }
    // Checks the focus of a first display, then sets the starting page directly and sends one key.
    // With four pages, forward from 3 wraps to 0 and back from 0 wraps to 3.
    void firstDisplayFocusesTabsAndCtrlTabGoesRound()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Form1->Pomoc2->trigger();
        QVERIFY(waitActive(Form4));
        QCOMPARE(QApplication::focusWidget(), Form4->PageControl1->tabBar());

        Form4->PageControl1->setCurrentIndex(from);
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Backtab ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCOMPARE(page(), to);
    }

    void f1InTheHelpWindowSwitchesToTheFirstPage()
    {
        // Starts on the last page so that arriving at page 0 shows that F1 had an effect.
        Form4->showAtPage(3);
        QVERIFY(waitActive(Form4));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(page(), 0);
        QCOMPARE(QApplication::activeWindow(), Form4);
    }

    void helpOpenedFromTheWizardCanBeUsedBesideIt()
    {
        WebStarts web;
        // The lambda captures web by reference. That holds because it runs before BitBtn1->click()
        // returns, while the test's locals still exist.
        later([&] {
            CloseAtEnd end{Form2};
            QVERIFY(waitActive(Form2));
            QTest::mouseClick(Form2->Image2, Qt::LeftButton);
            QVERIFY(Form4->isVisible());
            // The window is opened while the wizard is already modal and must still take input;
            // helpOpenBeforeAModalWindowTakesNoInput covers the opposite order.
            QVERIFY(!isBlocked(Form4));
            QCOMPARE(page(), 2);
            QVERIFY(waitActive(Form4));

            // The main menu's F1 rests while the wizard is open.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            QCOMPARE(page(), 2);

            // The click is aimed at the tab bar and not at PageControl1, because tabCentre gives a
            // point in the tab bar's own coordinates.
            QTabBar *tabs = Form4->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabCentre(Form4->PageControl1, 0));
            QCOMPARE(page(), 0);
            QTest::mouseClick(Form4->Label33, Qt::LeftButton);
            QCOMPARE(web.starts.size(), 1);

            // Closing help must leave the wizard open, so the two checks that follow belong
            // together.
            Form4->close();
            QVERIFY(!Form4->isVisible());
            QVERIFY(Form2->isVisible());
        });
        Form1->BitBtn1->click();
        QVERIFY(!Form2->isVisible());
    }

    void helpOpenBeforeAModalWindowTakesNoInput_data()
    {
        QTest::addColumn<bool>("wizard");
        QTest::newRow("wizard") << true;
        QTest::newRow("about box") << false;
    }
    void helpOpenBeforeAModalWindowTakesNoInput()
    {
        QFETCH(bool, wizard);
        WebStarts web;
        // The order decides the outcome: help is on display before the modal window opens, and is
        // therefore blocked by it.
        Form4->showAtPage(0);
        QVERIFY(waitActive(Form4));
        // The cast gives both branches of the conditional one type, since Form2 and Form3 point to
        // different classes.
        QWidget *modal = wizard ? static_cast<QWidget *>(Form2) : Form3;
        later([&] {
            CloseAtEnd end{modal};
            QVERIFY(waitActive(modal));
            // A QTest click on a widget is delivered straight to it, past the modal block. The
            // click below therefore goes to the QWindow, with the label's point 5,5 mapped to
            // window coordinates.
            QVERIFY(isBlocked(Form4));
            // Clicks that the window system brings to it don't reach it.
            QTest::mouseClick(Form4->windowHandle(), Qt::LeftButton, {},
                              Form4->Label33->mapTo(Form4, QPoint(5, 5)));
            QVERIFY(web.starts.isEmpty());
            if (wizard) {
                // The question mark still switches it, and it stays blocked;
                // the keyboard stays in the wizard.
                QTest::mouseClick(Form2->Image2, Qt::LeftButton);
                // Switching the page from code works on a blocked window; the block concerns user
                // input.
                QCOMPARE(page(), 2);
                QVERIFY(isBlocked(Form4));
                QCOMPARE(QApplication::activeWindow(), Form2);
            }
        });
        if (wizard)
            Form1->BitBtn1->click();
        else
            Form1->Oprograme1->trigger();
        // The block must end with the modal window, and help must have stayed open throughout.
        QVERIFY(!modal->isVisible());
        QVERIFY(Form4->isVisible());
        QVERIFY(!isBlocked(Form4));
    }

    void addressLabelsAndSampleLineShowTheAddresses()
    {
        // The program page without its scheme and the first part of its host.
        const QUrl programPage(ProgramPageAddress);
        const QString host = programPage.host();
        QCOMPARE(Form4->Label31->text(), host.mid(host.indexOf(u'.') + 1) + programPage.path());
        // Makes sure that something was really dropped: with a host of one part, the comparison
        // above would accept the full host.
        QVERIFY(!Form4->Label31->text().startsWith(host));
        QCOMPARE(Form4->Label33->text(), MakerSiteAddress);
        QCOMPARE(Form4->Label32->text(), MakerMailAddress);
        QCOMPARE(Form4->Label24->text(),
                 "Shell\\Option1\\Command=cmd.exe /c \"start " + MakerSiteAddress + '"');
        QCOMPARE(Form4->Label24->y(), 320);
    }

    void labelsShowTheirWholeTextOnOneLine()
    {
        // The search for labels goes through all descendants, so those on pages not in front are
        // measured too.
        const QStringList faults = labelsNotShowingTheirText(Form4);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
