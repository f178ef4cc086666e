// The real dialogs behind gui::UserDialogs: QFileDialog and QMessageBox.
// Stands here until the shared Qt layer provides them.

#include "gui/userdialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace gui {
namespace {

// QtDialogs builds each dialog on the stack and runs it modally with exec(), so every call blocks
// until the user closes it and nothing outlives the call.
class QtDialogs : public UserDialogs {
  public:
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // Cancel or closing the dialog gives an empty QString; value(0) also gives an empty string
        // rather than going out of range when the selection list is empty.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& proposedName, const QString& filter) override {
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The window asks about replacing a file itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // With an empty proposed name the dialog keeps its own default in the name field.
        if (!proposedName.isEmpty())
            dialog.selectFile(proposedName);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) override {
        QMessageBox box(icon, caption, text, buttons, parent);
        return QMessageBox::StandardButton(box.exec());
    }
};

} // namespace

// One function-local instance, built on the first call and kept until program exit, is shared by
// every caller.
UserDialogs& SystemDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}

} // namespace gui
