// The front of the configuration pages: one page table decides which page
// kind shows a tree index and which record it edits; the page kinds do the rest.

#include "configurator/pages/pages.h"

#include "configurator/core/pagetable.h"
#include "configurator/pages/pagekinds.h"
#include "gui/wheelguard.h"

#include <QEvent>

using config::PagePanel;

TPages::TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
               std::function<int()> selectedIndex, gui::UserDialogs& dialogs)
    : dialogs_(dialogs), pageArea_(pageArea),
      context_(std::make_unique<pages::PageContext>(pages::PageContext{
          image, requests, pageArea, std::move(selectedIndex),
          [this](const QString& caption, const QString& text) { ShowWarning(caption, text); },
          [this](int index) { StorePage(index); }})) {
    auto add = [this](PagePanel panel, auto* kind) {
        kinds_[size_t(panel)].reset(kind);
        return kind;
    };
    // Created in this order, so that the controls keep their tab order.
    common_ = add(PagePanel::Common, new pages::CommonPage(*context_));
    add(PagePanel::Connection, new pages::ConnectionPage(*context_));
    clock_ = add(PagePanel::ClockTests, new pages::ClockTestsPage(*context_));
    add(PagePanel::Power, new pages::PowerPage(*context_));
    armInput_ = add(PagePanel::ArmInput, new pages::ArmInputPage(*context_));
    input_ = add(PagePanel::Input, new pages::InputPage(*context_));
    add(PagePanel::Output, new pages::OutputPage(*context_));
    // Only a focused list, up-down or bar reacts to the wheel.
    gui::GuardWheel(pageArea_);
    pageArea_->installEventFilter(this);
    UpdateBarrierLabels();
}

TPages::~TPages() = default;

pages::PageKind* TPages::KindFor(int index) const {
    const config::PageInfo* page = config::PageAt(index);
    return page && page->holdsData ? kinds_[size_t(page->panel)].get() : nullptr;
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
    armInput_->PrepareKeyTable();
}
void TPages::UpdateBarrierLabels() {
    input_->UpdateBarrierLabels();
}
void TPages::UpdateCurrentValueColour() {
    input_->UpdateCurrentValueColour();
}
bool TPages::Button2MouseDown() {
    return clock_->Button2MouseDown();
}
void TPages::Button3Click() {
    clock_->Button3Click();
}
void TPages::Button1Click() {
    common_->Button1Click();
}
void TPages::ButtonVoltPercClick() {
    input_->ButtonVoltPercClick();
}
void TPages::Label22Click() {
    armInput_->Label22Click();
}
void TPages::SetCurrentValue(int value) {
    input_->SetCurrentValue(value);
}
void TPages::ShowControllerClock(int day, int month, int year, int hour, int minute) {
    clock_->ShowControllerClock(day, month, year, hour, minute);
}
void TPages::ShowComputerClock(const QDateTime& now) {
    clock_->ShowComputerClock(now);
}
TPages::KeyRegistration TPages::RegisterKey(const QString& keyText) {
    return armInput_->RegisterKey(keyText);
}
void TPages::SetKeyRow(int row, const QString& code, const QString& name) {
    armInput_->SetKeyRow(row, code, name);
}
QString TPages::KeyCodeCell(int row) const {
    return armInput_->KeyCodeCell(row);
}
QString TPages::UserNameCell(int row) const {
    return armInput_->UserNameCell(row);
}

QColor TPages::CurrentValueColour() const {
    return input_->CurrentValueColour() == config::ZoneColour::Red
               ? QColor(Qt::red)
               : pageArea_->palette().color(QPalette::Button);
}
