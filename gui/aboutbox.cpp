/*
 * Builds the about dialog from an AboutData as one vertical layout, holding in order the banner,
 * one centred label per text line, an optional read-only memo, the web and e-mail link labels, and
 * the OK button. The texts go either straight into the dialog's layout or into a raised frame,
 * which is then added with stretch 1. Once every widget is placed, the dialog is centred on the
 * primary screen's available area.
 */
#include "gui/aboutbox.h"

#include "gui/linklabel.h"
#include "gui/picturepanel.h"
#include "gui/windowfont.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace gui {

// The address goes into the path and the subject into a query item, so QUrl does the encoding. The
// result has the shape mailto:address?subject=text.
QUrl AboutBox::MailLink(const QString& address, const QString& subject) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return url;
}

AboutBox::AboutBox(const AboutData& data, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The size is fixed, so the stretch factors below only share out this fixed room and the user
    // cannot resize the dialog.
    setFixedSize(data.size);
    UseWindowFont(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(data.margin, data.margin, data.margin, data.margin);
    layout->setSpacing(data.spacing);

    // The texts go on a raised panel, or straight into the dialog.
    QWidget* room = this;
    QVBoxLayout* texts = layout;
    // Null margins (all four zero) mean no panel. In that case room and texts stay the dialog and
    // its own layout, so the widgets below are parented and added the same way in both cases.
    if (!data.panelMargins.isNull()) {
        auto* Panel1 = new QFrame(this);
        Panel1->setObjectName(QStringLiteral("Panel1"));
        Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
        texts = new QVBoxLayout(Panel1);
        texts->setContentsMargins(data.panelMargins);
        texts->setSpacing(data.panelSpacing);
        room = Panel1;
    }

    // An empty bannerSize gives a picture with stretch 1 that takes the height left over, at least
    // 50. Otherwise the icon is rendered once at exactly bannerSize and centred without stretch.
    if (data.bannerSize.isEmpty()) {
        auto* ProgramIcon = new TPicture(data.banner, room);
        ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
        ProgramIcon->setMinimumHeight(50);
        texts->addWidget(ProgramIcon, 1);
    } else {
        auto* ProgramIcon = new QLabel(room);
        ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
        ProgramIcon->setPixmap(QIcon(data.banner).pixmap(data.bannerSize));
        ProgramIcon->setFixedSize(data.bannerSize);
        texts->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    }

    // Used by the text lines and both link labels. Each label gets its object name, centred
    // alignment and, when wordWrap is set, wrapping, and is then appended to texts in call order.
    auto place = [&](QLabel* label, const char* name) {
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignHCenter);
        if (data.wordWrap)
            label->setWordWrap(true);
        texts->addWidget(label);
    };
    for (const AboutLine& line : data.lines)
        place(new QLabel(line.text, room), line.name);

    // The memo also takes stretch 1, so with a stretched banner the two share the leftover height.
    if (!data.memo.isEmpty()) {
        auto* Memo1 = new QPlainTextEdit(room);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setReadOnly(true);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo1->setPlainText(data.memo);
        texts->addWidget(Memo1, 1);
    }

    // The web page text doubles as its URL. The e-mail label shows the address but links to the
    // mailto URL that carries the subject.
    Label4 = new LinkLabel(data.webPage, QUrl(data.webPage), room);
    place(Label4, "Label4");
    Label5 = new LinkLabel(QStringLiteral("E-mail: ") + data.mailAddress,
                           MailLink(data.mailAddress, data.mailSubject), room);
    place(Label5, "Label5");
    // With a panel, the panel holding all the texts is added to the dialog's layout here, after
    // its contents and before the button.
    if (room != this)
        layout->addWidget(room, 1);

    auto* OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    // A width of 0 or less keeps the button's own width; likewise, spaceAboveOk of 0 or less adds
    // no spacing.
    if (data.okWidth > 0)
        OKButton->setFixedWidth(data.okWidth);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    if (data.spaceAboveOk > 0)
        layout->addSpacing(data.spaceAboveOk);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    // rect() already has the fixed size, so centring uses the final size. With no primary screen,
    // the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace gui
