// Runs one file command of the program for the system-call fault sweep
// (tst_syscallfaults), with the preloaded syscall_faults library armed
// around the command alone:
//   fault_driver save <path> <file with the new bytes>
//   fault_driver open <path> <file the bytes read go to>
//   fault_driver edit <file with the document's bytes>
//   fault_driver settle <path>     (unarmed: the next Open and Save)
// Exit status 0 when the command did its work, 1 when it showed an error
// (printed on standard output), 2 on a wrong command line.
//
// Built twice: fault_driver with every command, and fault_files without
// edit, on the file layer alone. The sweep runs most of its cases with the
// second, whose start does not load the window libraries: a third of the
// time per case.
#include "main/documentfile.h"

#include <QFile>

#ifndef FAULT_DRIVER_FILES_ONLY
#include "app/startup.h"
#include "kit/commands.h"
#include "main/main.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QTimer>
#endif

#include <cstdio>
#include <dlfcn.h>

using namespace vendaro;

namespace
{

void arm(bool on)
{
    using Arm = void (*)(int);
    static const auto call = reinterpret_cast<Arm>(dlsym(RTLD_DEFAULT, "vendaro_faults_arm"));
    if (call)
        call(on ? 1 : 0);
}

QByteArray contentOf(const char *name)
{
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", name);
        std::exit(2);
    }
    return file.readAll();
}

int shown(const QString &error)
{
    std::printf("%s\n", qPrintable(error));
    return 1;
}

#ifndef FAULT_DRIVER_FILES_ONLY
int runEdit(int argc, char *argv[], const QByteArray &document)
{
    QApplication app(argc, argv);
    startProgram();
    QStringList errors;
    setErrorBoxHook([&errors](QWidget *, const QString &text) { errors << text; });
    bool wizardShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Form2->isVisible()) {
            wizardShown = true;
            Form2->close();
        }
    });
    closer.start(1);
    Form1->setDocumentBytes(document);
    QLineEdit *const fields[] = {Form2->Edit1, Form2->Edit2, Form2->Edit3,
                                 Form2->Edit4, Form2->Edit5, Form2->Edit6};
    for (QLineEdit *field : fields)
        field->setText(QStringLiteral("<before>"));
    arm(true);
    Form1->BitBtn3->click();
    arm(false);
    QStringList values;
    for (QLineEdit *field : fields)
        values << field->text();
    // The error shown, or the fields the wizard was shown with.
    if (!errors.isEmpty())
        std::printf("error %s|%s|%d\n", qPrintable(errors.join(u'/')),
                    qPrintable(values.join(u'|')), int(wizardShown));
    else
        std::printf("fields %s|%d\n", qPrintable(values.join(u'|')), int(wizardShown));
    endProgram();
    return errors.isEmpty() ? 0 : 1;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray command = argc > 1 ? argv[1] : "";
    try {
        if (command == "save" && argc == 4) {
            const QByteArray bytes = contentOf(argv[3]);
            arm(true);
            writeDocumentFile(QString::fromLocal8Bit(argv[2]), bytes);
            arm(false);
            return 0;
        }
        if (command == "open" && argc == 4) {
            arm(true);
            const QByteArray bytes = readDocumentFile(QString::fromLocal8Bit(argv[2]));
            arm(false);
            QFile out(QString::fromLocal8Bit(argv[3]));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return 2;
            return 0;
        }
        if (command == "settle" && argc == 3) {
            const QString path = QString::fromLocal8Bit(argv[2]);
            writeDocumentFile(path, readDocumentFile(path));
            return 0;
        }
#ifndef FAULT_DRIVER_FILES_ONLY
        if (command == "edit" && argc == 3)
            return runEdit(argc, argv, contentOf(argv[2]));
#endif
    } catch (const FileError &error) {
        arm(false);
        return shown(error.message());
    }
    std::fputs("usage: fault_driver save|open PATH FILE | edit FILE | settle PATH\n", stderr);
    return 2;
}
