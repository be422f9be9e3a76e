// The program as it starts (vendaro::startProgram, as app/vendaro2.cpp starts
// it), ended by the main window's first paint on the screen:
//   probe_program startup          start-up, exits after the first paint
//   probe_program idle             start-up, then the main window held idle
//                                  2 s after its first paint; prints
//                                  "resident-KiB proportional-KiB
//                                  private-KiB"
//   probe_program memory <file>    opens the file through the Open command,
//                                  prints "peak-KiB current-KiB
//                                  peak-virtual-KiB" once the editor has
//                                  shown it and held it 1.5 s
//   probe_program paste <file>     the same for the file's text pasted into
//                                  the editor from the clipboard
//   probe_program opentime <file>  opens the file through the Open command
//                                  and prints "<ms> <peak-KiB>
//                                  <peak-virtual-KiB>": the wall time from
//                                  the command to the editor's first frame,
//                                  and the memory then; or "refused <ms>"
//                                  when Open refuses the file
//   probe_program longline <keys>  holds one line of 100,000 characters in
//                                  the editor, prints "font <family>|<pixel
//                                  size>|<width>|<height>" of the editor,
//                                  then types <keys> letters at its end and
//                                  prints the figures of bench::measureTyping
// With VENDARO_BENCH_PHASES set, the time of each start-up step goes to the
// standard error output.
#include "probe.h"

#include "app/startup.h"
#include "kit/commands.h"
#include "main/documenttext.h"
#include "main/main.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode != "startup" && mode != "idle" &&
        !((mode == "memory" || mode == "paste" || mode == "longline" || mode == "opentime") &&
          !file.isEmpty())) {
        std::fputs("usage: probe_program startup | idle | memory <file> | paste <file> | longline "
                   "<keys> | "
                   "opentime <file>\n",
                   stderr);
        return 2;
    }

    const bench::Phases phase;
    QApplication app(argc, argv);
    phase("application");
    vendaro::startProgram({}, phase);

    if (mode == "memory") {
        TForm1::setDialogRunner([file](QFileDialog *) { return file; });
        QTimer::singleShot(0, Form1, [] {
            Form1->Otvori1Click();
            bench::printMemoryOnceSettled(Form1->Memo1->viewport());
        });
    } else if (mode == "opentime") {
        TForm1::setDialogRunner([file](QFileDialog *) { return file; });
        static QElapsedTimer clock;
        vendaro::setErrorBoxHook([](QWidget *, const QString &text) {
            std::printf("refused %lld %s\n", clock.elapsed(), qPrintable(text));
            bench::exitNow();
        });
        QTimer::singleShot(0, Form1, [] {
            clock.start();
            new bench::AfterFirstFrame(Form1->Memo1->viewport(), [] {
                const qint64 ms = clock.elapsed();
                const bench::Memory memory = bench::processMemory();
                std::printf("%lld %ld %ld\n", ms, memory.peakKiB, memory.peakVirtualKiB);
                bench::exitNow();
            });
            Form1->Otvori1->trigger();
            Form1->Memo1->viewport()->update();
        });
    } else if (mode == "paste") {
        QTimer::singleShot(0, Form1, [file] {
            Form1->setView(vendaro::MainView::EditingView);
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly))
                std::_Exit(1);
            QGuiApplication::clipboard()->setText(vendaro::documentToEditor(source.readAll()));
            Form1->Memo1->paste();
            bench::printMemoryOnceSettled(Form1->Memo1->viewport());
        });
    } else if (mode == "longline") {
        QTimer::singleShot(0, Form1, [keys = file.toInt()] {
            Form1->setView(vendaro::MainView::EditingView);
            Form1->setDocumentBytes(vendaro::editorToDocument(bench::longLine()));
            Form1->activateWindow();
            Form1->Memo1->setFocus();
            const QFontInfo font(Form1->Memo1->font());
            std::printf("font %s|%d|%d|%d\n", qPrintable(font.family()), font.pixelSize(),
                        Form1->Memo1->width(), Form1->Memo1->height());
            QTimer::singleShot(1000, Form1,
                               [keys] { bench::measureTyping(Form1->Memo1, keys, 3000); });
        });
    }
    if (mode == "idle")
        bench::printIdleMemory(Form1);
    if (mode == "startup")
        new bench::AfterFirstFrame(Form1, [&phase] {
            phase("first paint of Form1 on screen");
            bench::exitNow();
        });
    return app.exec();
}
