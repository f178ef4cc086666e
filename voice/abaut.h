#pragma once
// The "О программе" dialog of the voice programmer: its banner, name,
// version, the firmware versions it works with, and two links (the maker's
// web page and e-mail address) that the desktop opens; the dialog stays open.

#include "gui/aboutbox.h"

namespace vokalo {

class TAboutBox : public gui::AboutBox {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 369;
    static constexpr int kClientHeight = 276;

    explicit TAboutBox(QWidget* parent = nullptr);

    static QUrl WebPage();
    // mailto link to the maker's address with a subject naming the controller.
    static QUrl MailLink();
};

} // namespace vokalo
