/*
 * Finds or builds a window's Правка menu and fills it with undo and redo actions. AddUndoActions
 * names the actions EditUndo and EditRedo, and UpdateUndoActions finds them again by those names
 * through findChild, so calling it before the actions exist changes nothing. EditMenu reuses a
 * menu named MenuEdit and makes one only when there is none.
 */
#include "gui/undoactions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace gui {

void UpdateUndoActions(QMainWindow& window, bool canUndo, bool canRedo) {
    if (auto* undo = window.findChild<QAction*>(QStringLiteral("EditUndo")))
        undo->setEnabled(canUndo);
    if (auto* redo = window.findChild<QAction*>(QStringLiteral("EditRedo")))
        redo->setEnabled(canRedo);
}

QMenu* EditMenu(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    if (auto* edit = bar->findChild<QMenu*>(QStringLiteral("MenuEdit")))
        return edit;
    auto* edit = new QMenu(QStringLiteral("Правка"), bar);
    edit->setObjectName(QStringLiteral("MenuEdit"));
    // Right after Файл, before whatever menus follow it.
    const QList<QAction*> menus = bar->actions();
    const QMenu* file = bar->findChild<QMenu*>(QStringLiteral("MenuFile"));
    // With a bar of [Файл, Вид], Файл is at 0 and the new menu goes before menus[1]. If Файл is
    // last or missing (index -1), the null position appends the menu at the end.
    const qsizetype at = file != nullptr ? menus.indexOf(file->menuAction()) : -1;
    bar->insertMenu(at >= 0 && at + 1 < menus.size() ? menus[at + 1] : nullptr, edit);
    return edit;
}

UndoActions AddUndoActions(QMenu* menu, QMainWindow& window, std::function<void()> undo,
                           std::function<void()> redo) {
    UndoActions actions;
    // The window owns both actions, so findChild on the window finds them wherever the menu sits.
    actions.undo = new QAction(QStringLiteral("Отменить"), &window);
    actions.undo->setObjectName(QStringLiteral("EditUndo"));
    actions.undo->setToolTip(QStringLiteral("Отменить последнее изменение"));
    actions.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actions.redo = new QAction(QStringLiteral("Повторить"), &window);
    actions.redo->setObjectName(QStringLiteral("EditRedo"));
    actions.redo->setToolTip(QStringLiteral("Повторить отменённое изменение"));
    actions.redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The window is the context object, so the connections are dropped once the window is
    // destroyed.
    QObject::connect(actions.undo, &QAction::triggered, &window, std::move(undo));
    QObject::connect(actions.redo, &QAction::triggered, &window, std::move(redo));
    menu->addAction(actions.undo);
    menu->addAction(actions.redo);
    // Both start disabled, since a fresh document has no history yet.
    actions.undo->setEnabled(false);
    actions.redo->setEnabled(false);
    return actions;
}

} // namespace gui
