// What a screen reader is told about the four windows: roles, names,
// descriptions, actions, and what it is not told.
#include "help/openweb.h"
#include "help/weblinks.h"
#include "support/program.h"

#include <QAccessible>
#include <QRadioButton>
#include <QUrl>

using namespace vendaro;
using namespace testing;

namespace
{

// An empty control name stands for the window itself. The result is null when no child has that
// name, so callers check it before use. Qt keeps the interface in its own cache; it must not be
// deleted here.
QAccessibleInterface *faceOf(const QString &window, const QString &control)
{
    QWidget *top = programWindow(window);
    QObject *object = control.isEmpty() ? top : top->findChild<QObject *>(control);
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// Whether the screen reader finds the control going down from its window.
bool inTheTree(QAccessibleInterface *window, QObject *object)
{
    // Searches depth first and returns at the first match. The starting window itself isn't
    // compared, and a null child is skipped together with its branch.
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        if (child && (child->object() == object || inTheTree(child, object)))
            return true;
    }
    return false;
}

// Takes the place of the web starter for as long as it lives and counts the calls. The starter
// holds this object's address, so the destructor must replace it before the object goes.
struct WebStartsCount {
    int count = 0;
    WebStartsCount()
    {
        setWebStarter([this](const QString &, const QString &) { ++count; });
    }
    ~WebStartsCount() { setWebStarter({}); }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    // An empty control means the window, and an empty description means that none is compared.
    void rolesAndNames_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Roles travel as int, and the test converts the role it reads in the same way. A row
        // without a control is named after its window, as in "Form2 window".
        const auto row = [](const char *window, const char *control, QAccessible::Role role,
                            const QString &name, const QString &description = QString()) {
            QTest::addRow("%s %s", window, *control ? control : "window")
                << window << control << int(role) << name << description;
        };
        row("Form2", "", QAccessible::Dialog, "Vytvoriť nový autorun");
        row("Form3", "", QAccessible::Dialog, "O programe");
        row("Form4", "", QAccessible::Dialog, "Vendaro2  HELP");
        row("Form2", "Button1", QAccessible::Button, "Ďalej");
        row("Form2", "Button2", QAccessible::Button, "Ďalej");
        row("Form2", "Button3", QAccessible::Button, "Ďalej");
        row("Form2", "Button4", QAccessible::Button, "Dokončiť");
        row("Form2", "Image2", QAccessible::Button, "Pomoc");
        // For the edit fields the name says what to enter, while the example of an entry belongs
        // in the description.
        row("Form2", "Edit1", QAccessible::EditableText, "Program, ktorý sa má spustiť",
            "napr. mojprogram.exe");
        row("Form2", "Edit2", QAccessible::EditableText, "Ikonka média:", "napr. ikonka.ico");
        row("Form2", "Edit3", QAccessible::EditableText,
            "Názov akcie:", "napr. Spustiť môj program");
        row("Form2", "Edit4", QAccessible::EditableText, "Názov média", "napr. Môj USB disk");
        row("Form2", "Edit5", QAccessible::EditableText, "Názov:", "napr. zobrazit moju stranku");
        row("Form4", "Label1", QAccessible::Link, "Vendaro 2");
        row("Form4", "Label33", QAccessible::Link, MakerSiteAddress);
        // The link's name is the shortened address without its scheme, not the full address that
        // it opens.
        row("Form3", "Label3", QAccessible::Link,
            QUrl(ProgramPageAddress).host() + QUrl(ProgramPageAddress).path());
    }
    void rolesAndNames()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QAccessibleInterface *face = faceOf(window, control);
        // Stops a row whose control isn't found before the null pointer is used.
        QVERIFY(face);
        QCOMPARE(int(face->role()), role);
        // trimmed() removes blanks at the ends only, so the two spaces inside "Vendaro2  HELP"
        // still have to match.
        QCOMPARE(face->text(QAccessible::Name).trimmed(), name);
        if (!description.isEmpty())
            QCOMPARE(face->text(QAccessible::Description), description);
        // faceOf asks for the interface directly, which can succeed even for a control that its
        // window doesn't list. A screen reader walks down the tree, so the control must be
        // reachable that way as well.
        if (!control.isEmpty())
            QVERIFY2(inTheTree(faceOf(window, QString()), face->object()),
                     "not found under its window");
    }

    // The backgrounds are not in the tree; the pictures that show something
    // are.
    void decorativePicturesAreLeftOut_data()
    {
        // The name Image1 occurs in three windows, so a row needs the window too. The help picture
        // is the counterexample: without it, a tree that left out all pictures would pass.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("seen");
        QTest::newRow("main window's background") << "Form1"
                                                  << "Image1" << false;
        QTest::newRow("wizard's background") << "Form2"
                                             << "Image1" << false;
        QTest::newRow("help's first picture") << "Form4"
                                              << "Image1" << true;
    }
    void decorativePicturesAreLeftOut()
    {
        QFETCH(QString, window);
        QFETCH(QString, picture);
        QFETCH(bool, seen);
        QWidget *top = programWindow(window);
        // Compares by object and not by role or name, so a picture counts as seen wherever it sits
        // below the window.
        QCOMPARE(inTheTree(QAccessible::queryAccessibleInterface(top),
                           top->findChild<QWidget *>(picture)),
                 seen);
    }

    // The press action follows a link as a click does.
    void linksHaveAPressAction()
    {
        // Must be in place before the action, so that the link is counted and nothing is started.
        WebStartsCount starts;
        QAccessibleInterface *face = faceOf(QStringLiteral("Form4"), QStringLiteral("Label31"));
        QAccessibleActionInterface *actions = face->actionInterface();
        QVERIFY(actions);
        // value(0) gives an empty string for an empty list, so a link without actions fails the
        // comparison and doesn't read out of range.
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Keeps handling events until the count is 1 or the time is up, so the link may also be
        // followed after doAction has returned.
        QTRY_COMPARE(starts.count, 1);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
