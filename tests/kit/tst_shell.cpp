// What all windows share: the error box, the busy pointer, modal display,
// placement and minimising.
#include "kit/pictures.h"
#include "main/documentfile.h"
#include "main/textfields.h"
#include "support/program.h"

#include <QAccessible>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QToolButton>

using namespace vendaro;
using namespace testing;

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error"
                                << "Stream write error.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("quote") << "file \"a\""
                               << "file \"a\"";
        QTest::newRow("digit") << "code 5"
                               << "code 5.";
        QTest::newRow("slash (47)") << "a/"
                                    << "a/.";
        QTest::newRow("hyphen (45)") << "a-"
                                     << "a-";
        QTest::newRow("letter with caron") << "súbor č"
                                           << "súbor č.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void errorBoxLooksAndCopies()
    {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        later([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            box->accept();
        });
        showErrorBox(QStringLiteral("Stream write error"));
        QCOMPARE(caption, QStringLiteral("Vendaro 2"));
        QCOMPARE(text, QStringLiteral("Stream write error."));
        QCOMPARE(icon, QMessageBox::Critical);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("Vendaro 2")));
        QVERIFY(copied.contains(QStringLiteral("Stream write error.")));
    }

    void failedCommandEndsWithNormalPointer()
    {
        ErrorBoxes boxes;
        runCommand([] {
            setBusyPointer();
            throw FileError(QStringLiteral("Stream write error"));
        });
        QCOMPARE(boxes.texts, QStringList{"Stream write error."});
        QVERIFY(!isBusyPointer());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void modalWindowHasTheNormalPointer()
    {
        // Closed without a pointer change: the busy pointer comes back.
        bool busyInside = true;
        setBusyPointer();
        later([&] {
            busyInside = isBusyPointer();
            Form3->close();
        });
        showModal(Form3, Form1);
        QVERIFY(!busyInside);
        QVERIFY(isBusyPointer());

        // A command changed the pointer meanwhile: the normal one stays.
        later([&] {
            setBusyPointer();
            setNormalPointer();
            Form3->close();
        });
        showModal(Form3, Form1);
        QVERIFY(!isBusyPointer());
    }

    void modalBlocksOnlyWindowsOpenBefore()
    {
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        bool mainBlocked = false, mainLooksEnabled = false, helpBlocked = true, wizardOnTop = false;
        later([&] {
            mainBlocked = isBlocked(Form1);
            mainLooksEnabled = Form1->isEnabled(); // blocked, not drawn disabled
            // A window first shown now can be used.
            showWindow(Form4);
            helpBlocked = isBlocked(Form4);
            wizardOnTop = Form2->isVisible();
            Form2->close();
        });
        showModal(Form2, Form1);
        QVERIFY(mainBlocked);
        QVERIFY(mainLooksEnabled);
        QVERIFY(!helpBlocked);
        QVERIFY(wizardOnTop);
        QVERIFY(!isBlocked(Form1));
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        // The wizard belonged to the main window; the help window belongs
        // to none once the wizard has gone.
        QCOMPARE(Form2->windowHandle()->transientParent(), Form1->windowHandle());
        QCOMPARE(Form4->windowHandle()->transientParent(), nullptr);

        // The help window, open before the next modal window, rests until it
        // closes.
        bool helpBlockedNow = false;
        later([&] {
            helpBlockedNow = isBlocked(Form4);
            Form2->close();
        });
        showModal(Form2, Form1);
        QVERIFY(helpBlockedNow);
        QVERIFY(!isBlocked(Form4));

        // Closed meanwhile and shown again, it can be used.
        bool helpBlockedAgain = true;
        later([&] {
            Form4->close();
            showWindow(Form4);
            helpBlockedAgain = isBlocked(Form4);
            Form2->close();
        });
        showModal(Form2, Form1);
        QVERIFY(!helpBlockedAgain);
        Form4->close();
    }

    void focusComesBackAfterAModalWindow()
    {
        Form1->setView(MainView::EditingView);
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        Form1->BitBtn3->setFocus();
        later([] { Form3->close(); });
        showModal(Form3, Form1);
        QTRY_COMPARE(QApplication::focusWidget(), Form1->BitBtn3);
        Form1->setView(MainView::StartView);
    }

    // The outer frame is centred over the main window's (the frame that the
    // offscreen platform draws is two pixels wide).
    void placementAtFirstAndLaterDisplays()
    {
        QWidget probe;
        probe.setFixedSize(100, 50);
        showWindow(&probe);
        const QRect main = Form1->frameGeometry();
        const QSize frame = probe.frameGeometry().size();
        QCOMPARE(frame, QSize(104, 54));
        QCOMPARE(probe.pos(), QPoint(std::max(0, main.x() + (main.width() - 104) / 2),
                                     std::max(0, main.y() + (main.height() - 54) / 2)));
        probe.move(3, 4);
        probe.hide();
        showWindow(&probe);
        QCOMPARE(probe.pos(), QPoint(3, 4));
    }

    // Minimising any window minimises the others; restoring any restores
    // them, with the modal window active. (The windows' own QWindow stands
    // for the window system here: what it does reaches the program as the
    // window manager's doing would.)
    void minimisingTakesEveryWindow()
    {
        showWindow(Form4);
        Form1->windowHandle()->showMinimized();
        QTRY_VERIFY(Form4->isMinimized());
        Form1->windowHandle()->showNormal();
        QTRY_VERIFY(!Form4->isMinimized());

        bool minimisedWithWizard = false, restoredWithWizard = false, wizardActive = false;
        later([&] {
            CloseAtEnd end{Form2};
            QVERIFY(QTest::qWaitForWindowActive(Form2));
            Form2->windowHandle()->showMinimized();
            minimisedWithWizard =
                QTest::qWaitFor([] { return Form1->isMinimized() && Form4->isMinimized(); });
            Form4->windowHandle()->showNormal();
            restoredWithWizard =
                QTest::qWaitFor([] { return !Form1->isMinimized() && !Form2->isMinimized(); });
            wizardActive = QTest::qWaitForWindowActive(Form2);
        });
        showModal(Form2, Form1);
        QVERIFY(minimisedWithWizard);
        QVERIFY(restoredWithWizard);
        QVERIFY(wizardActive);
        Form4->close();
    }

    // The window system may report the modal window as not minimised while
    // the main window that owns it still is (mutter does, as it takes the
    // focus from it): the program stays minimised until the main window
    // comes back.
    void modalReportedBackWhileOwnerMinimised()
    {
        showWindow(Form4);
        bool minimised = false, stayedMinimised = false, restored = false;
        later([&] {
            CloseAtEnd end{Form2};
            QVERIFY(QTest::qWaitForWindowActive(Form2));
            Form1->windowHandle()->showMinimized();
            minimised =
                QTest::qWaitFor([] { return Form2->isMinimized() && Form4->isMinimized(); });
            Form2->windowHandle()->showNormal();
            const bool reported = QTest::qWaitFor([] { return !Form2->isMinimized(); });
            QCoreApplication::processEvents(); // what the program makes of it
            stayedMinimised = reported && Form1->isMinimized() && Form4->isMinimized();
            Form1->windowHandle()->showNormal();
            restored =
                QTest::qWaitFor([] { return !Form4->isMinimized() && !Form2->isMinimized(); });
        });
        showModal(Form2, Form1);
        QVERIFY(minimised);
        QVERIFY(stayedMinimised);
        QVERIFY(restored);
        Form4->close();
    }

    // Hidden windows load their pictures when they are first shown; each
    // then shows its picture whole, and the wizard shares the main window's
    // background.
    void windowsShowTheirPictures_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QSize>("size");
        QTest::newRow("main: background") << "Form1"
                                          << "Image1" << QSize(538, 380);
        QTest::newRow("wizard: background") << "Form2"
                                            << "Image1" << QSize(538, 380);
        QTest::newRow("wizard: question mark") << "Form2"
                                               << "Image2" << QSize(16, 16);
        QTest::newRow("about: picture") << "Form3"
                                        << "Image1" << QSize(256, 256);
        QTest::newRow("help: AutoPlay") << "Form4"
                                        << "Image1" << QSize(347, 368);
        QTest::newRow("help: context menu") << "Form4"
                                            << "Image2" << QSize(344, 213);
    }
    void windowsShowTheirPictures()
    {
        QFETCH(QString, form);
        QWidget *window = programWindow(form);
        QFETCH(QString, label);
        QFETCH(QSize, size);
        const bool wasVisible = window->isVisible();
        window->show();
        auto *picture = window->findChild<QLabel *>(label);
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().size(), size);
        if (window == Form2 && label == QLatin1String("Image1"))
            QCOMPARE(picture->pixmap().toImage(), Form1->Image1->pixmap().toImage());
        if (!wasVisible)
            window->hide();
    }

    void mainWindowButtonsAndIconHaveTheirPictures()
    {
        const QImage button = picture(QStringLiteral(":/assets/button.png")).toImage();
        QCOMPARE(button.size(), QSize(22, 22));
        QCOMPARE(Form1->BitBtn1->icon().pixmap(22).toImage(), button);
        QCOMPARE(Form1->BitBtn4->icon().pixmap(22).toImage(), button);
        QCOMPARE(Form1->windowIcon().pixmap(48).toImage(),
                 picture(QStringLiteral(":/assets/vendaro2.png")).toImage());
    }

    // The menu bar's overflow button gets the style's own picture when it
    // is drawn, though the picture is made only then.
    void menuBarOverflowButtonHasItsPicture()
    {
        auto *button =
            Form1->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(button);
        const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(style);
        const QImage expected = style->baseStyle()
                                    ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                                    .pixmap(16)
                                    .toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(button->icon().pixmap(16).toImage(), expected);
    }

    // The editor lays its text out in its own font however the text and the
    // first display follow each other.
    void editorLaysOutTextInItsFont_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("shown, then text") << "show text";
        QTest::newRow("text while hidden, then shown") << "text show";
        QTest::newRow("font changed after display") << "show text font";
    }
    void editorLaysOutTextInItsFont()
    {
        QFETCH(QString, order);
        CodePageMemo memo;
        QFont font(QStringLiteral("Lucida Console"));
        font.setPixelSize(13);
        memo.setFont(font);
        for (const QString &step : order.split(u' ')) {
            if (step == QLatin1String("show")) {
                memo.show();
            } else if (step == QLatin1String("text")) {
                memo.setPlainText(QStringLiteral("[autorun]\nopen=a.exe"));
                QCOMPARE(memo.document()->defaultFont(), memo.font());
            } else {
                font.setPixelSize(20);
                memo.setFont(font);
            }
        }
        QCOMPARE(memo.document()->defaultFont(), memo.font());
        QCOMPARE(memo.document()->defaultFont().pixelSize(), font.pixelSize());
    }

    void everyControlHasAnAccessibleName_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << "Form1";
        QTest::newRow("wizard") << "Form2";
        QTest::newRow("about") << "Form3";
        QTest::newRow("help") << "Form4";
    }
    void everyControlHasAnAccessibleName()
    {
        QFETCH(QString, window);
        const QStringList unnamed = controlsWithoutAccessibleName(programWindow(window));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
    }

    void enterPressesTheFocusedButtonEscapeDoesNothing()
    {
        Form1->setView(MainView::StartView);
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        Form1->BitBtn1->setFocus();
        int runs = 0;
        later([&] {
            ++runs;
            // Escape does not close the wizard.
            QTest::keyClick(Form2, Qt::Key_Escape);
            later([&] {
                QVERIFY(Form2->isVisible());
                Form2->close();
            });
        });
        QTest::keyClick(Form1->BitBtn1, Qt::Key_Return);
        QCOMPARE(runs, 1);
        QVERIFY(!Form2->isVisible());
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
