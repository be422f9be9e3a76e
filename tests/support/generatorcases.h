// The generator's case table: the wizard's answers and the lines made of
// them. tst_generator checks the lines; tst_create checks that "vendaro2
// create" writes, for every row, the bytes the wizard's Finish and Save write.
#pragma once

#include "wizard/generator.h"

#include <QTest>

namespace testing
{

// Adds the columns launchKind, launchTarget, iconFile, actionText,
// mediumLabel, customEntry, customName, customKind, customTarget (the
// answers; the kinds as int) and expected (the lines), and the rows.
inline void addGeneratorRows()
{
    using vendaro::LaunchKind;
    // Each row streams its ten values in this order and with exactly these types, and fetchAnswers
    // asks for the columns by these names. A new answer needs a column here, a value in every row
    // and a fetch there.
    QTest::addColumn<int>("launchKind");
    QTest::addColumn<QByteArray>("launchTarget");
    QTest::addColumn<QByteArray>("iconFile");
    QTest::addColumn<QByteArray>("actionText");
    QTest::addColumn<QByteArray>("mediumLabel");
    QTest::addColumn<bool>("customEntry");
    QTest::addColumn<QByteArray>("customName");
    QTest::addColumn<int>("customKind");
    QTest::addColumn<QByteArray>("customTarget");
    QTest::addColumn<QList<QByteArray>>("expected");

    // The columns hold int, so the kinds are converted once here; Qt Test checks a streamed
    // value's type against its column's. For the same reason the texts are wrapped in QByteArray:
    // a bare literal would be streamed as a QString.
    const int none = int(LaunchKind::NoAction);
    const int run = int(LaunchKind::RunProgram);
    const int page = int(LaunchKind::ShowPage);
    const int message = int(LaunchKind::ShowMessage);
    const QList<QByteArray> empty3{"Icon=", "Action=", "Label="};

    // Icon, Action and Label get their lines even when empty; only Open is missing when no action
    // is chosen.
    QTest::newRow("nothing chosen") << none << QByteArray() << QByteArray() << QByteArray()
                                    << QByteArray() << false << QByteArray() << none << QByteArray()
                                    << QList<QByteArray>{"[autorun]", "Icon=", "Action=", "Label="};
    // The launch target is filled in, but without an action it leaves no trace in the lines.
    QTest::newRow("no action keeps the other keys")
        << none << QByteArray("ignored.exe") << QByteArray("a.ico") << QByteArray("Run")
        << QByteArray("Disk") << false << QByteArray() << none << QByteArray()
        << QList<QByteArray>{"[autorun]", "Icon=a.ico", "Action=Run", "Label=Disk"};
    QTest::newRow("run program") << run << QByteArray("setup.exe") << QByteArray() << QByteArray()
                                 << QByteArray() << false << QByteArray() << none << QByteArray()
                                 << QList<QByteArray>{"[autorun]", "Open=setup.exe",
                                                      "Icon=", "Action=", "Label="};
    // The address is handed to start inside one quoted command for cmd.exe.
    QTest::newRow("show page") << page << QByteArray("www.example.com") << QByteArray()
                               << QByteArray() << QByteArray() << false << QByteArray() << none
                               << QByteArray()
                               << QList<QByteArray>{"[autorun]",
                                                    "Open=cmd.exe /c \"start www.example.com\"",
                                                    "Icon=", "Action=", "Label="};
    // The message follows "msg * " without quotes, although it holds a blank.
    QTest::newRow("show message") << message << QByteArray("Ahoj svet") << QByteArray()
                                  << QByteArray() << QByteArray() << false << QByteArray() << none
                                  << QByteArray()
                                  << QList<QByteArray>{"[autorun]", "Open=msg * Ahoj svet",
                                                       "Icon=", "Action=", "Label="};
    // The kind decides whether a line appears, not the target: an empty page still gives "start "
    // and an empty message "msg * ", both with their trailing blank. The empty entry name likewise
    // gives "Shell\Option1=".
    QTest::newRow("empty targets still give their lines")
        << page << QByteArray() << QByteArray() << QByteArray() << QByteArray() << true
        << QByteArray() << message << QByteArray()
        << QList<QByteArray>{
               "[autorun]",       "Open=cmd.exe /c \"start \"",    "Icon=", "Action=", "Label=",
               "Shell\\Option1=", "Shell\\Option1\\Command=msg * "};
    // The switch outweighs the fields: name, kind and target are all filled in, yet no Shell line
    // appears.
    QTest::newRow("custom entry off: its fields are ignored")
        << run << QByteArray("a.exe") << QByteArray() << QByteArray() << QByteArray() << false
        << QByteArray("Menu") << run << QByteArray("b.exe")
        << QList<QByteArray>{"[autorun]", "Open=a.exe", "Icon=", "Action=", "Label="};
    // The entry's name gets its line, but without an action there is no Command line and b.exe is
    // dropped.
    QTest::newRow("custom entry without an action")
        << none << QByteArray() << QByteArray() << QByteArray() << QByteArray() << true
        << QByteArray("Menu") << none << QByteArray("b.exe")
        << QList<QByteArray>{"[autorun]", "Icon=", "Action=", "Label=", "Shell\\Option1=Menu"};
    QTest::newRow("custom run program")
        << none << QByteArray() << QByteArray() << QByteArray() << QByteArray() << true
        << QByteArray("Menu") << run << QByteArray("b.exe")
        << QList<QByteArray>{"[autorun]",
                             "Icon=",
                             "Action=",
                             "Label=",
                             "Shell\\Option1=Menu",
                             "Shell\\Option1\\Command=b.exe"};
    QTest::newRow("custom show message")
        << none << QByteArray() << QByteArray() << QByteArray() << QByteArray() << true
        << QByteArray("Menu") << message << QByteArray("Hello")
        << QList<QByteArray>{"[autorun]",
                             "Icon=",
                             "Action=",
                             "Label=",
                             "Shell\\Option1=Menu",
                             "Shell\\Option1\\Command=msg * Hello"};
    // Blanks, quotes and equals signs pass unchanged in the program, icon, action, label and entry
    // name; even a label of two blanks stays. The page target is the exception: "x" y holds
    // quotes, so each quote gets a caret, while the blank between the words needs none.
    QTest::newRow("values go in exactly as typed")
        << run << QByteArray(" my setup.exe /a=b ") << QByteArray("\"C:\\x y\\i.ico\",0")
        << QByteArray("'quoted'") << QByteArray("  ") << true << QByteArray("a=b \"c\"") << page
        << QByteArray("\"x\" y")
        << QList<QByteArray>{"[autorun]",
                             "Open= my setup.exe /a=b ",
                             "Icon=\"C:\\x y\\i.ico\",0",
                             "Action='quoted'",
                             "Label=  ",
                             "Shell\\Option1=a=b \"c\"",
                             "Shell\\Option1\\Command=cmd.exe /c start \"\" ^\"x^\" y"};
    // A page's target as start opens it: a word without blanks and without
    // what the command interpreter acts on stays as typed; otherwise quoted
    // (and its outer blanks dropped), or escaped where it holds a quote.
    const auto pageRow = [&](const char *name, const QByteArray &target, const QByteArray &line) {
        // The target serves as launch target and as custom target at once, so each of these rows
        // checks that Open and Command are built alike.
        QTest::newRow(name) << page << target << QByteArray() << QByteArray() << QByteArray()
                            << true << QByteArray("Web") << page << target
                            << QList<QByteArray>{"[autorun]",
                                                 "Open=" + line,
                                                 "Icon=",
                                                 "Action=",
                                                 "Label=",
                                                 "Shell\\Option1=Web",
                                                 "Shell\\Option1\\Command=" + line};
    };
    // Percent, question mark, equals sign, comma and semicolon do not lead to quoting.
    pageRow("page: an address with a query and escapes stays as typed",
            "http://www.example.com/a%20b?x=1,y=2;z",
            "cmd.exe /c \"start http://www.example.com/a%20b?x=1,y=2;z\"");
    // The leading blank follows the one after start, hence two in a row, and the tab stays before
    // the closing quote.
    pageRow("page: outer blanks alone stay as typed", " www.example.com\t",
            "cmd.exe /c \"start  www.example.com\t\"");
    // The inner blank makes the target quoted, and only then are the outer blanks dropped. The
    // empty pair of quotes is the window title: start takes its first quoted argument as one, so
    // without it the page's name would be used up as the title.
    pageRow("page: a blank inside", " My Page.html ", "cmd.exe /c \"start \"\" \"My Page.html\"\"");
    // Outside quotes the interpreter would end the command at the ampersand and take b=2 as
    // another one.
    pageRow("page: an ampersand", "http://www.example.com/?a=1&b=2",
            "cmd.exe /c \"start \"\" \"http://www.example.com/?a=1&b=2\"\"");
    // One target holds the pipe, both angle brackets, the caret, both parentheses and the at sign;
    // in quotes they need no carets.
    pageRow("page: the other special characters", "a|b<c>d^e(f)@g",
            "cmd.exe /c \"start \"\" \"a|b<c>d^e(f)@g\"\"");
    // A quote inside the target would close quotes put around it, so carets are used instead: the
    // quote, the ampersand and the pipe each get one. The whole command then stands without its
    // outer quotes too.
    pageRow("page: a quote of its own", "a\"b&c|d", "cmd.exe /c start \"\" a^\"b^&c^|d");
    // The sample of the help window (Windows-1250 bytes).
    QTest::newRow("help sample")
        << run << QByteArray("Start.exe") << QByteArray("Icon.ico") << QByteArray("Spusti\x9D menu")
        << QByteArray("Software disk") << true << QByteArray("webstr\xE1nka") << page
        << QByteArray("www.tatra.example")
        << QList<QByteArray>{"[autorun]",
                             "Open=Start.exe",
                             "Icon=Icon.ico",
                             "Action=Spusti\x9D menu",
                             "Label=Software disk",
                             "Shell\\Option1=webstr\xE1nka",
                             "Shell\\Option1\\Command=cmd.exe /c \"start www.tatra.example\""};
}

// The answers of the running row.
inline vendaro::WizardAnswers fetchAnswers()
{
    // QFETCH looks a column up by the variable's name and type in the current row, so this works
    // only in a test whose data function has called addGeneratorRows. The expected lines are not
    // fetched here; a test that compares them fetches that column itself.
    QFETCH(int, launchKind);
    QFETCH(QByteArray, launchTarget);
    QFETCH(QByteArray, iconFile);
    QFETCH(QByteArray, actionText);
    QFETCH(QByteArray, mediumLabel);
    QFETCH(bool, customEntry);
    QFETCH(QByteArray, customName);
    QFETCH(int, customKind);
    QFETCH(QByteArray, customTarget);
    vendaro::WizardAnswers answers;
    // The cast back does not check its range; it relies on the rows taking their numbers from
    // LaunchKind.
    answers.launchKind = vendaro::LaunchKind(launchKind);
    answers.launchTarget = launchTarget;
    answers.iconFile = iconFile;
    answers.actionText = actionText;
    answers.mediumLabel = mediumLabel;
    answers.customEntry = customEntry;
    answers.customName = customName;
    answers.customKind = vendaro::LaunchKind(customKind);
    answers.customTarget = customTarget;
    return answers;
}

} // namespace testing
