// The about box and the five web links.
#include "help/weblinks.h"
#include "helptesting.h"

#include <QUrl>

using namespace vendaro;
using namespace testing;

namespace
{

// Opens the about box from the main menu or from the help window's title
// and runs `inside` while it is open.
void runAboutBox(bool fromHelp, const std::function<void()> &inside)
{
    // The steps are handed to later() before the box is opened. Callers check their results right
    // after runAboutBox returns, so the steps must have run by the time the click or the trigger
    // below comes back.
    later([inside] {
        // Declared first so that its destructor runs on each way out of the lambda, including the
        // early return of a failed QVERIFY.
        CloseAtEnd end{Form3};
        QVERIFY(waitActive(Form3));
        inside();
    });
    // On this path the caller must have shown Form4 already, because the click goes to a label in
    // it.
    if (fromHelp)
        QTest::mouseClick(Form4->Label1, Qt::LeftButton);
    else
        Form1->Oprograme1->trigger();
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init() and cleanup() around each data row, not once for the class, so a row can't
    // count on windows an earlier row opened.
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    void aboutBoxReturnsToItsOpener_data()
    {
        QTest::addColumn<bool>("fromHelp");
        QTest::newRow("main menu") << false;
        QTest::newRow("help window's title") << true;
    }
    // The box is opened once from each opener. While it is open the lambda checks blocking, owner
    // and place; afterwards the opener must take input and be active again.
    void aboutBoxReturnsToItsOpener()
    {
        QFETCH(bool, fromHelp);
        QWidget *opener = Form1;
        if (fromHelp) {
            Form4->showAtPage(0);
            opener = Form4;
        }
        // The opener has to be active beforehand, or the last check couldn't tell that closing the
        // box gave the activation back.
        QVERIFY(waitActive(opener));

        // A failed check inside the lambda returns from the lambda alone. The flag is set on its
        // last line, so the test also stops here when the steps broke off or didn't run.
        bool checked = false;
        runAboutBox(fromHelp, [&] {
            QVERIFY(isBlocked(Form1));
            QCOMPARE(isBlocked(Form4), fromHelp); // open before it only when it opened it
            // The owner follows the opener but the place doesn't: the box is centred over Form1 in
            // both rows. With Form1 at x 100 and 800 wide, a box 300 wide comes at x 100 + 250 =
            // 350.
            QCOMPARE(Form3->windowHandle()->transientParent(), opener->windowHandle());
            QCOMPARE(Form3->pos(), centredOverMainWindow(Form3));
            QTest::mouseClick(Form3->Button1, Qt::LeftButton);
            QVERIFY(!Form3->isVisible());
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(!isBlocked(Form1));
        QVERIFY(!isBlocked(Form4));
        QVERIFY(waitActive(opener));
    }

    // The two Enter keys have different codes in Qt and need a row each. Escape, which closes a
    // plain QDialog, is expected to leave this box open.
    void keysOnTheAboutBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter of the number pad") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void keysOnTheAboutBox()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        // The same at the first and at a later display.
        for (int display = 1; display <= 2; ++display) {
            // Starts afresh at each display, so a close seen the first time can't stand in for the
            // second.
            bool closed = false;
            runAboutBox(false, [&] {
                // keyClick below sends the key straight to Button1 whether it has the focus or
                // not, so the focus a user would rely on is checked separately.
                QCOMPARE(QApplication::focusWidget(), Form3->Button1);
                QTest::keyClick(Form3->Button1, Qt::Key(key));
                // Read while the box is still in its run. After Escape it is open at this point,
                // yet it must be hidden once runAboutBox returns, so a later reading would make
                // all the rows look alike.
                closed = !Form3->isVisible();
            });
            QVERIFY(!Form3->isVisible());
            QCOMPARE(closed, closes);
        }
    }

    // An empty address means that the trigger must start nothing. The trigger's text also selects
    // the branch in the test: "about Label3" doesn't begin with "Label" and so goes to the about
    // box.
    void eachLinkStartsOneCommandLine_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("address");
        QTest::newRow("menu: home page") << "Domovskstrnka1" << ProgramPageAddress;
        QTest::newRow("F2 in the main window") << "F2" << ProgramPageAddress;
        QTest::newRow("menu: maker's site") << "MakerSite1" << MakerSiteAddress;
        QTest::newRow("help: maker's site") << "Label33" << MakerSiteAddress;
        QTest::newRow("help: program page") << "Label31" << ProgramPageAddress;
        QTest::newRow("help: mail address, no action") << "Label32" << QString();
        QTest::newRow("about: program page") << "about Label3" << ProgramPageAddress;
    }
    void eachLinkStartsOneCommandLine()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, address);
        // Has to exist before the trigger, since its constructor puts the catching starter in
        // place; its destructor takes it out again at each return.
        WebStarts web;
        if (trigger == QLatin1String("Domovskstrnka1")) {
            Form1->Domovskstrnka1->trigger();
        } else if (trigger == QLatin1String("F2")) {
            QTest::keyClick(Form1, Qt::Key_F2);
        } else if (trigger == QLatin1String("MakerSite1")) {
            Form1->MakerSite1->trigger();
        } else if (trigger.startsWith(QLatin1String("Label"))) {
            // A bare label name is looked up in the help window, which must be on display for the
            // click.
            Form4->showAtPage(0);
            QTest::mouseClick(Form4->findChild<QLabel *>(trigger), Qt::LeftButton);
        } else {
            runAboutBox(false, [] { QTest::mouseClick(Form3->Label3, Qt::LeftButton); });
        }

        // Returns before starts[0] is read, as the list is empty in this row.
        if (address.isEmpty()) {
            QCOMPARE(web.starts.size(), 0);
            return;
        }
        QCOMPARE(web.starts.size(), 1);
        QCOMPARE(web.starts[0].address, address);
        QCOMPARE(web.starts[0].commandLine, "cmd.exe /c \"start " + address + '"');
    }

    // A link is reached by Tab from the control that has the focus at the
    // window's display, and Enter or Space follows it.
    void linksAreTabStopsThatEnterAndSpaceFollow_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("address");
        // Three keys times three links make nine rows. The names are plain char pointers because
        // addRow formats them with %s.
        for (const auto &[key, name] : {std::pair{Qt::Key_Return, "Enter"},
                                        std::pair{Qt::Key_Enter, "Enter of the number pad"},
                                        std::pair{Qt::Key_Space, "Space"}}) {
            QTest::addRow("help: maker's site, %s", name)
                << "Label33" << int(key) << MakerSiteAddress;
            QTest::addRow("help: program page, %s", name)
                << "Label31" << int(key) << ProgramPageAddress;
            QTest::addRow("about: program page, %s", name)
                << "about Label3" << int(key) << ProgramPageAddress;
        }
    }
    void linksAreTabStopsThatEnterAndSpaceFollow()
    {
        QFETCH(QString, link);
        QFETCH(int, key);
        QFETCH(QString, address);
        WebStarts web;
        // Each Tab goes to the widget that has the focus at that moment. Twelve presses bound the
        // loop, so an unreachable link gives false and not an endless round. The window must be
        // active first, or there is no focus widget to send to.
        const auto tabTo = [](QWidget *target) {
            for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        // Kept outside the lambda so that the verdict falls in the test function itself, after the
        // box has closed.
        bool reached = false;
        if (link.startsWith(QLatin1String("about"))) {
            runAboutBox(false, [&] {
                reached = tabTo(Form3->Label3);
                if (reached)
                    QTest::keyClick(Form3->Label3, Qt::Key(key));
                // Escape still leaves the box open.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QVERIFY(Form3->isVisible());
            });
        } else {
            Form4->showAtPage(0);
            QVERIFY(waitActive(Form4));
            QWidget *label = Form4->findChild<QLabel *>(link);
            reached = tabTo(label);
            if (reached)
                QTest::keyClick(label, Qt::Key(key));
        }
        // Comes before the count of starts, so that a link missed by Tab is reported as that and
        // not as a missing start.
        QVERIFY2(reached, "Tab does not reach the link");
        QCOMPARE(web.starts.size(), 1);
        QCOMPARE(web.starts[0].address, address);
    }

    void labelsShowTheAddressesAndCredits()
    {
        const QUrl programPage(ProgramPageAddress);
        QCOMPARE(Form3->Label3->text(), programPage.host() + programPage.path());
        QCOMPARE(Form3->Label4->text(), MakerMailAddress);
        QCOMPARE(Form3->Label6->text(), DeveloperCredit);
        QCOMPARE(Form3->Label7->text(), "Design - " + DesignerName);
        const QStringList faults = labelsNotShowingTheirText(Form3);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

// QTEST_MAIN makes the QApplication that widgets need. The .moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
