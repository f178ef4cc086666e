/*
 * Lists configuration findings in a modal dialog: a summary count above, a three-column list, and
 * a label below that shows the current finding's full text. Moving the current row emits
 * PageChosen and then FieldChosen, so the window can show the finding's page and focus its
 * control. Activating a row accepts the dialog; Close rejects it. findings_ is kept so that each
 * row can be mapped back to its finding.
 */
#include "configurator/checksdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ostrel {

TChecksDialog::TChecksDialog(std::vector<config::Finding> findings, std::function<QString(int)> pageName,
                             QWidget* parent)
    : QDialog(parent), findings_(std::move(findings)) {
    setObjectName(QStringLiteral("ChecksDialog"));
    setWindowTitle(QStringLiteral("Проверка конфигурации"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    int errors = 0;
    for (const config::Finding& f : findings_)
        errors += f.severity == config::Severity::Error ? 1 : 0;
    const int warnings = int(findings_.size()) - errors;
    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("Summary"));
    summary->setWordWrap(true);
    summary->setText(findings_.empty() ? QStringLiteral("Замечаний нет.")
                                       : QStringLiteral("Ошибок: %1, предупреждений: %2. Выберите строку, "
                                                        "чтобы увидеть страницу.")
                                             .arg(errors)
                                             .arg(warnings));
    layout->addWidget(summary);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("FindingList"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setWordWrap(true);
    list_->setHeaderLabels(
        {QStringLiteral("Страница"), QStringLiteral("Важность"), QStringLiteral("Замечание")});
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (size_t i = 0; i < findings_.size(); ++i) {
        const config::Finding& f = findings_[i];
        auto* item = new QTreeWidgetItem(list_);
        // When pageName is empty, the page column stays blank.
        item->setText(0, pageName ? pageName(f.page) : QString());
        item->setText(1, QString::fromStdString(config::SeverityText(f.severity)));
        item->setIcon(1, f.severity == config::Severity::Error ? errorIcon : warningIcon);
        item->setText(2, QString::fromStdString(f.text));
        item->setToolTip(2, item->text(2));
        // The row's index into findings_ is stored in the item, so the handler finds the finding
        // from the item alone, not from its position in the list.
        item->setData(0, Qt::UserRole, int(i));
    }
    layout->addWidget(list_, 1);
    // The chosen finding's whole text, however narrow the column.
    auto* detail = new QLabel(this);
    detail->setObjectName(QStringLiteral("Detail"));
    detail->setWordWrap(true);
    // Reserves two lines, so the label does not jump in height when the first finding is chosen.
    detail->setMinimumHeight(2 * detail->fontMetrics().lineSpacing());
    detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(detail);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this, detail](QTreeWidgetItem* item) {
        // The detail text is set before the null check, so losing the current item clears the
        // label.
        detail->setText(item != nullptr ? item->text(2) : QString());
        if (item == nullptr)
            return;
        const int row = item->data(0, Qt::UserRole).toInt();
        // A finding whose page is -1 (a field no page shows) still shows its text but emits no
        // signal. The range test guards against an item whose stored row is out of bounds.
        if (row >= 0 && size_t(row) < findings_.size() && findings_[size_t(row)].page >= 0) {
            const config::Finding& f = findings_[size_t(row)];
            emit PageChosen(f.page);
            emit FieldChosen(f.page, int(f.field), f.record);
        }
    });
    // A double click or Enter on a finding closes the list, leaving the user
    // at the control.
    connect(list_, &QTreeWidget::itemActivated, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Close carries the reject role, so closing through it ends the dialog as rejected, unlike
    // activating a row.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 380);
}

} // namespace ostrel
