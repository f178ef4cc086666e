#include "voice/readwriteaction.h"

#include "gui/windowfont.h"
#include "voice/resources.h"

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

namespace vokalo {

TFormReadWriteAtion::TFormReadWriteAtion(voice::TransferControls& controls, QWidget* parent)
    : QDialog(parent), controls_(controls) {
    setObjectName(QStringLiteral("FormReadWriteAtion"));
    setWindowTitle(QStringLiteral("Передача данных"));
    // A title and nothing to close it with.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    gui::UseWindowFont(this);
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    ActionName = new QLabel(this);
    ActionName->setObjectName(QStringLiteral("ActionName"));
    QFont bold = ActionName->font();
    bold.setBold(true);
    ActionName->setFont(bold);
    // A long port name in a failure still fits: the line wraps into the gap
    // above the progress bar.
    ActionName->setWordWrap(true);
    ActionName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ActionName->setGeometry(16, 16, 345, 34);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 52, 345, 16);
    ProgressBar->setRange(0, 256);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    CompareConfCheckBox = new QCheckBox(QStringLiteral("Сравнить данные после программирования"), this);
    CompareConfCheckBox->setObjectName(QStringLiteral("CompareConfCheckBox"));
    // The caption just fits between the left edge and Cancel.
    CompareConfCheckBox->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
    CompareConfCheckBox->setGeometry(16, 84, 270, 21);
    CompareConfCheckBox->setChecked(true);
    CompareConfCheckBox->hide();
    connect(CompareConfCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { controls_.compareAfterProgramming = on; });

    Button1 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(288, 80, 75, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TFormReadWriteAtion::Button1Click);

    // The caption is as wide as the desktop's font makes it: where it does
    // not fit beside Cancel, Cancel moves right into its margin, and the
    // dialog grows by what is still lacking, rather than cutting it.
    const int caption = CompareConfCheckBox->sizeHint().width();
    const int lacking = CompareConfCheckBox->x() + caption + kCaptionGap - Button1->x();
    if (lacking > 0) {
        const int margin = kClientWidth - (Button1->x() + Button1->width()) - kMinRightMargin;
        const int grow = lacking - std::clamp(margin, 0, lacking);
        if (grow > 0) {
            setFixedSize(kClientWidth + grow, kClientHeight);
            Bevel1->resize(width(), height());
            for (QWidget* w : {static_cast<QWidget*>(ActionName), static_cast<QWidget*>(ProgressBar)})
                w->resize(w->width() + grow, w->height());
        }
        Button1->move(Button1->x() + lacking, Button1->y());
    }
    CompareConfCheckBox->resize(std::max(CompareConfCheckBox->width(), caption),
                                CompareConfCheckBox->height());

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormReadWriteAtion::ShowStatus(const QString& text, const QColor* colour) {
    // The line's own text; a line on the likely cause after it (a failure
    // just after plugging in) does not fit there and is its tool tip.
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    ActionName->setText(cut < 0 ? text : text.left(cut));
    ActionName->setToolTip(cut < 0 ? QString()
                                   : QStringLiteral("<p>%1</p>").arg(text.mid(cut + 1).toHtmlEscaped()));
    if (colour != nullptr) {
        QPalette pal = ActionName->palette();
        pal.setColor(QPalette::WindowText, *colour);
        ActionName->setPalette(pal);
    }
    emit StatusShown(text, ActionName->palette().color(QPalette::WindowText));
}

void TFormReadWriteAtion::SetProgressMax(int max) {
    ProgressBar->setMaximum(max);
}

void TFormReadWriteAtion::SetProgress(int position) {
    ProgressBar->setValue(position);
}

void TFormReadWriteAtion::ShowCompareChoice() {
    CompareConfCheckBox->setChecked(true);
    CompareConfCheckBox->show();
}

void TFormReadWriteAtion::FreezeCompareChoice() {
    CompareConfCheckBox->setEnabled(false);
}

void TFormReadWriteAtion::Finish() {
    finishing_ = true;
    accept();
}

// Nothing happens at once: the transfer stops after the chunk in progress.
void TFormReadWriteAtion::Button1Click() {
    controls_.cancel.Cancel();
}

// Escape and the window manager's close requests end up here or in
// closeEvent; only the transfer closes the dialog.
void TFormReadWriteAtion::reject() {
    if (finishing_)
        QDialog::reject();
}

void TFormReadWriteAtion::closeEvent(QCloseEvent* event) {
    if (finishing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TFormReadWriteAtion::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_F4 && event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vokalo
