#include "kit/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace vendaro
{

namespace
{

// The sizes and dates of the file dialog's list in Slovak: Qt's file model
// gives them in the system's language, whatever the program's, and counts
// bytes with one plural ("70 bajty") where Slovak has three. A proxy of our
// own is the one place to change what Qt's file dialog shows.
class SlovakFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        const int column = index.column();
        if (role != Qt::DisplayRole || !files || (column != 1 && column != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
        if (column == 3)
            return slovak.toString(files->lastModified(source), QLocale::ShortFormat);
        if (info.isDir())
            return QIdentityProxyModel::data(index, role);
        const qint64 bytes = files->size(source);
        if (bytes >= 1024)
            return slovak.formattedDataSize(bytes);
        // 1 bajt, 2 to 4 bajty, 0 and 5 or more bajtov.
        const char16_t *unit = bytes == 1                 ? u"bajt"
                               : bytes >= 2 && bytes <= 4 ? u"bajty"
                                                          : u"bajtov";
        return QString::number(bytes) + u' ' + QString::fromUtf16(unit);
    }
};

// Qt sizes the list's size and date columns for English texts ("128.88 GB",
// "10/29/81 02:02PM"); the Slovak ones are longer and would end in "…". A
// column already wider, as the user may have left it, stays as it is.
void widenDetailColumns(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    const QFontMetrics metrics(view->font());
    // An item's text keeps the focus frame's margin and a pixel on each side.
    const int margins =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const auto widen = [&](int column, const QStringList &longest) {
        int width = 0;
        for (const QString &text : longest)
            width = std::max(width, metrics.horizontalAdvance(text) + margins);
        if (view->header()->sectionSize(column) < width)
            view->header()->resizeSection(column, width);
    };
    widen(1, {QStringLiteral("1023 bajtov"), slovak.formattedDataSize(1024 * 1024 - 1),
              slovak.formattedDataSize((qint64(1) << 40) - 1)});
    widen(3,
          {slovak.toString(QDateTime(QDate(2028, 12, 28), QTime(20, 28)), QLocale::ShortFormat)});
}

} // namespace

// Start-up trick: a file dialog starts reading folders as soon as it
// exists, so each is made at its first use; the README ("Performance")
// gives it no figure, as the start-up probe opens no dialog.
QFileDialog *fileDialogAtFirstUse(QFileDialog *&dialog, QWidget *owner,
                                  const std::function<void(QFileDialog *)> &setUp)
{
    if (!dialog) {
        dialog = new QFileDialog(owner);
#ifndef Q_OS_WIN
        // (Windows' own dialog speaks the system's language.)
        dialog->setProxyModel(new SlovakFileDetails(dialog));
        widenDetailColumns(dialog);
#endif
        setUp(dialog);
    }
    return dialog;
}

} // namespace vendaro
