#include "kit/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace vendaro
{

namespace
{

// Texts that Qt's Slovak translation of this version leaves out or gets
// wrong: the standard buttons (Cancel in the file dialogs, among others), the
// file dialog's kinds of entry and its column menu. A translator of our own for these few words
// spares the build Qt's translation tools.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char * = nullptr,
                      int = -1) const override
    {
        struct Text {
            const char *context;
            const char *english;
            const char16_t *slovak;
        };
        static const Text texts[] = {
            {"QPlatformTheme", "OK", u"OK"},
            {"QPlatformTheme", "Save", u"Uložiť"},
            {"QPlatformTheme", "Save All", u"Uložiť všetko"},
            {"QPlatformTheme", "Open", u"Otvoriť"},
            {"QPlatformTheme", "&Yes", u"&Áno"},
            {"QPlatformTheme", "Yes to &All", u"Áno &všetkým"},
            {"QPlatformTheme", "&No", u"&Nie"},
            {"QPlatformTheme", "N&o to All", u"N&ie všetkým"},
            {"QPlatformTheme", "Abort", u"Prerušiť"},
            {"QPlatformTheme", "Retry", u"Opakovať"},
            {"QPlatformTheme", "Ignore", u"Ignorovať"},
            {"QPlatformTheme", "Close", u"Zavrieť"},
            {"QPlatformTheme", "Cancel", u"Zrušiť"},
            {"QPlatformTheme", "Discard", u"Zahodiť"},
            {"QPlatformTheme", "Help", u"Pomocník"},
            {"QPlatformTheme", "Apply", u"Použiť"},
            {"QPlatformTheme", "Reset", u"Obnoviť"},
            {"QPlatformTheme", "Restore Defaults", u"Obnoviť predvolené"},
            {"QAbstractFileIconProvider", "Drive", u"Jednotka"},
            {"QAbstractFileIconProvider", "Folder", u"Priečinok"},
            {"QAbstractFileIconProvider", "File Folder", u"Priečinok"}, // on Windows
            {"QAbstractFileIconProvider", "Unknown", u"Neznámy"},
            // Put before a column's name; Qt's translation drops the space.
            {"QFileDialog", "Show ", u"Zobraziť "},
        };
        if (!context || !sourceText)
            return QString();
        for (const Text &text : texts)
            if (std::strcmp(sourceText, text.english) == 0 &&
                std::strcmp(context, text.context) == 0)
                return QString::fromUtf16(text.slovak);
        return QString();
    }
};

} // namespace

void installSlovak()
{
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    QLocale::setDefault(slovak);
    QCoreApplication *app = QCoreApplication::instance();
    // The last installed is asked first: ours, then Qt's own.
    auto *ours = new MissingQtTexts(app);
    auto *translator = new QTranslator(app);
    const QString folders[] = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const QString &folder : folders) {
        if (translator->load(slovak, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            break;
        }
    }
    if (translator->isEmpty())
        delete translator;
    QCoreApplication::installTranslator(ours);
}

} // namespace vendaro
