/*
 * Holds the fixed addresses and credits, and derives from an address its opening command and its
 * shortened display forms. The helpers only cut or join text; none checks that the address is well
 * formed.
 */
#include "weblinks.h"

namespace vendaro
{

const QString ProgramPageAddress = QStringLiteral("http://www.tatra.example/programs");
const QString MakerSiteAddress = QStringLiteral("www.tatra.example");
const QString MakerMailAddress = QStringLiteral("vendaro@tatra.example");
const QString MakerSiteMenuText = QStringLiteral("&Tatrasoft");
const QString DeveloperCredit = QStringLiteral(u"kamo - Kamil Horváth");
const QString DesignerName = QStringLiteral(u"Zuzana Kráľová");
const QString ExampleWebAddress = QStringLiteral("www.example.com");

QString webCommandLine(const QString &address)
{
    return QStringLiteral("cmd.exe /c \"start ") + address + u'"';
}

QString withoutScheme(const QString &address)
{
    const qsizetype scheme = address.indexOf(u"://");
    return scheme < 0 ? address : address.mid(scheme + 3);
}

QString withoutSchemeAndFirstHostPart(const QString &address)
{
    const QString rest = withoutScheme(address);
    const qsizetype hostEnd = rest.indexOf(u'/');
    const qsizetype dot = rest.indexOf(u'.');
    // A dot after the first slash belongs to the path, so "localhost/a.html" stays whole.
    if (dot < 0 || (hostEnd >= 0 && dot > hostEnd))
        return rest;
    return rest.mid(dot + 1);
}

} // namespace vendaro
