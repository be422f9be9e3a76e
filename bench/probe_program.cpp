// The program as it starts (the same steps as app/vendaro2.cpp), ended by the
// main window's first paint on the screen:
//   probe_program startup          start-up, exits after the first paint
//   probe_program memory <file>    opens the file through the Open command,
//                                  prints "peak-KiB current-KiB" once the
//                                  editor has shown it and held it 1.5 s
// With VENDARO_BENCH_PHASES set, the time of each start-up step goes to the
// standard error output.
#include "probe.h"

#include "app/appshell.h"
#include "app/windowset.h"
#include "main/main.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode != "startup" && !(mode == "memory" && !file.isEmpty())) {
        std::fputs("usage: probe_program startup | memory <file>\n", stderr);
        return 2;
    }

    const bench::Phases phase;
    QApplication app(argc, argv);
    phase("application");
    vendaro::prepareApplication();
    phase("icon and fonts");

    vendaro::createWindowSet();
    phase("four windows");

    if (mode == "memory") {
        TForm1::setDialogRunner([file](QFileDialog *) { return file; });
        QTimer::singleShot(0, Form1, [] {
            Form1->Otvori1Click();
            bench::printMemoryOnceSettled(Form1->Memo1->viewport());
        });
    }
    vendaro::showWindow(Form1);
    phase("shown");
    if (mode == "startup")
        new bench::AfterFirstFrame(Form1, [&phase] {
            phase("first paint of Form1 on screen");
            bench::exitNow();
        });
    return app.exec();
}
