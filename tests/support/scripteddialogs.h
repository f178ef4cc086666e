#pragma once
// The user's answers for the window tests: file names and button presses are
// queued before an action runs; every question and message the window shows
// is recorded with its icon, caption, text and buttons. With nothing queued a
// file dialog is cancelled and a message box is closed without a button.

#include "gui/userdialogs.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace testsupport {

class ScriptedDialogs : public gui::UserDialogs {
  public:
    struct FileRequest {
        bool save;
        QString caption, folder, proposedName, filter;
    };
    struct Message {
        QMessageBox::Icon icon;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
        // The button Enter presses (a question asked with one).
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    QStringList fileAnswers;                          // next file names ("" cancels)
    QList<QMessageBox::StandardButton> buttonAnswers; // next buttons pressed
    QList<FileRequest> fileRequests;
    QList<Message> messages;

    int OpenRequests() const { return Count(false); }
    int SaveRequests() const { return Count(true); }

    QString OpenFileName(QWidget*, const QString& caption, const QString& folder,
                         const QString& filter) override {
        fileRequests.append({false, caption, folder, QString(), filter});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString& folder, const QString& proposedName,
                         const QString& filter) override {
        fileRequests.append({true, caption, folder, proposedName, filter});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) override {
        messages.append({icon, caption, text, buttons});
        if (!buttonAnswers.isEmpty())
            return buttonAnswers.takeFirst();
        // A lone OK is pressed; a question left unanswered counts as closed.
        return buttons == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::NoButton;
    }

    QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        const QMessageBox::StandardButton pressed = Message(parent, icon, caption, text, buttons);
        messages.last().defaultButton = defaultButton;
        return pressed;
    }

  private:
    int Count(bool save) const {
        int n = 0;
        for (const FileRequest& r : fileRequests)
            n += r.save == save ? 1 : 0;
        return n;
    }
};

} // namespace testsupport
