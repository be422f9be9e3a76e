// A bare Qt process: one window holding one QPlainTextEdit. With
// VENDARO_BENCH_PHASES set, it prints the time of each start-up step too.
//   probe_bare startup          exits after the window's first paint
//   probe_bare mainwindow       the same for a QMainWindow with a menu bar of
//                               one menu and the editor as its central widget
//   probe_bare window           the same for a bare QWidget of the main
//                               window's size, with nothing in it
//   probe_bare idle [mainwindow]
//                               that bare QWidget (or the QMainWindow), held
//                               idle 2 s after its first paint; prints
//                               "resident-KiB proportional-KiB private-KiB"
//   probe_bare memory <file>    reads the file, fromLatin1, setPlainText, and
//                               prints "peak-KiB current-KiB peak-virtual-KiB"
//                               once the editor has shown it and held it 1.5 s
//   probe_bare longline <keys> <family> <pixel size> <width> <height>
//                               an editor of that font and size, without
//                               scroll bars, wrapping at its width, holds one
//                               line of 100,000 characters; types <keys>
//                               letters at its end and prints the figures of
//                               bench::measureTyping
#include "probe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode != "startup" && mode != "mainwindow" && mode != "window" && mode != "idle" &&
        !(mode == "memory" && !path.isEmpty()) && !(mode == "longline" && argc == 7)) {
        std::fputs(
            "usage: probe_bare startup | mainwindow | window | idle [mainwindow] | memory <file> | "
            "longline <keys> <family> <pixel size> <width> <height>\n",
            stderr);
        return 2;
    }

    const bench::Phases phase;
    QApplication app(argc, argv);
    phase("application");
    if (mode == "mainwindow" || (mode == "idle" && path == QLatin1String("mainwindow"))) {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&Súbor"))->addAction(QStringLiteral("&Otvoriť"));
        window.setCentralWidget(new QPlainTextEdit);
        window.resize(640, 480);
        window.show();
        if (mode == "idle")
            bench::printIdleMemory(&window);
        else
            new bench::AfterFirstFrame(&window, [&phase] {
                phase("first paint on screen");
                bench::exitNow();
            });
        return app.exec();
    }
    if (mode == "window" || mode == "idle") {
        QWidget window;
        window.resize(540, 398); // the program's main window
        window.show();
        phase("shown");
        if (mode == "idle")
            bench::printIdleMemory(&window);
        else
            new bench::AfterFirstFrame(&window, [&phase] {
                phase("first paint on screen");
                bench::exitNow();
            });
        return app.exec();
    }
    QWidget window;
    auto *editor = new QPlainTextEdit(&window);
    (new QVBoxLayout(&window))->addWidget(editor);
    window.resize(640, 480);
    phase("window");

    if (mode == "memory") {
        QTimer::singleShot(0, &window, [editor, path] {
            QString text;
            {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    std::_Exit(1);
                text = QString::fromLatin1(file.readAll());
            }
            editor->setPlainText(text);
            bench::printMemoryOnceSettled(editor->viewport());
        });
    }
    if (mode == "longline") {
        // The editor alone, as the program's is placed: no layout around it.
        delete window.layout();
        QFont font(QString::fromLocal8Bit(argv[3]));
        font.setPixelSize(std::atoi(argv[4]));
        editor->setFont(font);
        editor->setGeometry(0, 0, std::atoi(argv[5]), std::atoi(argv[6]));
        window.resize(editor->size());
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor->setPlainText(bench::longLine());
        QTimer::singleShot(0, &window, [&window, editor, keys = path.toInt()] {
            window.activateWindow();
            editor->setFocus();
            QTimer::singleShot(1000, editor,
                               [editor, keys] { bench::measureTyping(editor, keys, 3000); });
        });
    }
    window.show();
    phase("shown");
    if (mode == "startup")
        new bench::AfterFirstFrame(&window, [&phase] {
            phase("first paint on screen");
            bench::exitNow();
        });
    return app.exec();
}
