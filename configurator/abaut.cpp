/*
 * Builds the about dialog from one fixed set of data: size, banner and two text lines. It also
 * supplies the two link targets, the maker's web page and a mailto address with a subject.
 */
#include "configurator/abaut.h"

#include "configurator/mainform.h"

namespace ostrel {
namespace {

gui::AboutData Data() {
    // The pictures are registered before the banner is drawn.
    InitResources();
    return {.size = QSize(338, 205),
            .banner = QStringLiteral(":/icons/banner.svg"),
            .bannerSize = QSize(),
            .lines = {{"Label1", QStringLiteral("Программатор GSM контроллера GKT4100 - Q/N/WT")},
                      {"Label3", QStringLiteral("Версия 1.4.1   FW QN.01.03 / 02.03 / WT.01.00")}}};
}

} // namespace

const QUrl& TAboutBox::WebPage() {
    // Built on the first call and returned by reference on every later call.
    static const QUrl url(QString::fromLatin1(gui::kMakerWebPage));
    return url;
}

QUrl TAboutBox::MailLink() {
    return gui::AboutBox::MailLink(QString::fromLatin1(gui::kMakerMailAddress),
                                   QString::fromUtf8(gui::kMakerMailSubject));
}

// Data() runs as the argument to the base constructor, so the resources are registered before the
// base class draws the banner.
TAboutBox::TAboutBox(QWidget* parent) : gui::AboutBox(Data(), parent) {}

} // namespace ostrel
