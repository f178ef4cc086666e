#pragma once
// The Правка menu's "Отменить" and "Повторить", for a window whose document
// keeps a history of its changes.

#include <functional>

class QAction;
class QMenu;
class QMainWindow;

namespace gui {

struct UndoActions {
    QAction* undo = nullptr;
    QAction* redo = nullptr;
};

// Enables the window's "Отменить" and "Повторить" when there is something to
// take back or make again.
void UpdateUndoActions(QMainWindow& window, bool canUndo, bool canRedo);

// The window's Правка menu (object name MenuEdit), made right after Файл
// (MenuFile) when the window has none yet.
QMenu* EditMenu(QMainWindow& window);

// Adds "Отменить" (Ctrl+Z) and "Повторить" (Ctrl+Y, Ctrl+Shift+Z) to menu,
// both disabled until UpdateUndoActions says otherwise.
UndoActions AddUndoActions(QMenu* menu, QMainWindow& window, std::function<void()> undo,
                           std::function<void()> redo);

} // namespace gui
