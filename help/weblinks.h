// The program's fixed web addresses and the command line that opens one.
#pragma once

#include <QString>

namespace vendaro
{

// The program's home page: full address with scheme.
extern const QString ProgramPageAddress;
// The maker's site: host alone, no scheme or path.
extern const QString MakerSiteAddress;
// The maker's contact address, shown only.
extern const QString MakerMailAddress;
// The menu item that opens the maker's site (access key on its first letter).
extern const QString MakerSiteMenuText;
// Credits of the about box.
extern const QString DeveloperCredit; // nickname " - " full name
extern const QString DesignerName;
// The example web address of the wizard's hints.
extern const QString ExampleWebAddress;

// "cmd.exe /c \"start <address>\""
QString webCommandLine(const QString &address);

// ProgramPageAddress without its scheme.
QString withoutScheme(const QString &address);
// ProgramPageAddress without its scheme and the first part of its host name.
QString withoutSchemeAndFirstHostPart(const QString &address);

} // namespace vendaro
