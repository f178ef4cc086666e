#include "configurator/abaut.h"

#include "configurator/picturepanel.h"
#include "configurator/windowfont.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr char kWebPage[] = "http://www.gsm-kontrol.example.com";
constexpr char kMailAddress[] = "support@gsm-kontrol.example.com";
constexpr char kMailSubject[] = "GSM контроллер GKT4100";

// A label that reacts to a click like a link.
class LinkLabel : public QLabel {
  public:
    LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        setPalette(pal);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
        QLabel::mouseReleaseEvent(event);
    }

  private:
    std::function<void()> onClick_;
};

} // namespace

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
    UseWindowFont(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);

    auto* ProgramIcon = new TPicture(QStringLiteral(":/icons/banner.svg"), this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setMinimumHeight(50);
    layout->addWidget(ProgramIcon, 1);

    auto* Label1 = new QLabel(QStringLiteral("Программатор GSM контроллера GKT4100 - Q/N/WT"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* Label3 = new QLabel(QStringLiteral("Версия 1.4.1   FW QN.01.03 / 02.03 / WT.01.00"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new LinkLabel(
        QString::fromLatin1(kWebPage), [this] { Label4Click(); }, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new LinkLabel(
        QStringLiteral("E-mail: ") + QString::fromLatin1(kMailAddress), [this] { Label5Click(); }, this);
    Label5->setObjectName(QStringLiteral("Label5"));
    for (QLabel* label : {Label1, Label3, Label4, Label5}) {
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

// The desktop's answer is not looked at: without a browser or a mail program
// nothing happens and the dialog stays open.
void TAboutBox::Label4Click() {
    QDesktopServices::openUrl(WebPage());
}

void TAboutBox::Label5Click() {
    QDesktopServices::openUrl(MailLink());
}
