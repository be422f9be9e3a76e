// "vendaro2 create" writes, for every row of the generator's case table,
// the bytes that the wizard's Finish followed by Save writes.
#include "cli/commandline.h"
#include "main/codepage.h"
#include "support/files.h"
#include "support/generatorcases.h"
#include "support/program.h"

#include <QFileDialog>
#include <QTemporaryDir>

using namespace vendaro;
using namespace testing;

namespace
{

const char *kindName(LaunchKind kind)
{
    switch (kind) {
    case LaunchKind::RunProgram:
        return "program";
    case LaunchKind::ShowPage:
        return "stránka";
    case LaunchKind::ShowMessage:
        return "sprava";
    case LaunchKind::NoAction:
        break;
    }
    return "ziadna";
}

// The command line that gives the answers; a field's bytes are typed as the
// letters they stand for.
QStringList createOptions(const WizardAnswers &answers)
{
    QStringList options{"vendaro2", "create"};
    // A target goes only with its kind: create refuses one that does nothing.
    if (answers.launchKind != LaunchKind::NoAction)
        options << "--spustit" << QString::fromUtf8(kindName(answers.launchKind)) << "--ciel"
                << decodeCp1250(answers.launchTarget);
    options << "--ikonka" << decodeCp1250(answers.iconFile) << "--akcia"
            << decodeCp1250(answers.actionText) << "--nazov" << decodeCp1250(answers.mediumLabel);
    if (answers.customEntry) {
        options << "--polozka" << decodeCp1250(answers.customName) << "--polozka-spustit"
                << QString::fromUtf8(kindName(answers.customKind));
        if (answers.customKind != LaunchKind::NoAction)
            options << "--polozka-ciel" << decodeCp1250(answers.customTarget);
    }
    return options;
}

struct Captured {
    QByteArray out;
    QString err;
    JobStreams streams()
    {
        return {[this](QByteArrayView bytes) { out += bytes.toByteArray(); },
                [this](const QString &text) { out += text.toUtf8(); },
                [this](const QString &text) { err += text; }};
    }
};

} // namespace

class TestCreate : public QObject
{
    Q_OBJECT

private slots:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    void sameBytesAsTheWizard_data() { addGeneratorRows(); }
    void sameBytesAsTheWizard()
    {
        const WizardAnswers answers = fetchAnswers();
        QTemporaryDir dir;

        // The wizard: its fields filled, Finish, then Save under a name.
        later([&] {
            QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form2; }));
            TForm2::setItemIndex(Form2->RadioGroup1, int(answers.launchKind));
            Form2->Edit1->setText(decodeCp1250(answers.launchTarget));
            Form2->Edit2->setText(decodeCp1250(answers.iconFile));
            Form2->Edit3->setText(decodeCp1250(answers.actionText));
            Form2->Edit4->setText(decodeCp1250(answers.mediumLabel));
            Form2->CheckBox1->setChecked(answers.customEntry);
            Form2->Edit5->setText(decodeCp1250(answers.customName));
            TForm2::setItemIndex(Form2->RadioGroup2, int(answers.customKind));
            Form2->Edit6->setText(decodeCp1250(answers.customTarget));
            Form2->Button4->click();
        });
        Form1->BitBtn1->click();
        QVERIFY(!Form2->isVisible());
        TForm1::setDialogRunner([&](QFileDialog *) { return dir.filePath("wizard.inf"); });
        Form1->Uloi1->trigger();
        TForm1::setDialogRunner({});
        const QByteArray wizard = rawBytes(dir.filePath("wizard.inf"));

        // The command line, to a file and to standard output.
        Captured toFile;
        QCOMPARE(runWithoutWindows(createOptions(answers) << "-o" << dir.filePath("create.inf"),
                                   toFile.streams()),
                 0);
        QCOMPARE(toFile.err, QString());
        QCOMPARE(rawBytes(dir.filePath("create.inf")), wizard);
        Captured toOutput;
        QCOMPARE(runWithoutWindows(createOptions(answers), toOutput.streams()), 0);
        QCOMPARE(toOutput.out, wizard);
    }
};

QTEST_MAIN(TestCreate)
#include "tst_create.moc"
