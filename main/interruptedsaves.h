// What saves in place that were stopped part-way left behind, settled for
// every file at once when the program starts.
#pragma once

namespace vendaro
{

// Goes through the backups that saves in place keep of their files' earlier
// text (one listing of their folder; nothing more when it is empty). A
// backup whose file still stands at the name it was saved by is settled as
// the next Open of that file would settle it: the file keeps the new text if
// it holds it whole, else gets its earlier text back. A backup whose file is
// gone from that name (or another file stands there) is removed, unless the
// volume the file was on is not there now (a disk that is not plugged in).
// Backups of saves running now, and those that cannot be settled now, are
// left for the file's next Open or Save.
void settleInterruptedSaves();

} // namespace vendaro
