// Whether a file holds an icon as Windows takes it for a medium: an icon
// file (.ico), or a program or library (.exe, .dll) holding an icon group at
// the given index. Our own reader of the two formats, since Qt reads neither
// a program's resources nor icon files without the GUI library: every
// offset and count is checked against the bytes before it is followed, the
// resource tree is walked to its three fixed levels only, and nothing is
// read beyond what it was given.
#pragma once

#include <QByteArrayView>

namespace vendaro
{

enum class IconVerdict {
    Icon,          // the icon is there
    NotAnIcon,     // neither an icon file nor a program or library
    NoIconGroup,   // a program or library without any icon group
    NoSuchIcon,    // no icon group at the index (or with the resource number)
    DamagedIcon,   // the icon file or the group is cut short or broken
    DamagedProgram // a program or library whose headers or resources are broken
};

struct IconFinding {
    IconVerdict verdict = IconVerdict::NotAnIcon;
    bool program = false; // read as a program or library (else as an icon file)
    int groups = 0;       // icon groups of a program or library
    int images = 0;       // images of the icon found
};

// `index` as written after the comma of "icon=file,index": 0 and up count
// the program's icon groups in the order of its resource directory; a
// negative one names the group whose resource number is -index. An icon
// file holds a single icon, index 0.
IconFinding findIcon(QByteArrayView file, int index = 0);

} // namespace vendaro
