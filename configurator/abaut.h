#pragma once
// The "О программе" dialog: the program's banner, name, version and supported
// firmware, and two links (the maker's web page and e-mail address) that are
// opened by the desktop.

#include <QDialog>
#include <QUrl>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    static const QUrl& WebPage();
    // mailto link to the maker's address with a subject naming the controller.
    static QUrl MailLink();

  public slots:
    void Label4Click();
    void Label5Click();

  private:
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
};
