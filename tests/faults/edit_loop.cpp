// One of two running copies of the program, each sending its own text
// through the Edit command again and again while the other does the same:
//   edit_loop <name> <runs>
// Every run closes the wizard at once and checks that it got this copy's
// label. Prints "<runs that got another label> <runs>".
#include "app/startup.h"
#include "kit/commands.h"
#include "main/main.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: edit_loop <name> <runs>\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    vendaro::startProgram();
    QStringList errors;
    vendaro::setErrorBoxHook([&errors](QWidget *, const QString &text) { errors << text; });

    const QString name = QString::fromLocal8Bit(argv[1]);
    const int runs = std::atoi(argv[2]);
    // The wizard closes as soon as it shows. Not a timer set for each run:
    // while Edit waits for the other copy, the windows are drawn and timers
    // run, before the wizard is there.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (Form2->isVisible())
            Form2->close();
    });
    closer.start(1);
    int crossed = 0;
    for (int run = 0; run < runs; ++run) {
        const QString label = QStringLiteral("%1-%2").arg(name).arg(run);
        Form1->setDocumentBytes("[autorun]\r\nLabel=" + label.toLatin1() + "\r\n");
        Form1->BitBtn3->click();
        if (Form2->Edit4->text() != label)
            ++crossed;
    }
    for (const QString &error : std::as_const(errors))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    std::printf("%d %d\n", crossed, runs);
    vendaro::endProgram();
    return errors.isEmpty() ? 0 : 1;
}
