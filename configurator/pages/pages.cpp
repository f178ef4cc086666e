// The front of the configuration pages: one page table decides which page
// kind shows a tree index and which record it edits; the page kinds do the rest.

#include "configurator/pages/pages.h"

#include "configurator/core/pagetable.h"
#include "configurator/pages/pagekinds.h"
#include "gui/wheelguard.h"

#include <QEvent>

using config::PagePanel;

TPages::TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
               std::function<int()> selectedIndex, gui::UserDialogs& dialogs, Building building)
    : dialogs_(dialogs), pageArea_(pageArea),
      context_(std::make_unique<pages::PageContext>(pages::PageContext{
          image, requests, pageArea, std::move(selectedIndex),
          [this](const QString& caption, const QString& text) { ShowWarning(caption, text); },
          [this](int index) { StorePage(index); }})),
      lazy_(building == Building::WhenNeeded) {
    pageArea_->installEventFilter(this);
    if (lazy_)
        return;
    // Created in this order, so that the controls keep their tab order.
    for (PagePanel panel : {PagePanel::Common, PagePanel::Connection, PagePanel::ClockTests, PagePanel::Power,
                            PagePanel::ArmInput, PagePanel::Input, PagePanel::Output})
        Kind(panel);
}

TPages::~TPages() = default;

pages::PageKind* TPages::Kind(PagePanel panel) const {
    std::unique_ptr<pages::PageKind>& kind = kinds_[size_t(panel)];
    if (kind)
        return kind.get();
    pages::PageContext& c = *context_;
    // A page kind shows its panel as it builds it and adds its controls
    // after: under a page area on screen they would stay hidden. Built under
    // a hidden page area, they come up with the panel, as when all pages are
    // built before the window is shown.
    const bool areaShown = pageArea_->isVisible();
    if (areaShown)
        pageArea_->hide();
    struct ShowAgain {
        QWidget* area;
        bool shown;
        ~ShowAgain() {
            if (shown)
                area->show();
        }
    } showAgain{pageArea_, areaShown};
    switch (panel) {
    case PagePanel::Common:
        kind = std::make_unique<pages::CommonPage>(c);
        break;
    case PagePanel::Connection:
        kind = std::make_unique<pages::ConnectionPage>(c);
        break;
    case PagePanel::ClockTests:
        kind = std::make_unique<pages::ClockTestsPage>(c);
        break;
    case PagePanel::Power:
        kind = std::make_unique<pages::PowerPage>(c);
        break;
    case PagePanel::ArmInput:
        kind = std::make_unique<pages::ArmInputPage>(c);
        break;
    case PagePanel::Input:
        kind = std::make_unique<pages::InputPage>(c);
        break;
    case PagePanel::Output:
        kind = std::make_unique<pages::OutputPage>(c);
        break;
    default:
        return nullptr; // the picture pages are the window's
    }
    QWidget* built = kind->Panel();
    built->setGeometry(pageArea_->rect());
    // A panel built late waits hidden until the window brings it forward.
    if (lazy_)
        built->hide();
    // Only a focused list, up-down or bar reacts to the wheel.
    gui::GuardWheel(built);
    if (panel == PagePanel::Input)
        static_cast<pages::InputPage*>(kind.get())->UpdateBarrierLabels();
    if (onBuilt_)
        onBuilt_(built);
    return kind.get();
}

pages::CommonPage* TPages::Common() const {
    return static_cast<pages::CommonPage*>(Kind(PagePanel::Common));
}
pages::ClockTestsPage* TPages::Clock() const {
    return static_cast<pages::ClockTestsPage*>(Kind(PagePanel::ClockTests));
}
pages::ArmInputPage* TPages::ArmInput() const {
    return static_cast<pages::ArmInputPage*>(Kind(PagePanel::ArmInput));
}
pages::InputPage* TPages::Input() const {
    return static_cast<pages::InputPage*>(Kind(PagePanel::Input));
}

pages::PageKind* TPages::KindFor(int index) const {
    const config::PageInfo* page = config::PageAt(index);
    return page && page->holdsData ? Kind(page->panel) : nullptr;
}

QWidget* TPages::PanelFor(int index) const {
    const pages::PageKind* kind = KindFor(index);
    return kind ? kind->Panel() : nullptr;
}

void TPages::StorePage(int index) {
    pages::PageKind* kind = KindFor(index);
    if (kind == nullptr)
        return;
    const int record = config::PageAt(index)->record;
    if (storeScope_)
        storeScope_([&] { kind->Store(record); });
    else
        kind->Store(record);
}

QWidget* TPages::ControlFor(int index, config::FieldId field, int record) const {
    const pages::PageKind* kind = KindFor(index);
    return kind ? kind->ControlOf(field, record) : nullptr;
}

config::ConfigImage TPages::WithPageStored(int index) {
    config::ConfigImage& image = context_->image;
    pages::PageKind* kind = KindFor(index);
    if (kind == nullptr)
        return image;
    // The stores only read their controls and write the image: stored
    // directly (no scope, so nothing is announced) and put back.
    const config::ConfigImage kept = image;
    kind->Store(config::PageAt(index)->record);
    config::ConfigImage stored = image;
    image = kept;
    return stored;
}

void TPages::ShowPage(int index) {
    if (pages::PageKind* kind = KindFor(index))
        kind->Show(config::PageAt(index)->record);
}

bool TPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageArea_ && event->type() == QEvent::Resize)
        for (const auto& kind : kinds_)
            if (kind)
                kind->Panel()->setGeometry(pageArea_->rect());
    return QObject::eventFilter(watched, event);
}

void TPages::ShowWarning(const QString& caption, const QString& text) {
    dialogs_.Warning(pageArea_->window(), caption, text);
}

void TPages::PrepareKeyTable() {
    ArmInput()->PrepareKeyTable();
}
// The labels of an input page not built yet are set when it is built.
void TPages::UpdateBarrierLabels() {
    if (kinds_[size_t(PagePanel::Input)])
        Input()->UpdateBarrierLabels();
}
void TPages::UpdateCurrentValueColour() {
    if (kinds_[size_t(PagePanel::Input)])
        Input()->UpdateCurrentValueColour();
}
bool TPages::Button2MouseDown() {
    return Clock()->Button2MouseDown();
}
void TPages::Button3Click() {
    Clock()->Button3Click();
}
void TPages::Button1Click() {
    Common()->Button1Click();
}
void TPages::ButtonVoltPercClick() {
    Input()->ButtonVoltPercClick();
}
void TPages::Label22Click() {
    ArmInput()->Label22Click();
}
bool TPages::Deliver(const config::ServiceMessage& message) {
    const PagePanel* panel = config::PanelServing(config::MessageService(message));
    if (panel == nullptr)
        return false;
    const std::unique_ptr<pages::PageKind>& kind = kinds_[size_t(*panel)];
    return kind && kind->Serve(message);
}
TPages::KeyRegistration TPages::RegisterKey(const QString& keyText) {
    return ArmInput()->RegisterKey(keyText);
}
// A key table never built has empty cells, as one never shown.
QString TPages::KeyCodeCell(int row) const {
    return kinds_[size_t(PagePanel::ArmInput)] ? ArmInput()->KeyCodeCell(row) : QString();
}
QString TPages::UserNameCell(int row) const {
    return kinds_[size_t(PagePanel::ArmInput)] ? ArmInput()->UserNameCell(row) : QString();
}

QColor TPages::CurrentValueColour() const {
    return Input()->CurrentValueColour() == config::ZoneColour::Red
               ? QColor(Qt::red)
               : pageArea_->palette().color(QPalette::Button);
}
