#pragma once
// The "О программе" dialog: the program's banner, name, version and supported
// firmware, and two links (the maker's web page and e-mail address) that are
// opened by the desktop.

#include "gui/aboutbox.h"

namespace ostrel {

class TAboutBox : public gui::AboutBox {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    static const QUrl& WebPage();
    // mailto link to the maker's address with a subject naming the controller.
    static QUrl MailLink();
};

} // namespace ostrel
