#pragma once
// The navigation tree's pages by absolute tree index (depth-first, root 0):
// the caption and the parent node (the window builds its tree from them),
// which panel shows the page, which record of its block it edits, whether it
// holds configuration data and which live service the controller services
// thread runs while it is selected. Every rule that depends on the tree index
// reads this table; no index range is written out anywhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace config {

// The page panels; several indexes share one panel.
enum class PagePanel : uint8_t {
    ControllerPicture, // Panel10, index 0
    Common,            // Panel1
    Connection,        // Panel5, eight connections
    ClockTests,        // Panel2
    Power,             // Panel3
    ArmInput,          // Panel4
    SensorPicture,     // Panel7, index 13
    Input,             // Panel6, eight inputs
    RelayPicture,      // Panel8, index 22
    Output,            // Panel9, two relays and five outputs
};

enum class PageService : uint8_t { None, Pin, Clock, Keys, InputValue };

struct PageInfo {
    PagePanel panel;
    int8_t record;            // the connection, input or output record; 0 elsewhere
    bool holdsData;           // false for the three picture pages
    PageService service;      // what the services thread serves on this page
    std::string_view caption; // the tree node's text, UTF-8
    int8_t parent;            // the parent node's index; -1 for the root
};

constexpr int kPageCount = 30;

namespace detail {
inline constexpr std::string_view kConnectionCaptions[8] = {"Соединение 1", "Соединение 2", "Соединение 3",
                                                            "Соединение 4", "Соединение 5", "Соединение 6",
                                                            "Соединение 7", "Соединение 8"};
inline constexpr std::string_view kInputCaptions[8] = {"Вход 1", "Вход 2", "Вход 3", "Вход 4",
                                                       "Вход 5", "Вход 6", "Вход 7", "Вход 8"};
inline constexpr std::string_view kOutputCaptions[7] = {"Реле 1",  "Реле 2",  "Выход 1", "Выход 2",
                                                        "Выход 3", "Выход 4", "Выход 5"};
} // namespace detail

constexpr std::array<PageInfo, kPageCount> MakePageTable() {
    std::array<PageInfo, kPageCount> t{};
    t[0] = {PagePanel::ControllerPicture, 0, false, PageService::None, "GSM контроллер GKT4100", -1};
    t[1] = {PagePanel::Common, 0, true, PageService::Pin, "Общие параметры соединений", 0};
    for (int i = 0; i < 8; ++i)
        t[2 + i] = {PagePanel::Connection,          int8_t(i), true, PageService::None,
                    detail::kConnectionCaptions[i], 1};
    t[10] = {PagePanel::ClockTests, 0, true, PageService::Clock, "Часы и тестовые сообщения", 0};
    t[11] = {PagePanel::Power, 0, true, PageService::None, "Питание, индикация", 0};
    t[12] = {PagePanel::ArmInput, 0, true, PageService::Keys, "Вход [ОХРАНА]", 0};
    t[13] = {PagePanel::SensorPicture, 0, false, PageService::None, "Входы", 0};
    for (int i = 0; i < 8; ++i)
        t[14 + i] = {PagePanel::Input,          int8_t(i), true, PageService::InputValue,
                     detail::kInputCaptions[i], 13};
    t[22] = {PagePanel::RelayPicture, 0, false, PageService::None, "Выходы", 0};
    for (int i = 0; i < 7; ++i)
        t[23 + i] = {PagePanel::Output, int8_t(i), true, PageService::None, detail::kOutputCaptions[i], 22};
    return t;
}

inline constexpr std::array<PageInfo, kPageCount> kPageTable = MakePageTable();

constexpr bool IsPageIndex(int index) {
    return index >= 0 && index < kPageCount;
}
// The page of an index; nullptr outside 0 to 29 (-1: nothing selected).
constexpr const PageInfo* PageAt(int index) {
    return IsPageIndex(index) ? &kPageTable[size_t(index)] : nullptr;
}
constexpr bool PageHoldsData(int index) {
    return IsPageIndex(index) && kPageTable[size_t(index)].holdsData;
}
constexpr PageService ServiceOf(int index) {
    return IsPageIndex(index) ? kPageTable[size_t(index)].service : PageService::None;
}
// The panel whose pages a service serves (the page kind registered for it);
// nullptr for PageService::None.
constexpr const PagePanel* PanelServing(PageService service) {
    if (service == PageService::None)
        return nullptr;
    for (const PageInfo& page : kPageTable)
        if (page.service == service)
            return &page.panel;
    return nullptr;
}
// The first tree index of a panel (the picture pages, the first connection, ...).
constexpr int FirstIndexOf(PagePanel panel) {
    for (int i = 0; i < kPageCount; ++i)
        if (kPageTable[size_t(i)].panel == panel)
            return i;
    return -1;
}

} // namespace config
