#include "gui/transferdialog.h"

#include "gui/windowfont.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace gui {

TransferProgressDialog::TransferProgressDialog(const TransferDialogLook& look, gktlink::CancelToken* cancel,
                                               QWidget* parent)
    : QDialog(parent, look.flags), cancel_(cancel) {
    setObjectName(QStringLiteral("FormReadWriteAtion"));
    setWindowTitle(QStringLiteral("Передача данных"));
    UseWindowFont(this);
    setFixedSize(look.client);
    setModal(true);
    // Busy: the window waits for the controller.
    if (look.waitCursor)
        setCursor(Qt::WaitCursor);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(QRect(QPoint(0, 0), look.client));

    ActionName = new QLabel(this);
    ActionName->setObjectName(QStringLiteral("ActionName"));
    QFont bold = font();
    bold.setBold(true);
    ActionName->setFont(bold);
    QRect line = look.actionName;
    if (line.height() == 0)
        line.setHeight(QFontMetrics(bold).height() + 2);
    if (look.wrapActionName) {
        // A long port name in a failure still fits: the line wraps into the
        // gap above the progress bar.
        ActionName->setWordWrap(true);
        ActionName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    ActionName->setGeometry(line);
    QPalette palette = ActionName->palette();
    palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
    ActionName->setPalette(palette);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 52, 345, 16);
    ProgressBar->setRange(0, kProgressMax);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    if (!look.compareCaption.isEmpty()) {
        CompareConfCheckBox = new QCheckBox(look.compareCaption, this);
        CompareConfCheckBox->setObjectName(QStringLiteral("CompareConfCheckBox"));
        // The caption just fits between the left edge and Cancel.
        CompareConfCheckBox->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
        CompareConfCheckBox->setGeometry(look.compareCheckBox);
        CompareConfCheckBox->setChecked(true);
        CompareConfCheckBox->hide();
    }
    if (!look.cancelButton.isEmpty()) {
        Button1 = new QPushButton(QStringLiteral("Отмена"), this);
        Button1->setObjectName(QStringLiteral("Button1"));
        Button1->setGeometry(look.cancelButton);
        Button1->setAutoDefault(false);
        connect(Button1, &QPushButton::clicked, this, &TransferProgressDialog::Button1Click);
    }

    // The check box's caption is as wide as the desktop's font makes it:
    // where it does not fit beside Cancel, Cancel moves right into its
    // margin, and the dialog grows by what is still lacking, rather than
    // cutting it.
    if (CompareConfCheckBox != nullptr && Button1 != nullptr) {
        const int caption = CompareConfCheckBox->sizeHint().width();
        const int lacking = CompareConfCheckBox->x() + caption + kCaptionGap - Button1->x();
        if (lacking > 0) {
            const int margin = look.client.width() - (Button1->x() + Button1->width()) - kMinRightMargin;
            const int grow = lacking - std::clamp(margin, 0, lacking);
            if (grow > 0) {
                setFixedSize(look.client.width() + grow, look.client.height());
                bevel->resize(width(), height());
                for (QWidget* w : {static_cast<QWidget*>(ActionName), static_cast<QWidget*>(ProgressBar)})
                    w->resize(w->width() + grow, w->height());
            }
            Button1->move(Button1->x() + lacking, Button1->y());
        }
        CompareConfCheckBox->resize(std::max(CompareConfCheckBox->width(), caption),
                                    CompareConfCheckBox->height());
    }

    // Centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TransferProgressDialog::Follow(QueuedTransferStatus& status) {
    followed_ = &status;
    connect(&status, &QueuedTransferStatus::StatusChanged, this, &TransferProgressDialog::ShowStatus);
    connect(&status, &QueuedTransferStatus::ProgressMaxChanged, this,
            &TransferProgressDialog::SetProgressMax);
    connect(&status, &QueuedTransferStatus::ProgressChanged, this, &TransferProgressDialog::SetProgress);
    connect(&status, &QObject::destroyed, this, [this] { followed_ = nullptr; });
}

void TransferProgressDialog::ShowStatus(const QString& text, gktlink::StatusColour colour) {
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    ActionName->setText(cut < 0 ? text : text.left(cut));
    ActionName->setToolTip(cut < 0 ? QString()
                                   : QStringLiteral("<p>%1</p>").arg(text.mid(cut + 1).toHtmlEscaped()));
    if (colour != gktlink::StatusColour::Normal) {
        QPalette palette = ActionName->palette();
        palette.setColor(QPalette::WindowText,
                         colour == gktlink::StatusColour::Red ? QColor(Qt::red) : QColor(Qt::blue));
        ActionName->setPalette(palette);
    }
    emit StatusShown(text, StatusColour());
}

QString TransferProgressDialog::StatusText() const {
    return ActionName->text();
}

QColor TransferProgressDialog::StatusColour() const {
    return ActionName->palette().color(QPalette::WindowText);
}

void TransferProgressDialog::SetProgressMax(int max) {
    ProgressBar->setMaximum(max);
}

void TransferProgressDialog::SetProgress(int position) {
    ProgressBar->setValue(position);
}

void TransferProgressDialog::Finish() {
    if (followed_ != nullptr)
        followed_->Flush();
    finishing_ = true;
    accept();
}

// Nothing happens at once: the transfer stops after the exchange in progress.
void TransferProgressDialog::Button1Click() {
    if (cancel_ != nullptr)
        cancel_->Cancel();
}

// Escape and the window manager's close requests end up here or in
// closeEvent; only the run closes the dialog.
void TransferProgressDialog::reject() {
    if (finishing_)
        QDialog::reject();
}

void TransferProgressDialog::closeEvent(QCloseEvent* event) {
    if (finishing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TransferProgressDialog::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter would end a dialog's modal run; here they do nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (event->key() == Qt::Key_F4 && event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace gui
