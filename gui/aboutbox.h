#pragma once
// The "О программе" dialog both programs show, made from the program's data:
// its banner, its lines of text (name, version, firmware), an optional list
// of firmware versions, and the maker's two links (web page and e-mail
// address), which the desktop opens while the dialog stays open.

#include <QDialog>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QUrl>

#include <vector>

namespace gui {

class LinkLabel;

// The maker's web page and e-mail address, and the subject a message gets.
inline constexpr char kMakerWebPage[] = "http://www.gsm-kontrol.example.com";
inline constexpr char kMakerMailAddress[] = "support@gsm-kontrol.example.com";
inline constexpr char kMakerMailSubject[] = "GSM контроллер GKT4100";

struct AboutLine {
    const char* name; // object name
    QString text;
};

struct AboutData {
    QSize size;
    QString banner;   // resource path of the picture
    QSize bannerSize; // drawn at this size; empty: scaled to the room left, at least 50 high
    std::vector<AboutLine> lines;
    QString memo = {}; // a read-only list below the lines (Memo1); empty: none
    // The dialog's margins and spacing; with a panel, the panel's inside.
    int margin = 10;
    int spacing = 4;
    // The texts on a raised panel (Panel1) with these margins and spacing;
    // panelMargins empty: no panel.
    QMargins panelMargins = {};
    int panelSpacing = 0;
    bool wordWrap = true;
    int spaceAboveOk = 4;
    int okWidth = 0; // 0: the button's own
    QString webPage = QString::fromLatin1(kMakerWebPage);
    QString mailAddress = QString::fromLatin1(kMakerMailAddress);
    QString mailSubject = QString::fromUtf8(kMakerMailSubject);
};

class AboutBox : public QDialog {
    Q_OBJECT
  public:
    AboutBox(const AboutData& data, QWidget* parent = nullptr);

    // mailto link to an address with a subject.
    static QUrl MailLink(const QString& address, const QString& subject);

  private:
    LinkLabel* Label4 = nullptr;
    LinkLabel* Label5 = nullptr;
};

} // namespace gui
