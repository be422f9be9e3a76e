// Sending the document back through the wizard: its keys are read into the
// wizard's fields through a temporary INI file, then the wizard runs.
#include "kit/commands.h"
#include "main/codepage.h"
#include "main/documentfile.h"
#include "main/main.h"
#include "main/privatefile.h"
#include "wizard/Unit2.h"
#include "wizard/inireader.h"

#include <QCoreApplication>

#include <iterator>

using namespace vendaro;

QString TForm1::gettemp()
{
    return temporaryFolder();
}

void TForm1::BitBtn3Click()
{
    setBusyPointer();
    const QString path = gettemp() + QStringLiteral("autorun.ini");
    const QByteArray text = documentBytes();
    {
        // Another running copy of the program waits until the keys are read,
        // and this one waits for it no longer than a few seconds, with the
        // windows drawn meanwhile; the user's input waits until afterwards.
        PrivateFile file(
            path, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        file.write(text);
        // Read back once and whole, as Open reads a file, so that a read
        // that fails shows Open's error and changes no field; the keys are
        // then taken from those bytes by the reader's own rules.
        const QByteArray written = readDocumentFile(path);
        const std::pair<const char *, QLineEdit *> keys[] = {
            {"Open", Form2->Edit1},           {"Icon", Form2->Edit2},
            {"Action", Form2->Edit3},         {"Label", Form2->Edit4},
            {"Shell\\Option1", Form2->Edit5}, {"Shell\\Option1\\Command", Form2->Edit6},
        };
        QString values[std::size(keys)];
        for (size_t i = 0; i < std::size(keys); ++i)
            values[i] = decodeCp1250(IniReader::valueIn(written, "autorun", keys[i].first));
        for (size_t i = 0; i < std::size(keys); ++i)
            keys[i].second->setText(values[i]);
    }
    Form2->PageControl1->setCurrentIndex(0);
    if (!Form2->Edit5->text().isEmpty())
        Form2->CheckBox1->setChecked(true);
    TForm2::setItemIndex(Form2->RadioGroup1, 0);
    TForm2::setItemIndex(Form2->RadioGroup2, 0);
    BitBtn1Click();
    setNormalPointer();
}
