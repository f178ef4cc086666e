/*
 * Lists the field differences between the document's configuration and a controller image, and
 * copies controller values into the document for the selected rows. Refresh recomputes rows_ from
 * both images and rebuilds the list. Each list item stores its index in rows_ as user data, which
 * the selection handler and TakeSelected use to find its difference. The dialog listens to the
 * document from construction until destruction, so every document change reruns Refresh.
 */
#include "configurator/differencesdialog.h"

#include "configurator/core/captions.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TDifferencesDialog::TDifferencesDialog(config::Document& document, const config::ControllerImage& controller,
                                       std::function<QString(int)> pageName, QWidget* parent)
    : QDialog(parent), document_(document), controller_(controller), pageName_(std::move(pageName)) {
    setObjectName(QStringLiteral("DifferencesDialog"));
    setWindowTitle(QStringLiteral("Различия с контроллером"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("Summary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("DifferenceList"));
    list_->setRootIsDecorated(false);
    // Several rows can be selected, and the take button works on the whole selection.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Страница"), QStringLiteral("Поле"), QStringLiteral("Здесь"),
                            QStringLiteral("В контроллере")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    take_ = buttons->addButton(QStringLiteral("Взять значения контроллера"), QDialogButtonBox::ActionRole);
    take_->setObjectName(QStringLiteral("TakeButton"));
    take_->setToolTip(
        QStringLiteral("Перенести значения контроллера выбранных строк в текущую конфигурацию"));
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(take_, &QPushButton::clicked, this, &TDifferencesDialog::TakeSelected);
    // The take button follows whether anything is selected. Only the current item, and only while
    // it is itself selected, moves the window to its page, so clearing a selection does not change
    // pages.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        take_->setEnabled(!list_->selectedItems().isEmpty());
        const QTreeWidgetItem* item = list_->currentItem();
        if (item == nullptr || !item->isSelected())
            return;
        const int row = item->data(0, Qt::UserRole).toInt();
        // Stale indices and differences with no page (negative index) emit nothing.
        if (row >= 0 && size_t(row) < rows_.size())
            if (const int page = config::PageIndexOf(rows_[size_t(row)]); page >= 0)
                emit PageChosen(page);
    });

    resize(720, 420);
    // The list is filled before listening starts. The listening id is kept so the destructor can
    // unlisten with it.
    Refresh();
    listening_ = document_.Listen([this](const config::DocumentChange&) { Refresh(); });
}

// Stops the document from calling Refresh on a dialog that is being destroyed.
TDifferencesDialog::~TDifferencesDialog() {
    document_.Unlisten(listening_);
}

void TDifferencesDialog::Refresh() {
    config::DifferenceOptions options;
    // Only the blocks the controller image marks as read are compared; the rest are named in the
    // summary below.
    options.blocks = controller_.blocks;
    options.controllerOwnedByte = false;
    rows_ = config::Differences(document_.Image(), controller_.image, options);

    // Blocks the list's signals during the rebuild, so clear() and the new items do not run the
    // selection handler against rows_ half-listed.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const config::Difference& d = rows_[i];
        const int page = config::PageIndexOf(d);
        auto* item = new QTreeWidgetItem(list_);
        // A difference with no page, or a dialog with no page-name function, shows a dash.
        item->setText(0, page >= 0 && pageName_ ? pageName_(page) : QStringLiteral("—"));
        item->setText(1, FromUtf8(d.caption));
        item->setText(2, FromUtf8(d.a));
        item->setText(3, FromUtf8(d.b));
        item->setData(0, Qt::UserRole, int(i));
    }
    // The rebuilt list has nothing selected, so the take button starts disabled.
    take_->setEnabled(false);

    QStringList missing;
    // Each block the controller image lacks is named, since its fields were not compared.
    for (size_t k = 0; k < controller_.blocks.size(); ++k)
        if (!controller_.blocks[k])
            missing << FromUtf8(std::string(config::BlockCaption(config::kBlocks[k].kind)));
    QString text =
        rows_.empty()
            ? QStringLiteral("Различий нет.")
            : QStringLiteral("Различий: %1. Выберите строку, чтобы увидеть страницу.").arg(rows_.size());
    if (!missing.isEmpty())
        text += QStringLiteral("\nНе считаны из контроллера (не сравниваются): %1.")
                    .arg(missing.join(QStringLiteral(", ")));
    summary_->setText(text);
}

void TDifferencesDialog::TakeSelected() {
    // Valid indices are collected first, because Refresh later replaces both rows_ and the list
    // items.
    std::vector<size_t> chosen;
    for (const QTreeWidgetItem* item : list_->selectedItems()) {
        const int row = item->data(0, Qt::UserRole).toInt();
        if (row >= 0 && size_t(row) < rows_.size())
            chosen.push_back(size_t(row));
    }
    const bool changed = !chosen.empty();
    // One change of the document for all the chosen rows.
    if (changed)
        document_.Edit(config::ChangeKind::TakeValues, [&](config::ConfigImage& image) {
            for (size_t row : chosen)
                config::TakeValue(image, controller_.image, rows_[row]);
        });
    if (!changed)
        return;
    // Lists the remaining differences. ValuesTaken then lets the window redraw its page from the
    // changed configuration.
    Refresh();
    emit ValuesTaken();
}

} // namespace ostrel
