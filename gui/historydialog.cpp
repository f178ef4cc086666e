/*
 * Lists the history copies of one kind, in the order history::List returns them, as a five-column
 * tree below a note on the storage limit, and lets the user pick one to open. Opening copies the
 * entry into chosen_ and accepts the dialog. Free helpers build and recognise the status-panel
 * text for a file opened from history, tell whether a path lies in the history folder, and map a
 * transfer mode to a history operation.
 */
#include "gui/historydialog.h"

#include "gui/startarguments.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gui {

namespace {

// Decimal megabytes with one fractional digit in the user's locale: 1,234,567 bytes gives 1.2 (or
// 1,2 where the comma is the decimal mark).
QString Megabytes(uint64_t bytes) {
    return QLocale().toString(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" МБ");
}

// The full byte count, grouped as the locale groups digits.
QString SizeText(uint64_t bytes) {
    return QLocale().toString(qulonglong(bytes)) + QStringLiteral(" байт");
}

// HistoryOriginText and IsHistoryOrigin both use this one constant, which is what lets the second
// recognise text made by the first.
const QString kOriginPrefix = QStringLiteral("История: ");

} // namespace

QString HistoryOriginText(const history::Entry& entry) {
    return kOriginPrefix + HistoryDialog::OperationText(entry.operation) + QLatin1Char(' ') +
           QString::fromStdString(history::TimeText(entry));
}

// Only the prefix is compared, so any panel text that begins with it counts.
bool IsHistoryOrigin(const QString& panelText) {
    return panelText.startsWith(kOriginPrefix);
}

// The check works on the byte form of the path, since history::InDirectory takes a std::string.
bool InHistoryFolder(const QString& path) {
    return history::InDirectory(FileNameBytes(path).toStdString());
}

QString HistorySaveRefusedText() {
    return QStringLiteral("Папка истории хранит копии записанного и считанного без изменений.\n"
                          "Сохраните файл в другую папку.");
}

// Read falls through to the return after the switch, which also catches any value the switch does
// not name.
history::Operation HistoryOperation(gktlink::TransferMode mode) {
    switch (mode) {
    case gktlink::TransferMode::Program:
        return history::Operation::Program;
    case gktlink::TransferMode::Compare:
        return history::Operation::Compare;
    case gktlink::TransferMode::Read:
        break;
    }
    return history::Operation::Read;
}

// The view is converted with its explicit length, so it need not end in a null character.
QString HistoryDialog::OperationText(history::Operation operation) {
    const std::string_view text = history::OperationText(operation);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

HistoryDialog::HistoryDialog(history::Kind kind, const history::Limits& limits, const std::string& dir,
                             QWidget* parent)
    : QDialog(parent) {
    const bool voice = kind == history::Kind::Voice;
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(voice ? QStringLiteral("История голосовых сообщений")
                         : QStringLiteral("История конфигураций"));
    setModal(true);
    // entries_ is filled once here, and the rows below are created in the same order, so a row
    // index is also an index into entries_.
    entries_ = history::List(kind, dir);

    auto* layout = new QVBoxLayout(this);
    // The summed size is shown only in the voice note; the configuration note shows the number of
    // entries instead.
    uint64_t total = 0;
    for (const history::Entry& e : entries_)
        total += e.size;
    // An empty dir means the default history directory, and the note names that directory.
    const QString folder = QString::fromStdString(dir.empty() ? history::Directory() : dir);
    QString text =
        voice
            ? QStringLiteral("Хранятся последние копии голосовых сообщений общим размером до %1; занято %2.")
                  .arg(Megabytes(limits.voiceBytes), Megabytes(total))
            : QStringLiteral("Хранятся последние %1 копий конфигурации; сейчас %2.")
                  .arg(qulonglong(limits.configurationCount))
                  .arg(entries_.size());
    text += QStringLiteral(
                "\nКопия сохраняется после каждого успешного программирования, чтения и сравнения. Папка: %1")
                .arg(folder);
    auto* limitsLabel = new QLabel(text, this);
    limitsLabel->setObjectName(QStringLiteral("Limits"));
    limitsLabel->setWordWrap(true);
    limitsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(limitsLabel);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Операция"),
                            QStringLiteral("Прошивка"), QStringLiteral("Порт"), QStringLiteral("Размер")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const history::Entry& e = entries_[i];
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdString(history::TimeText(e)));
        item->setText(1, OperationText(e.operation));
        item->setText(2, QString::fromStdString(e.firmware));
        item->setText(3, QString::fromStdString(e.port));
        item->setText(4, SizeText(e.size));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        // The first column's tooltip shows the copy's full path.
        item->setToolTip(0, QString::fromStdString(e.path));
    }
    layout->addWidget(list_, 1);
    if (entries_.empty()) {
        auto* empty = new QLabel(QStringLiteral("История пуста."), this);
        empty->setObjectName(QStringLiteral("Empty"));
        layout->addWidget(empty);
    }

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(QStringLiteral("Открыть"), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("OpenButton"));
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(buttons);
    // Open starts disabled and follows the selection. Making the first row current at the end
    // enables it whenever there are entries.
    open_->setEnabled(false);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { open_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenRow(list_->indexOfTopLevelItem(item)); });
    connect(open_, &QPushButton::clicked, this,
            [this] { OpenRow(list_->indexOfTopLevelItem(list_->currentItem())); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With entries, the first row is made current, so Open is ready without a click.
    if (!entries_.empty())
        list_->setCurrentItem(list_->topLevelItem(0));
    resize(700, 400);
}

// row comes from indexOfTopLevelItem, which gives -1 when the item is not a top-level row. The
// range check makes such a click do nothing, leaving chosen_ unchanged and the dialog open.
void HistoryDialog::OpenRow(int row) {
    if (row < 0 || size_t(row) >= entries_.size())
        return;
    chosen_ = entries_[size_t(row)];
    accept();
}

} // namespace gui
