// The language of what Qt itself shows: file dialogs, the text fields'
// context menus, the standard buttons.
#pragma once

namespace vendaro
{

// Makes Slovak the program's language: Qt's own Slovak texts, read from the
// folder "translations" beside the program (where the Windows build ships
// them) or from Qt's own translations folder, and Slovak formats of dates and
// numbers. Without the file, Qt's texts stay English.
void installSlovak();

} // namespace vendaro
