// Whether what the windows paint can be read: every text against what is
// under it, on the light palette, a dark one and two high-contrast ones; and
// the focus indicator of every control that takes the focus. Contrast is
// measured on the pixels the windows paint.
#include "support/palettes.h"
#include "support/program.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

using namespace vendaro;
using namespace testing;

namespace
{

// Measures how readable the painted windows are by grabbing them as images and comparing pixel
// colours. For text, eachWindowPicture() brings up a window or page and hands its picture to a
// callback, textsOf() lists the rectangles that hold text, and textContrast() turns a rectangle
// into a ratio. For focus, the test tabs through a window and compares two grabs of the same
// control, with and without the focus. Rectangles are in logical window pixels until
// textContrast() scales them. A test sets the application palette before initProgram(), and
// cleanup() puts the kept palette back.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// Symmetric in its arguments: the lighter colour goes on top, so the result runs from 1 for equal
// colours to 21 for black and white, (1 + 0.05) / (0 + 0.05).
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text's contrast inside `area` of the picture: the commonest colour is
// the ground, the pixel farthest from it the ink.
double textContrast(const QImage &image, const QRect &logicalArea)
{
    QHash<QRgb, int> counts;
    const qreal scale = image.devicePixelRatio();
    // The picture is in device pixels. At a scale of 1.25 a logical area at (8, 4) of 40 x 16
    // becomes one at (10, 5) of 50 x 20.
    const QRectF area(QPointF(logicalArea.topLeft()) * scale, QSizeF(logicalArea.size()) * scale);
    // Clipped so that pixel() is not asked for a point outside the picture. If nothing is left, no
    // colour is counted and the result is 1, which fails the test.
    const QRect inside = area.toRect() & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    // 1 is the lowest possible contrast, so an area of a single colour, where no text was painted,
    // counts as unreadable.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(ground, it.key()));
    return best;
}

struct Text {
    QString what;
    QRect area; // in the window
};

// Moves a rectangle from the widget's own coordinates to those of its window; the size stays the
// same, as both are logical pixels.
QRect inWindow(const QWidget *w, const QRect &r)
{
    return QRect(w->mapTo(w->window(), r.topLeft()), r.size());
}

// The places where the window shows text, each cut to the text.
QList<Text> textsOf(QWidget *window)
{
    QList<Text> texts;
    QStyle *style = window->style();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the widget would show if the window did, so the window itself
        // may still be hidden. Disabled controls are not measured.
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        const QString name = w->objectName();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A label that holds a picture has no text and is passed over.
            if (!label->text().isEmpty())
                texts.append({name, inWindow(w, label->contentsRect())});
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            // The cut of 4 pixels keeps the button's frame out of the area, where a dark border
            // could pass for the ink.
            if (!button->text().isEmpty())
                texts.append({name, inWindow(w, w->rect().adjusted(4, 4, -4, -4))});
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            // The contents rectangle leaves out the round indicator, whose own colours would
            // otherwise count as text.
            QStyleOptionButton option;
            option.initFrom(radio);
            texts.append({name, inWindow(w, style->subElementRect(QStyle::SE_RadioButtonContents,
                                                                  &option, radio))});
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            QStyleOptionButton option;
            option.initFrom(check);
            texts.append({name, inWindow(w, style->subElementRect(QStyle::SE_CheckBoxContents,
                                                                  &option, check))});
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            // initFrom() fills in only the general widget state. The style needs the title to work
            // out how wide the caption is.
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            texts.append({name + QStringLiteral(" caption"),
                          inWindow(w, style->subControlRect(QStyle::CC_GroupBox, &option,
                                                            QStyle::SC_GroupBoxLabel, group))});
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts.append({QStringLiteral("tab ") + tabs->tabText(i),
                              inWindow(w, tabs->tabRect(i).adjusted(4, 4, -4, -3))});
        } else if (auto *menu = qobject_cast<QMenuBar *>(w)) {
            for (QAction *action : menu->actions())
                texts.append({QStringLiteral("menu ") + action->text(),
                              inWindow(w, menu->actionGeometry(action).adjusted(2, 2, -2, -2))});
        } else if (qobject_cast<QLineEdit *>(w)) {
            // The area is measured even when the field is empty and would then give 1, so
            // eachWindowPicture() fills the wizard's fields first.
            texts.append({name, inWindow(w, w->rect().adjusted(3, 3, -3, -3))});
        } else if (name == QLatin1String("qt_scrollarea_viewport") &&
                   w->parentWidget()->objectName() == QLatin1String("Memo1")) {
            // The editor paints its text on the viewport, a plain child widget, so the viewport's
            // area is taken but reported under the editor's name.
            texts.append({QStringLiteral("Memo1"), inWindow(w, w->rect().adjusted(0, 0, 0, 0))});
        }
    }
    return texts;
}

// Every window in a state that shows its texts, each page of the tabbed
// ones in turn; `look` is called with the window and its picture.
void eachWindowPicture(const std::function<void(const QString &, QWidget *, const QImage &)> &look)
{
    for (QLineEdit *field : Form2->findChildren<QLineEdit *>())
        field->setText(QStringLiteral("Žltý kôň"));
    Form1->setView(MainView::EditingView);
    // These are the bytes of the same Slovak words in Windows-1250, so the editor shows accented
    // letters too.
    Form1->setDocumentBytes("[autorun]\r\nLabel=\x8elt\xfd k\xf4\xf2\r\n");
    look(QStringLiteral("main"), Form1, Form1->grab().toImage());
    // Both tuples must have the same type to share one braced list, hence the casts to QWidget.
    for (const auto &[name, window, pages] :
         {std::tuple{"wizard", static_cast<QWidget *>(Form2), Form2->PageControl1},
          std::tuple{"help", static_cast<QWidget *>(Form4), Form4->PageControl1}}) {
        window->show();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // Pages are numbered from 1, as in "wizard page 2". The first word has to stay the
            // window's name, because everyTextReads() groups its results by it.
            look(QStringLiteral("%1 page %2").arg(name).arg(i + 1), window,
                 window->grab().toImage());
        }
        window->hide();
    }
    Form3->show();
    look(QStringLiteral("about"), Form3, Form3->grab().toImage());
    Form3->hide();
}

const char *const Palettes[] = {"light", "dark", "white on black", "black on white"};

QString scaleNote()
{
    // A scale of 1.25 gives "125 %". The second percent sign has no digit after it, so arg()
    // leaves it alone.
    return QStringLiteral("%1 %").arg(qRound(qApp->devicePixelRatio() * 100));
}

} // namespace

class TestReadability : public QObject
{
    Q_OBJECT

    QPalette m_kept;

private Q_SLOTS:
    void initTestCase() { m_kept = QApplication::palette(); }
    // Qt Test runs this after each data row, also after a failed check, so a row's palette does
    // not leak into the next one.
    void cleanup()
    {
        cleanupProgram();
        QApplication::setPalette(m_kept);
    }

    void everyTextReads_data()
    {
        QTest::addColumn<QString>("palette");
        for (const char *palette : Palettes)
            QTest::newRow(palette) << palette;
    }
    void everyTextReads()
    {
        QFETCH(QString, palette);
        // Set before initProgram(), so that whatever it sets up already sees the palette under
        // test.
        QApplication::setPalette(paletteNamed(palette));
        initProgram();
        QStringList faults;
        QMap<QString, double> lowest;
        eachWindowPicture([&](const QString &window, QWidget *top, const QImage &image) {
            for (const Text &text : textsOf(top)) {
                // Only what this picture shows (the current page).
                const QWidget *w = top->findChild<QWidget *>(text.what);
                // Captions, tabs and menu entries carry made-up names that match no object. The
                // lookup then gives null and the text is measured without this check.
                if (w && !w->isVisible())
                    continue;
                const double ratio = textContrast(image, text.area);
                const QString key = window.section(u' ', 0, 0);
                // The key is tested first because operator[] would insert 0 for a new window, and
                // the minimum would stay 0.
                lowest[key] = lowest.contains(key) ? std::min(lowest[key], ratio) : ratio;
                // 4.5:1 is the WCAG AA minimum for text of normal size. Faults are collected, so
                // one run names them all instead of stopping at the first.
                if (ratio < 4.5)
                    faults << QStringLiteral("%1 %2: %3:1")
                                  .arg(window, text.what)
                                  .arg(ratio, 0, 'f', 1);
            }
        });
        // Printed ahead of the check, since a failing QVERIFY2 returns at once and the figures
        // would be lost.
        for (auto it = lowest.cbegin(); it != lowest.cend(); ++it)
            qInfo("%s, %s, %s: lowest text contrast %.1f:1", qPrintable(scaleNote()),
                  qPrintable(palette), qPrintable(it.key()), it.value());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Every window fits the smallest common screen, 1366 x 768 at 125 %
    // (1093 x 614 logical pixels), with room for a title bar of 30 pixels;
    // its size in logical pixels is the same at every scale.
    void everyWindowFitsTheSmallestScreen()
    {
        initProgram();
        for (QWidget *window : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2),
                                static_cast<QWidget *>(Form3), static_cast<QWidget *>(Form4)}) {
            window->show();
            // The frame is included, so the window is measured after show(). A height of 584 still
            // passes, as 584 + 30 = 614.
            const QSize size = window->frameGeometry().size();
            qInfo("%s at %s: %d x %d logical, %d x %d device pixels",
                  qPrintable(window->objectName()), qPrintable(scaleNote()), size.width(),
                  size.height(), qRound(size.width() * window->devicePixelRatioF()),
                  qRound(size.height() * window->devicePixelRatioF()));
            QVERIFY(size.width() <= 1093 && size.height() + 30 <= 614);
            window->hide();
        }
    }

    // The control that takes the focus by Tab shows it: enough of its
    // pixels change by 3:1 or more.
    void focusIndicatorStandsOut_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("window");
        // Four palettes by five window states make 20 rows. Form1 comes twice because its start
        // view and its editing view are tested separately.
        for (const char *palette : Palettes)
            for (const char *window : {"Form1 start", "Form1", "Form2", "Form3", "Form4"})
                QTest::addRow("%s, %s", palette, window) << palette << window;
    }
    void focusIndicatorStandsOut()
    {
        QFETCH(QString, palette);
        QFETCH(QString, window);
        QApplication::setPalette(paletteNamed(palette));
        initProgram();
        // The first word names the window, so "Form1 start" and "Form1" both lead to Form1; the
        // ending then decides the view.
        QWidget *top = programWindow(window.section(u' ', 0, 0));
        if (top == Form1 && !window.endsWith(QLatin1String("start")))
            Form1->setView(MainView::EditingView);
        if (top == Form4)
            Form4->PageControl1->setCurrentIndex(0);
        top->show();
        // Without an active window focusWidget() is null, and the check after the first Tab would
        // fail.
        QVERIFY(waitActive(top));
        QStringList faults, seen;
        auto *pages = top->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // A window without tabs gets a single round.
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages) {
                pages->setCurrentIndex(page);
                // Starting from the tab bar gives each page's round the same starting point,
                // whatever had the focus on the page before.
                pages->tabBar()->setFocus(Qt::TabFocusReason);
            }
            QWidget *first = nullptr;
            // The round ends when the focus returns to the first control reached; 30 steps is the
            // limit if it does not.
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top,
                                Qt::Key_Tab);
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(focused);
                if (focused == first)
                    break;
                if (!first)
                    first = focused;
                // The margin of 3 pixels takes in an indicator drawn just outside the control.
                const QRect area = inWindow(focused, focused->rect().adjusted(-3, -3, 3, 3));
                const QImage with = top->grab(area).toImage();
                // The same area is grabbed again without the focus, so the pixels that differ are
                // the indicator. The focus must then be given back, or the next Tab would not go
                // on from this control.
                focused->clearFocus();
                const QImage without = top->grab(area).toImage();
                focused->setFocus(Qt::TabFocusReason);
                int strong = 0;
                for (int y = 0; y < with.height(); ++y)
                    for (int x = 0; x < with.width(); ++x)
                        strong += contrast(with.pixel(x, y), without.pixel(x, y)) >= 3.0;
                // Twice the shorter side: a button of 100 x 24 needs 48 strongly changed pixels.
                const int needed = 2 * std::min(focused->width(), focused->height());
                // The tab bar is met again on later pages and is logged for the first one only. A
                // page above 0 implies that `pages` is not null.
                if (page == 0 || focused != pages->tabBar())
                    seen << QStringLiteral("%1 %2/%3")
                                .arg(focused->objectName())
                                .arg(strong)
                                .arg(needed);
                if (strong < needed && !faults.contains(focused->objectName()))
                    faults << focused->objectName();
            }
        }
        qInfo("%s", qPrintable(seen.join(QStringLiteral(", "))));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("weak or no focus indicator: ") +
                                              faults.join(QStringLiteral(", "))));
    }
};

// Supplies main() with a QApplication, which the palette and the widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestReadability)
#include "tst_readability.moc"
