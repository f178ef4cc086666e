#include "configurator/abaut.h"

#include "configurator/mainform.h"
#include "gui/linklabel.h"
#include "gui/picturepanel.h"
#include "gui/windowfont.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

constexpr char kWebPage[] = "http://www.gsm-kontrol.example.com";
constexpr char kMailAddress[] = "support@gsm-kontrol.example.com";
constexpr char kMailSubject[] = "GSM контроллер GKT4100";

} // namespace

namespace ostrel {

const QUrl& TAboutBox::WebPage() {
    static const QUrl url(QString::fromLatin1(kWebPage));
    return url;
}

QUrl TAboutBox::MailLink() {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(kMailAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(kMailSubject));
    url.setQuery(query);
    return url;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(338, 205);
    gui::UseWindowFont(this);
    InitResources();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);

    auto* ProgramIcon = new gui::TPicture(QStringLiteral(":/icons/banner.svg"), this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setMinimumHeight(50);
    layout->addWidget(ProgramIcon, 1);

    auto* Label1 = new QLabel(QStringLiteral("Программатор GSM контроллера GKT4100 - Q/N/WT"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* Label3 = new QLabel(QStringLiteral("Версия 1.4.1   FW QN.01.03 / 02.03 / WT.01.00"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new gui::LinkLabel(QString::fromLatin1(kWebPage), WebPage(), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 =
        new gui::LinkLabel(QStringLiteral("E-mail: ") + QString::fromLatin1(kMailAddress), MailLink(), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    for (QLabel* label : {Label1, Label3, static_cast<QLabel*>(Label4), static_cast<QLabel*>(Label5)}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }

    auto* OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addSpacing(4);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace ostrel
