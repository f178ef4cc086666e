// The window's list of differences with the controller and its history of
// transfers: what a run read from the controller is kept for the list, and
// every successful run leaves a copy of the configuration written or read.

#include "configurator/mainform.h"

#include "common/history.h"
#include "configurator/core/cntfile.h"
#include "configurator/differencesdialog.h"
#include "configurator/fieldtools.h"
#include "configurator/readdata.h"
#include "gui/historydialog.h"
#include "gui/startarguments.h"
#include "gui/undoactions.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

namespace ostrel {

void TForm1::BuildExtraActions(QMenu* file, QMenu* controller) {
    History1 = new QAction(QStringLiteral("История..."), this);
    History1->setObjectName(QStringLiteral("History1"));
    History1->setToolTip(QStringLiteral("Конфигурации, записанные в контроллер и считанные из него"));
    connect(History1, &QAction::triggered, this, &TForm1::HistoryExecute);
    // After the file actions, before the separator and Закрыть.
    const QList<QAction*> actions = file->actions();
    const qsizetype save = actions.indexOf(FileSave1);
    file->insertAction(save >= 0 && save + 1 < actions.size() ? actions[save + 1] : nullptr, History1);

    Differences1 = new QAction(QStringLiteral("Различия с контроллером..."), this);
    Differences1->setObjectName(QStringLiteral("Differences1"));
    Differences1->setToolTip(
        QStringLiteral("Поля, в которых текущая конфигурация отличается от конфигурации контроллера"));
    Differences1->setEnabled(false);
    connect(Differences1, &QAction::triggered, this, &TForm1::DifferencesExecute);
    controller->addSeparator();
    controller->addAction(Differences1);
    BuildUndoActions();
    fieldTools_ = new TFieldTools(*this, dialogs_, file, controller);
}

void TForm1::BuildUndoActions() {
    // Правка opens with "Отменить" and "Повторить". The page shown is stored
    // first, so that what was just typed is the change taken back.
    gui::AddUndoActions(
        gui::EditMenu(*this), *this,
        [this] {
            StorePage(SelectedIndex());
            document_.Undo();
        },
        [this] {
            StorePage(SelectedIndex());
            document_.Redo();
        });
    document_.Listen([this](const config::DocumentChange& change) {
        if (change.kind == config::ChangeKind::Undo || change.kind == config::ChangeKind::Redo)
            ShowPage(SelectedIndex());
        gui::UpdateUndoActions(*this, document_.CanUndo(), document_.CanRedo());
    });
}

void TForm1::TransferFinished(gktlink::TransferMode mode, const TReadData& run) {
    const gktlink::TransferOutcome outcome = run.Outcome();
    const config::ControllerImage& read = run.ControllerRead();
    // A run that read blocks from the controller and came to its end tells
    // what the controller holds; a broken one keeps the previous picture.
    const bool ended = outcome == gktlink::TransferOutcome::Success ||
                       outcome == gktlink::TransferOutcome::Different ||
                       outcome == gktlink::TransferOutcome::Mismatch;
    if (ended && !read.Empty()) {
        controller_ = read;
        Differences1->setEnabled(true);
    }
    if (outcome != gktlink::TransferOutcome::Success)
        return;
    // What was written, or what was read; a history that cannot be written
    // never spoils the run.
    const config::ConfigImage& copy = mode == gktlink::TransferMode::Program ? document_.Image() : read.image;
    history::Record(history::Kind::Configuration, gui::HistoryOperation(mode),
                    StatusPanelText(2).toStdString(), portName_, config::CntFileBytes(copy));
}

void TForm1::DifferencesExecute() {
    if (controller_.Empty() || TransferRunning())
        return;
    // The page on screen counts as it is.
    const int selected = SelectedIndex();
    StorePage(selected);
    TDifferencesDialog dialog(
        document_, controller_,
        [this](int index) {
            return index >= 0 && size_t(index) < nodes_.size() ? nodes_[size_t(index)]->text(0) : QString();
        },
        this);
    connect(&dialog, &TDifferencesDialog::PageChosen, this, [this](int index) { SelectIndex(index); });
    connect(&dialog, &TDifferencesDialog::ValuesTaken, this, [this] {
        ShowPage(SelectedIndex());
        MirrorKeyTable();
    });
    emit DifferencesDialogOpened(&dialog);
    dialog.exec();
}

} // namespace ostrel
