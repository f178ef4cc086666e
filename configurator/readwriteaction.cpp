#include "configurator/readwriteaction.h"

#include "gui/windowfont.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace ostrel {

TFormReadWriteAtion::TFormReadWriteAtion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormReadWriteAtion"));
    setWindowTitle(QStringLiteral("Передача данных"));
    gui::UseWindowFont(this);
    setFixedSize(kClientWidth, kClientHeight);
    // Busy: the window waits for the controller.
    setCursor(Qt::WaitCursor);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(0, 0, kClientWidth, kClientHeight);

    ActionName = new QLabel(this);
    ActionName->setObjectName(QStringLiteral("ActionName"));
    QFont bold = font();
    bold.setBold(true);
    ActionName->setFont(bold);
    ActionName->setGeometry(16, 20, kClientWidth - 32, QFontMetrics(bold).height() + 2);
    QPalette palette = ActionName->palette();
    palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
    ActionName->setPalette(palette);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 52, 345, 16);
    ProgressBar->setRange(0, kProgressMax);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    status_ = new gui::QueuedTransferStatus(this);
    connect(status_, &gui::QueuedTransferStatus::StatusChanged, this, &TFormReadWriteAtion::ShowStatus);
    connect(status_, &gui::QueuedTransferStatus::ProgressMaxChanged, ProgressBar, &QProgressBar::setMaximum);
    connect(status_, &gui::QueuedTransferStatus::ProgressChanged, ProgressBar, &QProgressBar::setValue);

    // Centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormReadWriteAtion::~TFormReadWriteAtion() {
    // Nobody may find a dialog that is going away.
    TFormReadWriteAtion* self = this;
    FormReadWriteAtion.compare_exchange_strong(self, nullptr);
}

void TFormReadWriteAtion::ShowStatus(const QString& text, gktlink::StatusColour colour) {
    // The line's own text; a line on the likely cause after it (a failure
    // just after plugging in) does not fit there and is its tool tip.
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

QString TFormReadWriteAtion::StatusText() const {
    return ActionName->text();
}

QColor TFormReadWriteAtion::StatusColour() const {
    return ActionName->palette().color(QPalette::WindowText);
}

void TFormReadWriteAtion::CloseByRun() {
    status_->Flush();
    closingByRun_ = true;
    done(QDialog::Accepted);
}

void TFormReadWriteAtion::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) is not the user's to give.
    if (closingByRun_)
        event->accept();
    else
        event->ignore();
}

void TFormReadWriteAtion::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter would end a dialog's modal run; here they do nothing.
    event->accept();
}

void TFormReadWriteAtion::reject() {
    if (closingByRun_)
        QDialog::reject();
}

} // namespace ostrel
