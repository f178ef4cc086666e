/*
 * Stands in for the user's dialogs in window tests. Each open or save request takes the next
 * prepared file name, and an empty name, which reads as cancelled, once none are left. Each
 * message box is recorded, and the answer is chosen by whether Yes is offered. Captions, filters
 * and proposed names are collected so a test can check what the window asked.
 */
#pragma once
// The user's answers for the window tests: file names and buttons given in
// advance, every question and message recorded.

#include "gui/userdialogs.h"

#include <QList>
#include <QStringList>

namespace vokalotest {

class ScriptedDialogs : public gui::UserDialogs {
  public:
    struct Message {
        QMessageBox::Icon icon;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
    };
    QStringList openAnswers; // taken in order; none left: cancelled
    QStringList saveAnswers;
    // Given only to messages that offer Yes; any other message gets Ok whatever this holds.
    QMessageBox::StandardButton questionAnswer = QMessageBox::Yes;
    QList<Message> messages;
    QStringList openCaptions, openFilters, saveCaptions, proposedNames;

    QString OpenFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override {
        openCaptions << caption;
        openFilters << filter;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString&, const QString& proposedName,
                         const QString&) override {
        saveCaptions << caption;
        proposedNames << proposedName;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) override {
        messages.append({icon, caption, text, buttons});
        return buttons.testFlag(QMessageBox::Yes) ? questionAnswer : QMessageBox::Ok;
    }
    // Empties only the records: queued file answers and questionAnswer stay as they are.
    void Clear() {
        messages.clear();
        openCaptions.clear();
        openFilters.clear();
        saveCaptions.clear();
        proposedNames.clear();
    }
};

} // namespace vokalotest
