#include "documentfile.h"

#include "codepage.h"
#include "documentfile_p.h"
#include "documenttext.h"
#include "filelinks.h"
#include "memoryleft.h"

#include <QHash>
#include <QList>

#include <cstring>
#include <limits>

namespace vendaro
{

namespace
{

QString unfitUtf16Reason()
{
    return QStringLiteral("The file is UTF-16 text with characters that Windows-1250 cannot store");
}

bool startsWithUtf16Mark(QByteArrayView bytes)
{
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

enum class Utf16 { Converted, NotUtf16, Unfit };

// A UTF-16 file with a byte-order mark whose every character fits the code
// page, converted to the code page. NotUtf16 when the file is no UTF-16 text
// (no mark, an odd length) or holds a NUL character; Unfit when a character
// has no byte in the code page.
Utf16 convertUtf16(QByteArrayView bytes, QByteArray &converted)
{
    if (!startsWithUtf16Mark(bytes) || bytes.size() % 2 != 0)
        return Utf16::NotUtf16;
    const bool littleEndian = bytes[0] == '\xFF';
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    converted.resize((bytes.size() - 2) / 2);
    for (qsizetype i = 2, o = 0; i < bytes.size(); i += 2, ++o) {
        const char16_t ch =
            littleEndian ? char16_t(p[i] | p[i + 1] << 8) : char16_t(p[i] << 8 | p[i + 1]);
        if (ch == 0)
            return Utf16::NotUtf16;
        // No character outside the basic plane fits, so a surrogate, paired
        // or not, refuses the file.
        if (!cp1250::fits(ch))
            return Utf16::Unfit;
        converted[o] = cp1250::encode(ch);
    }
    return Utf16::Converted;
}

// The document made of a file's bytes: the bytes themselves, or their
// conversion from UTF-16, once the editor is known to have room for them.
QByteArray takeIn(const QString &path, QByteArray bytes)
{
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())) != nullptr) {
        QByteArray converted;
        switch (convertUtf16(bytes, converted)) {
        case Utf16::Converted:
            break;
        case Utf16::NotUtf16:
            throw FileError(cannotOpenText(path, fileparts::nulCharacterReason()));
        case Utf16::Unfit:
            throw FileError(cannotOpenText(path, unfitUtf16Reason()));
        }
        bytes = std::move(converted);
    }
    const EditorExtent extent = editorExtent(bytes);
    if (!editorCanHold(extent.characters, extent.lineEnds, extent.longestLine))
        throw fileparts::capacityError();
    return bytes;
}

// ---- What the editor costs -------------------------------------------------------

// What holding a text costs the editor, measured as the growth of the
// program's peak address space when it opens, shows and lays out a file:
// about 5 bytes for every character (the file's bytes, their conversion and
// the editor's own copy) and 200 bytes for every line (the editor's record
// of the block and its layout); a fifth more here to be safe, and a part for
// showing the editor at all. bench/run.sh reports the figures.
constexpr qint64 CharacterCost = 6;
constexpr qint64 LineCost = 240;
constexpr qint64 FixedCost = qint64(16) << 20;
constexpr qint64 PasteCost = 2;
// Laying out one line costs about 40 bytes more for each of its characters
// (the line broken to the editor's width: every piece of it and every glyph
// of it recorded), so the longest line counts that much again, with the
// same fifth to spare.
constexpr qint64 LongLineCost = 48;
// The time to lay out one line grows with its length times the length of
// its words that are wider than the editor: a line of 125,000 characters
// with no blank took 1.0 s to open, one of 250,000 took 4.3 s, and ten words
// of 100,000 characters 48 s (probe_program opentime in bench/). A line
// longer than this, which at worst opens in about 1.3 s, is refused.
constexpr qint64 MaxLineLength = 150000;
// The editor counts its positions in int.
constexpr qint64 MaxCharacters = std::numeric_limits<int>::max() - 1;

} // namespace

namespace fileparts
{

QString trimReason(QString text)
{
    qsizetype n = text.size();
    while (n > 0) {
        const QChar c = text.at(n - 1);
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'.')
            break;
        --n;
    }
    text.truncate(n);
    return text;
}

QString nulCharacterReason()
{
    return QStringLiteral("The file contains NUL characters, so it is not a single-byte text file");
}

QString notAFileReason()
{
    return QStringLiteral("It is a device or another special file, not a file");
}

QString inUseReason()
{
    return QStringLiteral("It is in use by another running copy of the program");
}

QString shortReadReason()
{
    return QStringLiteral("The file system gave fewer bytes than the file holds");
}

QString interruptedSaveReason(const QString &reason)
{
    return QStringLiteral(
               "A save of this file was interrupted and its earlier text cannot be put back: %1")
        .arg(reason);
}

FileError capacityError()
{
    return FileError(memoCapacityText());
}

bool zeroRefusesFile(QByteArrayView readSoFar, qsizetype fresh)
{
    return readSoFar.size() >= 2 && !startsWithUtf16Mark(readSoFar) &&
           std::memchr(readSoFar.data() + readSoFar.size() - fresh, 0, size_t(fresh)) != nullptr;
}

namespace
{

std::function<void(InPlaceStep)> &inPlaceStepHook()
{
    static std::function<void(InPlaceStep)> hook;
    return hook;
}

} // namespace

QByteArray inPlaceBackupMagic()
{
    return QByteArrayLiteral("vendaro2 earlier text of a save in place");
}

// Qt's own hash with a fixed seed rather than a digest: a 16 MiB file is
// hashed in a few milliseconds where SHA-256 took 100. Should it differ for
// the same bytes (another build), the earlier text goes back, which is still
// one of the two.
QByteArray newTextDigest(QByteArrayView bytes)
{
    return QByteArray::number(quint64(qHashBits(bytes.data(), size_t(bytes.size()), 0)), 16);
}

QByteArray inPlaceBackupHeader(const InPlaceBackup &backup)
{
    return inPlaceBackupMagic() + "\nborn " + backup.born + "\nnew " +
           QByteArray::number(backup.newSize) + ' ' + backup.newDigest + "\nearlier " +
           QByteArray::number(backup.earlierSize) + "\nfile " +
           backup.file.toUtf8().toPercentEncoding() + '\n';
}

qsizetype readInPlaceBackup(QByteArrayView content, InPlaceBackup &backup)
{
    QList<QByteArrayView> lines;
    qsizetype at = 0;
    while (lines.size() < 5) {
        const qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            return -1;
        lines << content.sliced(at, end - at);
        at = end + 1;
    }
    if (lines[0] != inPlaceBackupMagic() || !lines[1].startsWith("born ") ||
        !lines[2].startsWith("new ") || !lines[3].startsWith("earlier ") ||
        !lines[4].startsWith("file "))
        return -1;
    const QList<QByteArray> newText = lines[2].sliced(4).toByteArray().split(' ');
    bool sizesRead = newText.size() == 2;
    backup.born = lines[1].sliced(5).toByteArray();
    backup.newSize = sizesRead ? newText[0].toLongLong(&sizesRead) : 0;
    backup.newDigest = newText.value(1);
    bool earlierRead = false;
    backup.earlierSize = lines[3].sliced(8).toLongLong(&earlierRead);
    backup.file =
        QString::fromUtf8(QByteArray::fromPercentEncoding(lines[4].sliced(5).toByteArray()));
    // Only whole backups are ever marked as such.
    if (!sizesRead || !earlierRead || content.size() - at != backup.earlierSize)
        return -1;
    return at;
}

void setInPlaceStepHookForTesting(std::function<void(InPlaceStep)> hook)
{
    inPlaceStepHook() = std::move(hook);
}

void reachInPlaceStep(InPlaceStep step)
{
    if (const auto &hook = inPlaceStepHook())
        hook(step);
}

} // namespace fileparts

QString cannotOpenText(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(fileparts::fullNativePath(path), reason);
}

QString cannotCreateText(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(fileparts::fullNativePath(path), reason);
}

QString streamWriteErrorText()
{
    return QStringLiteral("Stream write error");
}

QByteArray readDocumentFile(const QString &path)
{
    return takeIn(path, fileparts::readFileBytes(path));
}

QString memoCapacityText()
{
    return QStringLiteral("Text exceeds memo capacity");
}

qint64 maxLineLength()
{
    return MaxLineLength;
}

bool editorCanHold(qint64 characters, qint64 lines, qint64 longestLine, qint64 held, bool pasted)
{
    if (characters < 0 || lines < 0 || longestLine < 0 || characters > MaxCharacters - held ||
        longestLine > MaxLineLength)
        return false;
    const qint64 cost = CharacterCost * characters + LineCost * lines + LongLineCost * longestLine;
    return (pasted ? PasteCost * cost : cost) + FixedCost <= availableMemory();
}

} // namespace vendaro
