#pragma once
// The user's answers: file names, questions and messages. Every window and
// page asks through this interface, so that the window tests stand in for the
// user with one scripted implementation (tests/support) instead of real modal
// dialogs.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace gui {

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // An empty name means the dialog was cancelled. folder: where the dialog
    // starts ("" for the current folder); proposedName: the name filled in.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& proposedName, const QString& filter) = 0;
    // A modal message box with the given icon and buttons; the button pressed.
    virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons) = 0;
    // The same with the button that Enter presses; by default as Message.
    virtual QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
        (void)defaultButton;
        return Message(parent, icon, caption, text, buttons);
    }
    // A modal warning with an OK button.
    void Warning(QWidget* parent, const QString& caption, const QString& text) {
        Message(parent, QMessageBox::Warning, caption, text, QMessageBox::Ok);
    }
};

// The real dialogs: QFileDialog and QMessageBox, in Russian.
UserDialogs& SystemDialogs();

} // namespace gui
