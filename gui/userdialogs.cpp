#include "gui/userdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace gui {

namespace {

// A save dialog that takes only a name in an existing folder, as the user
// would otherwise learn only from a failed save that the folder is not there.
class SaveFileDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo target(files.first());
            if (!target.isDir() && !QFileInfo(target.absolutePath()).isDir()) {
                QMessageBox box(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("Папка \"%1\" не существует.\nПроверьте правильность пути.")
                                    .arg(QDir::toNativeSeparators(target.absolutePath())),
                                QMessageBox::Ok, this);
                box.setObjectName(QStringLiteral("NoSuchFolderBox"));
                box.exec();
                return;
            }
        }
        QFileDialog::accept();
    }
};

// Qt's file list formats sizes and dates in the system locale, which may be
// C ("1.04 KiB", "13 Dec 2026"): these columns are shown the Russian way, as
// the rest of the dialog speaks (the programs' own numbers keep the system's).
class RussianDetails : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        if (index.column() == 3)
            return russian.toString(files->lastModified(source), QLocale::ShortFormat);
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        const qint64 size = files->size(source);
        if (size < 1024)
            return russian.toString(size) + QStringLiteral(" байт");
        return russian.formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
    }
};

void Prepare(QFileDialog& dialog, const QString& folder, const QString& filter) {
    // Qt's own dialog everywhere, so that it speaks Russian on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianDetails(&dialog));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setNameFilter(filter);
    // The extension of the filter ("*.cnt" gives "cnt") completes a bare name.
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star >= 0) {
        const QString rest = filter.mid(star + 2);
        qsizetype end = 0;
        while (end < rest.size() && rest[end].isLetterOrNumber())
            ++end;
        dialog.setDefaultSuffix(rest.left(end));
    }
}

QString Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

class System : public UserDialogs {
  public:
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        QFileDialog dialog(parent, caption);
        dialog.setObjectName(QStringLiteral("OpenDialog1"));
        Prepare(dialog, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return Run(dialog);
    }

    QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& proposedName, const QString& filter) override {
        SaveFileDialog dialog(parent, caption);
        dialog.setObjectName(QStringLiteral("SaveDialog1"));
        Prepare(dialog, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The windows ask about replacing a file themselves.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!proposedName.isEmpty())
            dialog.selectFile(QFileInfo(proposedName).fileName());
        return Run(dialog);
    }

    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) override {
        QMessageBox box(icon, caption, text, buttons, parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        QMessageBox box(icon, caption, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

} // namespace

UserDialogs& SystemDialogs() {
    static System dialogs;
    return dialogs;
}

} // namespace gui
