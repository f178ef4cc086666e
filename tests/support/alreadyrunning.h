#pragma once
// The box a window shows when another start of its program asks it to
// ("Программа уже запущена"): owned by the window, which stays usable; one
// box however many starts ask; a new one once it is closed. Checked the same
// way for both programs. The caller checks QTest::currentTestFailed() after.

#include "gui/programwindow.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QtTest>

namespace testsupport {

// The box was asked for (by ShowAlreadyRunning or another start's request).
inline void CheckAlreadyRunningBox(gui::ProgramWindow& form, const QString& title) {
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = form.findChild<QMessageBox*>("AlreadyRunningBox")) != nullptr);
    QCOMPARE(box->text(), QStringLiteral("Программа уже запущена"));
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->parentWidget(), &form);
    QTRY_VERIFY(box->isVisible());
    // A flood of later starts: still one box, brought forward.
    for (int i = 0; i < 2000; ++i)
        form.ShowAlreadyRunning();
    QCoreApplication::processEvents();
    QCOMPARE(form.findChildren<QMessageBox*>("AlreadyRunningBox").size(), 1);
    box->accept();
    QVERIFY(form.isVisible());
    // Once it is closed, the next request shows a new one.
    QTRY_VERIFY(form.findChild<QMessageBox*>("AlreadyRunningBox") == nullptr);
    form.ShowAlreadyRunning();
    QTRY_VERIFY(form.findChild<QMessageBox*>("AlreadyRunningBox") != nullptr);
    form.findChild<QMessageBox*>("AlreadyRunningBox")->accept();
}

} // namespace testsupport
