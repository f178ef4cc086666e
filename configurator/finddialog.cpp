/*
 * Searches a fixed list of shown fields by caption or value and lets the user jump to one. Filter
 * rebuilds the match list on every change of the text, storing each match's index in fields_ as
 * user data. Moving the current item emits PageChosen and FieldChosen for that field. Activating
 * an item closes the dialog.
 */
#include "configurator/finddialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ostrel {

TFindDialog::TFindDialog(std::vector<config::ShownField> fields, std::function<QString(int)> pageName,
                         QWidget* parent)
    : QDialog(parent), fields_(std::move(fields)), pageName_(std::move(pageName)) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Найти"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* caption =
        new QLabel(QStringLiteral("Название поля или значение (номер телефона, имя, код ключа):"), this);
    layout->addWidget(caption);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("FindText"));
    text_->setClearButtonEnabled(true);
    caption->setBuddy(text_);
    layout->addWidget(text_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("MatchList"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Страница"), QStringLiteral("Поле"), QStringLiteral("Значение")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    // Not auto-default, so Enter in the text goes to the returnPressed handler instead of pressing
    // Закрыть.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(text_, &QLineEdit::textChanged, this, &TFindDialog::Filter);
    // Runs on every change of the current item, by mouse or keyboard, so the window follows the
    // user through the matches.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item == nullptr)
            return;
        const int row = item->data(0, Qt::UserRole).toInt();
        if (row >= 0 && size_t(row) < fields_.size()) {
            const config::ShownField& f = fields_[size_t(row)];
            emit PageChosen(f.page);
            emit FieldChosen(f.page, int(f.field), f.record);
        }
    });
    // A double click or Enter on a match closes the list, leaving the user
    // at the control.
    connect(list_, &QTreeWidget::itemActivated, this, &QDialog::accept);
    // Enter in the text goes to the first match.
    connect(text_, &QLineEdit::returnPressed, this, [this] {
        // Making the first match current runs the handler above, which shows its field.
        if (list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(0));
    });
    resize(680, 400);
}

void TFindDialog::Filter() {
    const QString query = text_->text().trimmed();
    // Signals are blocked during the rebuild, so clearing and adding items emits no field choices.
    const QSignalBlocker blocker(list_);
    list_->clear();
    // An empty or all-blank query lists nothing.
    if (query.isEmpty())
        return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const config::ShownField& f = fields_[i];
        const QString caption = QString::fromStdString(f.caption);
        const QString value = QString::fromStdString(f.value);
        // A match is a case-insensitive substring of either the caption or the value: the query
        // "key" matches the value "KEY3".
        if (!caption.contains(query, Qt::CaseInsensitive) && !value.contains(query, Qt::CaseInsensitive))
            continue;
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, pageName_ ? pageName_(f.page) : QString());
        item->setText(1, caption);
        item->setText(2, value);
        item->setData(0, Qt::UserRole, int(i));
    }
}

} // namespace ostrel
