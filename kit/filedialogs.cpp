#include "kit/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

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
#endif
        setUp(dialog);
    }
    return dialog;
}

} // namespace vendaro
