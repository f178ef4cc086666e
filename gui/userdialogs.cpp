#include "gui/userdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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

void Prepare(QFileDialog& dialog, const QString& folder, const QString& filter) {
    // Qt's own dialog everywhere, so that it speaks Russian on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
