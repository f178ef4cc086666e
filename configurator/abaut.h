#pragma once
// The "О программе" dialog: the program's banner, name, version and supported
// firmware, and two links (the maker's web page and e-mail address) that are
// opened by the desktop.

#include <QDialog>
#include <QUrl>

namespace gui {
class LinkLabel;
}

namespace ostrel {

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    static const QUrl& WebPage();
    // mailto link to the maker's address with a subject naming the controller.
    static QUrl MailLink();

  private:
    gui::LinkLabel* Label4 = nullptr;
    gui::LinkLabel* Label5 = nullptr;
};

} // namespace ostrel
