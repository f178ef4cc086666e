// The controller services against the controller model: the status panels of
// a pass, each page's service and its request flags, the clock texts and the
// key table rule.

#include "configurator/core/services.h"
#include "simulator/simulatedport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace config;

namespace {

struct RecordingSink : ServicesSink {
    std::vector<std::string> calls; // "panel3 ...", "panel2 ...", ...
    void SetStatePanel(const std::string& t) override { calls.push_back("panel3 " + t); }
    void SetFirmwarePanel(const std::string& t) override { calls.push_back("panel2 " + t); }
    void SetComputerClock(const std::string& t) override { calls.push_back("pc " + t); }
    void SetControllerClock(const std::string& t) override { calls.push_back("controller " + t); }
    void SetInputValue(int v) override { calls.push_back("input " + std::to_string(v)); }
    void SetKeyRow(int row, const std::string& code, const std::string& name) override {
        calls.push_back("key " + std::to_string(row) + " " + code + " " + name);
    }
    void WarnDuplicateKey(const std::string& text, const std::string& caption) override {
        calls.push_back("warn " + caption + ": " + text);
    }
};

struct Rig {
    gktsim::Controller controller;
    gktsim::SimulatedPort port{controller};
    RecordingSink sink;
    ServicesState state;
    std::tm now{};
    Rig() {
        port.Open("COM2");
        state.keys.fill(std::string(16, ' '));
        now.tm_mday = 9;
        now.tm_mon = 2;
        now.tm_year = 107;
        now.tm_hour = 8;
        now.tm_min = 5;
        now.tm_sec = 7;
    }
    std::vector<std::string> Pass(int page) {
        state.pageIndex = page;
        sink.calls.clear();
        controller.ClearLog();
        RunServicesPass(port, state, sink, now);
        return sink.calls;
    }
    std::vector<std::string> Requests() const {
        std::vector<std::string> kinds;
        for (const auto& e : controller.Log())
            kinds.push_back(e.kind);
        return kinds;
    }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(ControllerServices, StatusPanels) {
    struct Case {
        const char* what;
        void (*setUp)(Rig&);
        Calls calls;
        size_t identifications;
    };
    const Case cases[] = {
        {"registered", [](Rig&) {}, {"panel3 Зарегистрирован в сети. Ожидание...", "panel2 QN.01.03"}, 1},
        {"state 0",
         [](Rig& r) { r.controller.state = 0; },
         {"panel3 Неверный PIN, осталось 0 попыток", "panel2 QN.01.03"},
         1},
        {"state 1",
         [](Rig& r) { r.controller.state = 1; },
         {"panel3 Неверный PIN, осталась 1 попытка", "panel2 QN.01.03"},
         1},
        {"state 2",
         [](Rig& r) { r.controller.state = 2; },
         {"panel3 Неверный PIN, осталось 2 попытки", "panel2 QN.01.03"},
         1},
        {"state 3",
         [](Rig& r) { r.controller.state = 3; },
         {"panel3 Регистрация в сети...", "panel2 QN.01.03"},
         1},
        {"state 7",
         [](Rig& r) { r.controller.state = 7; },
         {"panel3 Неизвестное состояние", "panel2 QN.01.03"},
         1},
        {"port dialog open",
         [](Rig& r) { r.state.portSetupActive = true; },
         {"panel3 Настройка COM порта..."},
         0},
        {"port closed", [](Rig& r) { r.port.Close(); }, {"panel3  COM2 не найден."}, 0},
        {"no controller",
         [](Rig& r) { r.controller.faults.noReply = true; },
         {"panel3 Контроллер не найден на COM2", "panel2 "},
         3},
        {"bad checksum",
         [](Rig& r) { r.controller.faults.badChecksum = true; },
         {"panel3 Контроллер не найден на COM2", "panel2 "},
         1},
        {"two short replies",
         [](Rig& r) { r.controller.faults.shortReplies = 2; },
         {"panel3 Зарегистрирован в сети. Ожидание...", "panel2 QN.01.03"},
         3},
        {"wrong code",
         [](Rig& r) { r.controller.faults.wrongEcho = true; },
         {"panel3 Контроллер не найден на COM2"},
         1},
        {"refused identifier",
         [](Rig& r) { r.controller.firmwareId = " E.02.03"; },
         {"panel3 Версия  E.02.03 не поддерживается", "panel2  E.02.03"},
         1},
        {"identifier with a NUL",
         [](Rig& r) { r.controller.firmwareId = std::string("QN.01.0\0", 8); },
         {"panel3 Версия QN.01.0\xEF\xBF\xBD не поддерживается", "panel2 QN.01.0\xEF\xBF\xBD"},
         1},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.setUp(rig);
        EXPECT_EQ(rig.Pass(0), c.calls) << c.what;
        EXPECT_EQ(rig.controller.Count("identify"), c.identifications) << c.what;
        EXPECT_EQ(rig.Requests().size(), c.identifications) << c.what << ": only polled";
    }
}

TEST(ControllerServices, OnlyPagesWithAServicePollAndServe) {
    for (int page : {-1, 0, 2, 9, 11, 13, 22, 23, 29}) {
        Rig rig;
        rig.Pass(page);
        EXPECT_EQ(rig.Requests(), Calls{"identify"}) << page;
    }
}

TEST(ControllerServices, PinIsSentOnceWhenRequested) {
    Rig rig;
    rig.controller.state = 3;
    rig.state.pin = {0x12, 0x34, 0xFF, 0xFF};
    rig.Pass(1);
    EXPECT_EQ(rig.Requests(), Calls{"identify"});

    // Requested on another page: waits for page 1.
    rig.state.sendPinRequested = true;
    rig.Pass(10);
    EXPECT_TRUE(rig.state.sendPinRequested);
    rig.Pass(1);
    EXPECT_FALSE(rig.state.sendPinRequested);
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "write1", "register"}));
    EXPECT_EQ(rig.controller.memory1[0x51], 0x12);
    EXPECT_EQ(rig.controller.memory1[0x54], 0xFF);
    EXPECT_EQ(rig.controller.state, 4);

    // An unconfirmed write: no registration, and the flag is cleared anyway.
    rig.state.sendPinRequested = true;
    rig.controller.faults.badChecksum = true;
    rig.controller.faults.onlyCommand = 0x11;
    rig.Pass(1);
    EXPECT_FALSE(rig.state.sendPinRequested);
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "write1"}));
}

TEST(ControllerServices, Clock) {
    Rig rig;
    // The computer clock first, then the controller's clock read.
    const Calls calls = rig.Pass(10);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "pc 09.03.07 08:05:07");
    EXPECT_EQ(calls[3].substr(0, 11), "controller ");
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "read-clock"}));

    // Editing: the field is left alone, but a set request is still served.
    rig.state.clockEditActive = true;
    EXPECT_EQ(rig.Pass(10).size(), 3u);
    EXPECT_EQ(rig.Requests(), Calls{"identify"});
    rig.state.setClockRequested = true;
    rig.state.clockText = "31.12.07 23:59:00";
    EXPECT_EQ(rig.Pass(10).back(), "controller 31.12.07 23:59");
    EXPECT_FALSE(rig.state.setClockRequested);
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "set-clock"}));
    EXPECT_EQ(rig.controller.Log()[1].text, "31070C1F173BF7\r");

    // A bad reply changes nothing; no controller: the computer clock only.
    rig.state.clockEditActive = false;
    rig.controller.faults.badChecksum = true;
    rig.controller.faults.onlyCommand = 0x32;
    EXPECT_EQ(rig.Pass(10).size(), 3u);
    rig.controller.faults.onlyCommand = -1;
    EXPECT_EQ(rig.Pass(10),
              (Calls{"pc 09.03.07 08:05:07", "panel3 Контроллер не найден на COM2", "panel2 "}));
    // Port closed: not even the computer clock.
    rig.port.Close();
    EXPECT_EQ(rig.Pass(10), Calls{"panel3  COM2 не найден."});
}

TEST(ControllerServices, InputValue) {
    Rig rig;
    rig.controller.inputs[0] = 17;
    rig.controller.inputs[7] = 255;
    EXPECT_EQ(rig.Pass(14).back(), "input 17");
    EXPECT_EQ(rig.Pass(21).back(), "input 255");
    EXPECT_EQ(rig.controller.Log()[1].text, "3407CD\r"); // input 8 is number 7
    // Cut short: the bar drops to 0. Garbled: the bar stays.
    rig.controller.faults.onlyCommand = 0x34;
    rig.controller.faults.shortReplies = 1;
    EXPECT_EQ(rig.Pass(14).back(), "input 0");
    rig.controller.faults.shortReplies = 0;
    rig.controller.faults.badChecksum = true;
    EXPECT_EQ(rig.Pass(14).size(), 2u);
    rig.controller.faults.badChecksum = false;
    rig.controller.faults.wrongEcho = true;
    EXPECT_EQ(rig.Pass(14).size(), 2u);
}

TEST(ControllerServices, KeyRegistration) {
    Rig rig;
    const std::array<uint8_t, 8> code = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    rig.state.keys[0] = "1111111111111111";
    rig.state.keys[1] = "2222222222222222";
    // No key presented: nothing.
    EXPECT_EQ(rig.Pass(12).size(), 2u);
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "read-key"}));
    // A new key goes to the first empty row, row 3.
    rig.controller.PresentKey(code);
    EXPECT_EQ(rig.Pass(12).back(), "key 3 0123456789ABCDEF KEY3");
    EXPECT_EQ(rig.state.keys[2], "0123456789ABCDEF");
    // Presented again: the warning, the table unchanged.
    rig.controller.PresentKey(code);
    EXPECT_EQ(rig.Pass(12).back(),
              "warn Регистрация ключей Touch Memory: Ключ с кодом: 0123456789ABCDEF, уже внесен в таблицу");
}

TEST(KeyTable, DuplicateFreeRowOrFull) {
    std::array<std::string, kKeyTableRows> keys;
    keys.fill(std::string(16, ' '));
    keys[4] = "00000000000000AA";
    EXPECT_EQ(PlaceKey(keys, "00000000000000AA").kind, KeyPlacement::Kind::Duplicate);
    EXPECT_EQ(PlaceKey(keys, "00000000000000AA").row, 5);
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").kind, KeyPlacement::Kind::NewRow);
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").row, 1);
    keys.fill("FFFFFFFFFFFFFFF0");
    keys[7] = "00000000000000AA";
    EXPECT_EQ(PlaceKey(keys, "00000000000000AA").row, 8);
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").kind, KeyPlacement::Kind::Full);
    keys[6] = "               "; // 15 blanks is no empty row
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").kind, KeyPlacement::Kind::Full);
}

TEST(ClockTexts, ParsedAndWritten) {
    struct Case {
        const char* text;
        gktlink::ClockFields clock; // year, month, day, hour, minute
    };
    const Case cases[] = {
        {"31.12.07 23:59:00", {7, 12, 31, 23, 59}},
        {"09/03/07 08:05:07", {7, 3, 9, 8, 5}},
        {" 1. 2. 3  4: 5:06", {3, 2, 1, 4, 5}},
        {"3x.1-.__ 2 :  :00", {0, 1, 3, 2, 0}},
        {"31.12", {0, 12, 31, 0, 0}},
        {"", {0, 0, 0, 0, 0}},
        {"99.99.99 99:99:99", {99, 99, 99, 99, 99}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseClockText(c.text), c.clock) << c.text;
    EXPECT_EQ(ControllerClockText({7, 3, 9, 8, 5}), "09.03.07 08:05");
    EXPECT_EQ(ControllerClockText({7, 12, 31, 23, 59}), "31.12.07 23:59");
    EXPECT_EQ(ControllerClockText({123, 1, 1, 0, 0}), "01.01.123 00:00");
    std::tm t{};
    t.tm_mday = 1;
    t.tm_mon = 0;
    t.tm_year = 125;
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 9;
    EXPECT_EQ(ComputerClockText(t), "01.01.25 00:00:09");
}
