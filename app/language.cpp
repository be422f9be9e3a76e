/*
 * Switches the running application to Slovak: the default locale first, then the translators for
 * Qt's own texts. Qt asks the translator installed last first, so a loaded qtbase file answers
 * before the small built-in table, which fills in what the file lacks. The application object must
 * exist beforehand, since it owns the translators and gives the program's folder.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace vendaro
{

namespace
{

// The standard buttons' texts (Cancel in the file dialogs, among others),
// which Qt's Slovak translation of this version leaves out. A translator of
// our own for fifteen words spares the build Qt's translation tools.
class StandardButtonTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char * = nullptr,
                      int = -1) const override
    {
        // Qt looks texts up by context, and only this one is answered here. A null string means
        // not found and lets Qt go on to the next translator or the source text.
        if (!context || !sourceText || std::strcmp(context, "QPlatformTheme") != 0)
            return QString();
        static const std::pair<const char *, const char16_t *> texts[] = {
            {"OK", u"OK"},
            {"Save", u"Uložiť"},
            {"Save All", u"Uložiť všetko"},
            {"Open", u"Otvoriť"},
            {"&Yes", u"&Áno"},
            {"Yes to &All", u"Áno &všetkým"},
            {"&No", u"&Nie"},
            {"N&o to All", u"N&ie všetkým"},
            {"Abort", u"Prerušiť"},
            {"Retry", u"Opakovať"},
            {"Ignore", u"Ignorovať"},
            {"Close", u"Zavrieť"},
            {"Cancel", u"Zrušiť"},
            {"Discard", u"Zahodiť"},
            {"Help", u"Pomocník"},
            {"Apply", u"Použiť"},
            {"Reset", u"Obnoviť"},
            {"Restore Defaults", u"Obnoviť predvolené"},
        };
        // The match is exact, ampersands included: "&Yes" gives "&Áno", while "Yes" finds nothing.
        for (const auto &[english, slovak] : texts)
            if (std::strcmp(sourceText, english) == 0)
                return QString::fromUtf16(slovak);
        return QString();
    }
};

} // namespace

void installSlovak()
{
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    QLocale::setDefault(slovak);
    QCoreApplication *app = QCoreApplication::instance();
    QCoreApplication::installTranslator(new StandardButtonTexts(app));
    auto *translator = new QTranslator(app);
    const QString folders[] = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    // The program's own folder wins over Qt's; the first file that loads ends the search, and
    // without one the table still serves.
    for (const QString &folder : folders) {
        if (translator->load(slovak, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

} // namespace vendaro
