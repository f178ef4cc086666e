/*
 * Builds the voice programmer's about dialog from one description: its size, banner picture, text
 * lines and the list of firmware versions, handed to gui::AboutBox. The web page and mail links
 * come from the shared gui maker constants.
 */
#include "voice/abaut.h"

#include "voice/resources.h"

namespace vokalo {
namespace {

// Gives the whole layout in one aggregate, with the client size taken from the class constants, so
// the base dialog needs nothing else.
gui::AboutData Data() {
    // The pictures are registered before the banner is drawn.
    InitVokaloResources();
    return {.size = QSize(TAboutBox::kClientWidth, TAboutBox::kClientHeight),
            .banner = QStringLiteral(":/vokalo/icons/banner.svg"),
            .bannerSize = QSize(305, 36),
            .lines = {{"ProductName", QStringLiteral("Программатор голосовых сообщений")},
                      {"Label1", QStringLiteral("GSM контроллера GKT4100 - Q / N / E / K / WT / PV")},
                      {"Version", QStringLiteral("Версия 1.02 для следующих FW версий:")}},
            .memo = QStringLiteral("QN.01.03/02.03\nE.02.03/03.03\nK.01.00/02.00\nWT.01.00\nPV.01.00"),
            .margin = 8,
            .spacing = 6,
            .panelMargins = QMargins(10, 8, 10, 8),
            .panelSpacing = 3,
            .wordWrap = false,
            .spaceAboveOk = 0,
            .okWidth = 75};
}

} // namespace

QUrl TAboutBox::WebPage() {
    return QUrl(QString::fromLatin1(gui::kMakerWebPage));
}

// The address is read as Latin-1 and the subject as UTF-8, so the subject may carry non-Latin
// text.
QUrl TAboutBox::MailLink() {
    return gui::AboutBox::MailLink(QString::fromLatin1(gui::kMakerMailAddress),
                                   QString::fromUtf8(gui::kMakerMailSubject));
}

TAboutBox::TAboutBox(QWidget* parent) : gui::AboutBox(Data(), parent) {}

} // namespace vokalo
