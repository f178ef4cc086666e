#include "configurator/pages/pages.h"

TPages::TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
               std::function<int()> selectedIndex)
    : image_(image), requests_(requests), pageArea_(pageArea), selectedIndex_(std::move(selectedIndex)) {}

QWidget* TPages::PanelFor(int) const { return nullptr; }
void TPages::StorePage(int) {}
void TPages::ShowPage(int) {}
void TPages::PrepareKeyTable() {}
void TPages::UpdateBarrierLabels() {}
void TPages::UpdateCurrentValueColour() {}
