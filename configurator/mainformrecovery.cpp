// The window's recovery copy, one step to take back per control edit, and
// the way from a find match or a check finding to its control.

#include "configurator/mainform.h"

#include "configurator/core/cntfile.h"
#include "configurator/core/recoverycopy.h"
#include "gui/recoverywriter.h"
#include "gui/undoactions.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

namespace ostrel {

namespace {

const QString kRecoveryCaption = QStringLiteral("Восстановление конфигурации");
const QString kRecoveryQuestion =
    QStringLiteral("Восстановить изменения, не сохранённые при последнем завершении программы?");

} // namespace

void TForm1::StartRecovery(const std::string& path) {
    if (closed_ || recovery_ != nullptr)
        return;
    recoveryPath_ = path.empty() ? config::RecoveryCopyPath(QDir::currentPath().toStdString()) : path;
    if (recoveryPath_.empty())
        return;
    config::ConfigImage copy;
    if (config::FindRecoveryCopy(recoveryPath_, Image(), copy) == config::RecoveryFound::Differs) {
        if (dialogs_.Ask(this, QMessageBox::Question, kRecoveryCaption, kRecoveryQuestion,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
            // One step, which Отменить takes back to the working file.
            StorePage(SelectedIndex());
            document_.Replace(copy, config::ChangeKind::Recovery);
            ShowPage(SelectedIndex());
            MirrorKeyTable();
        } else {
            config::RemoveRecoveryCopy(recoveryPath_);
        }
    }
    // Written only from here on, so that the copy offered stays as it was
    // until it was answered.
    const std::string target = recoveryPath_;
    recovery_ = new gui::RecoveryWriter(
        [this] {
            // The window's part: a copy of the image with the page shown as
            // it stands; the writer's thread does the file work.
            return config::CntFileBytes(pages_->WithPageStored(SelectedIndex()));
        },
        [target](const std::string& bytes) { return config::WriteRecoveryCopy(target, bytes); }, this);
    recovery_->setObjectName(QStringLiteral("RecoveryWriter"));
    document_.Listen([this](const config::DocumentChange&) {
        if (recovery_ != nullptr)
            recovery_->Changed();
    });
}

void TForm1::FinishRecovery(bool saved) {
    if (recovery_ == nullptr)
        return;
    recovery_->Stop();
    if (saved)
        config::RemoveRecoveryCopy(recoveryPath_);
    else
        // default.cnt could not be written: the copy keeps what it lost.
        config::WriteRecoveryCopy(recoveryPath_, config::CntFileBytes(Image()));
}

void TForm1::WatchPageControls(QWidget* panel) {
    const auto finished = [this, panel] { StoreFromControl(panel); };
    const auto edited = [this] {
        if (recovery_ != nullptr)
            recovery_->Changed();
    };
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            connect(spin, &QSpinBox::editingFinished, this, finished);
            connect(spin, &QSpinBox::valueChanged, this, edited);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // activated: a choice of the user's, never one made by showing a page.
            connect(list, &QComboBox::activated, this, finished);
            connect(list, &QComboBox::activated, this, edited);
            if (QLineEdit* text = list->lineEdit()) {
                connect(text, &QLineEdit::editingFinished, this, finished);
                connect(text, &QLineEdit::textEdited, this, edited);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The edits inside up-downs and lists are theirs.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            connect(edit, &QLineEdit::editingFinished, this, finished);
            connect(edit, &QLineEdit::textEdited, this, edited);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w);
                   button != nullptr && button->isCheckable()) {
            connect(button, &QAbstractButton::clicked, this, finished);
            connect(button, &QAbstractButton::clicked, this, edited);
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            // A drag is one edit, stored when the bar is let go; a key or a
            // click beside the handle is one edit, stored once the bar has
            // moved (queued: the step is taken before the value is set).
            connect(slider, &QSlider::sliderReleased, this, finished);
            connect(
                slider, &QSlider::actionTriggered, this,
                [slider, finished](int) {
                    if (!slider->isSliderDown())
                        finished();
                },
                Qt::QueuedConnection);
            connect(slider, &QSlider::valueChanged, this, edited);
        } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
            // The key table is stored with its page: a presented key and a
            // row moved write several cells one after the other, and a step
            // between them would hold half a change.
            connect(grid, &QTableWidget::itemChanged, this, edited);
        }
    }
}

void TForm1::StoreFromControl(const QWidget* panel) {
    // A control of a panel no longer in front (the focus left it as another
    // page came up) was stored with its page.
    if (destroying_ || closed_ || transfer_ != nullptr || FrontPanel() != panel)
        return;
    StorePage(SelectedIndex());
}

void TForm1::ShowField(int index, config::FieldId field, int record) {
    SelectIndex(index);
    if (QWidget* control = pages_->ControlFor(index, field, record)) {
        // Under a list still open the control gets the focus when the window
        // is active again.
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

} // namespace ostrel
