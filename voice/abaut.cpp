#include "voice/abaut.h"

#include "gui/linklabel.h"
#include "gui/windowfont.h"
#include "voice/resources.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace vokalo {
namespace {

constexpr char kWebPage[] = "http://www.gsm-kontrol.example.com";
constexpr char kMailAddress[] = "support@gsm-kontrol.example.com";
constexpr char kMailSubject[] = "GSM контроллер GKT4100";

} // namespace

QUrl TAboutBox::WebPage() {
    return QUrl(QString::fromLatin1(kWebPage));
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
    InitVokaloResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    gui::UseWindowFont(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(10, 8, 10, 8);
    panel->setSpacing(3);

    auto* ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(QIcon(QStringLiteral(":/vokalo/icons/banner.svg")).pixmap(QSize(305, 36)));
    ProgramIcon->setFixedSize(305, 36);
    panel->addWidget(ProgramIcon, 0, Qt::AlignHCenter);

    auto label = [Panel1, panel](const char* name, const QString& text) {
        auto* l = new QLabel(text, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignHCenter);
        panel->addWidget(l);
        return l;
    };
    label("ProductName", QStringLiteral("Программатор голосовых сообщений"));
    label("Label1", QStringLiteral("GSM контроллера GKT4100 - Q / N / E / K / WT / PV"));
    label("Version", QStringLiteral("Версия 1.02 для следующих FW версий:"));

    auto* Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(QStringLiteral("QN.01.03/02.03\nE.02.03/03.03\nK.01.00/02.00\nWT.01.00\nPV.01.00"));
    panel->addWidget(Memo1, 1);

    Label4 = new gui::LinkLabel(QString::fromLatin1(kWebPage), WebPage(), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new gui::LinkLabel(QStringLiteral("E-mail: ") + QString::fromLatin1(kMailAddress), MailLink(),
                                Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    for (QLabel* l : {Label4, Label5}) {
        l->setAlignment(Qt::AlignHCenter);
        panel->addWidget(l);
    }
    layout->addWidget(Panel1, 1);

    auto* OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    OKButton->setFixedWidth(75);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace vokalo
