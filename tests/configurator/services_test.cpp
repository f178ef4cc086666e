// The controller services against the controller model: the status panels of
// a pass, each page's service and its request flags, the clock texts and the
// key table rule.

#include "configurator/core/services.h"
#include "link/frame.h"
#include "simulator/simulatedport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

using namespace config;

namespace {

// Turns every sink call into one text line, in call order, so a test can compare all that a pass
// showed with one list; "panel3" marks the state panel and "panel2" the firmware panel.
struct RecordingSink : ServicesSink {
    std::vector<std::string> calls; // "panel3 ...", "panel2 ...", ...
    void SetStatePanel(const std::string& t) override { calls.push_back("panel3 " + t); }
    void SetFirmwarePanel(const std::string& t) override { calls.push_back("panel2 " + t); }
    // tm_mon counts from 0 and tm_year from 1900, so the Rig's tm_mon 2 and tm_year 107 print as
    // month 03 and year 07, giving "pc 09.03.07 08:05:07".
    void SetComputerClock(const std::tm& t) override {
        char text[40];
        std::snprintf(text, sizeof text, "pc %02d.%02d.%02d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                      t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
        calls.push_back(text);
    }
    // The controller clock has no seconds; its fields print as they stand, so year 7 gives "07".
    void SetControllerClock(const gktlink::ClockFields& c) override {
        char text[40];
        std::snprintf(text, sizeof text, "controller %02d.%02d.%02d %02d:%02d", c.day, c.month, c.year,
                      c.hour, c.minute);
        calls.push_back(text);
    }
    // The gate the pass asks before each exchange: it counts every call and allows only the first
    // exchangesAllowed of them. With 2 allowed, calls one and two return true and the third
    // returns false. Any negative limit allows them all.
    bool BeforeExchange() override {
        ++exchanges;
        return exchangesAllowed < 0 || exchanges <= exchangesAllowed;
    }
    // Any request other than SendPin is logged as "take clock". For SetClock it can swap in
    // newClockText, which stands for the window's text at the moment the request is taken.
    void TakeRequest(ServiceRequest r, ServicesState& state) override {
        calls.push_back(r == ServiceRequest::SendPin ? "take pin" : "take clock");
        if (r == ServiceRequest::SetClock && !newClockText.empty())
            state.clockText = newClockText;
    }
    // Counts gate calls over the sink's whole life; Rig::Pass does not reset it.
    int exchanges = 0;
    int exchangesAllowed = -1; // -1: all
    // Left empty, TakeRequest does not touch state.clockText.
    std::string newClockText;
    void SetInputValue(int v) override { calls.push_back("input " + std::to_string(v)); }
    void SetKeyRow(int row, const std::string& code, const std::string& name) override {
        calls.push_back("key " + std::to_string(row) + " " + code + " " + name);
    }
    void WarnDuplicateKey(const std::string& text, const std::string& caption) override {
        calls.push_back("warn " + caption + ": " + text);
    }
};

// A simulated controller behind a SimulatedPort opened as "COM2", so failure texts name COM2.
// Every key row starts as 16 blanks, which counts as an empty row. The computer clock is fixed at
// 09.03.2007 08:05:07.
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
    // Only the sink's calls and the controller's log are cleared, so each result covers this pass
    // alone. The rest of the state carries over, so a flag set before one pass is still seen by
    // the next.
    std::vector<std::string> Pass(int page) {
        state.pageIndex = page;
        sink.calls.clear();
        controller.ClearLog();
        RunServicesPass(port, state, sink, now);
        return sink.calls;
    }
    // The kinds of requests the controller logged, in the order they came.
    std::vector<std::string> Requests() const {
        std::vector<std::string> kinds;
        for (const auto& e : controller.Log())
            kinds.push_back(e.kind);
        return kinds;
    }
};

using Calls = std::vector<std::string>;

} // namespace

// Each case runs one pass on page 0, which only polls. A silent controller is tried 3 times. A bad
// checksum is not retried. After two short replies, the third attempt succeeds. A closed port or
// an open port dialog makes no exchange and writes no firmware panel.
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
    // A fresh Rig for each case, so the faults of one case never reach the next.
    for (const Case& c : cases) {
        Rig rig;
        c.setUp(rig);
        EXPECT_EQ(rig.Pass(0), c.calls) << c.what;
        EXPECT_EQ(rig.controller.Count("identify"), c.identifications) << c.what;
        // Page 0 has no service, so every logged request must be an identification.
        EXPECT_EQ(rig.Requests().size(), c.identifications) << c.what << ": only polled";
    }
}

// Pages -1, 0, 2, 9, 11, 13, 22, 23 and 29 make no request beyond the identification.
TEST(ControllerServices, OnlyPagesWithAServicePollAndServe) {
    for (int page : {-1, 0, 2, 9, 11, 13, 22, 23, 29}) {
        Rig rig;
        rig.Pass(page);
        EXPECT_EQ(rig.Requests(), Calls{"identify"}) << page;
    }
}

// State 3 with a PIN but no request: page 1 only polls.
TEST(ControllerServices, PinIsSentOnceWhenRequested) {
    Rig rig;
    rig.controller.state = 3;
    rig.state.pin = {0x12, 0x34, 0xFF, 0xFF};
    rig.Pass(1);
    EXPECT_EQ(rig.Requests(), Calls{"identify"});

    // Requested on another page: waits for page 1.
    rig.state.sendPinRequested = true;
    // Page 10 is the clock page, so the request stays pending.
    rig.Pass(10);
    EXPECT_TRUE(rig.state.sendPinRequested);
    rig.Pass(1);
    EXPECT_FALSE(rig.state.sendPinRequested);
    // The PIN is written first, then registration is asked for.
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "write1", "register"}));
    // The four PIN bytes go to memory1 from 0x51 to 0x54 in order: the first byte at 0x51, the
    // fourth at 0x54.
    EXPECT_EQ(rig.controller.memory1[0x51], 0x12);
    EXPECT_EQ(rig.controller.memory1[0x54], 0xFF);
    EXPECT_EQ(rig.controller.state, 4);

    // An unconfirmed write: no registration, and the flag is cleared anyway.
    rig.state.sendPinRequested = true;
    // The fault hits only command 0x11, so the identification is still answered and only the
    // write's reply is bad.
    rig.controller.faults.badChecksum = true;
    rig.controller.faults.onlyCommand = 0x11;
    rig.Pass(1);
    EXPECT_FALSE(rig.state.sendPinRequested);
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "write1"}));
}

// Page 10 shows four calls: the computer clock, the two panels, then the controller clock that was
// read.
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
    // While the field is being edited, no clock is read, so only the computer clock and the two
    // panels are left.
    EXPECT_EQ(rig.Pass(10).size(), 3u);
    EXPECT_EQ(rig.Requests(), Calls{"identify"});
    rig.state.setClockRequested = true;
    rig.state.clockText = "31.12.07 23:59:00";
    // The set request is served even during editing, and the controller clock then shows the time
    // that was just set.
    EXPECT_EQ(rig.Pass(10).back(), "controller 31.12.07 23:59");
    EXPECT_FALSE(rig.state.setClockRequested);
    EXPECT_EQ(rig.Requests(), (Calls{"identify", "set-clock"}));
    // Entry 0 of the log is the identification, so entry 1 is the set-clock request.
    EXPECT_EQ(rig.controller.Log()[1].text, "31070C1F173BF7\r");

    // A bad reply changes nothing; no controller: the computer clock only.
    rig.state.clockEditActive = false;
    // Only the read-clock reply (0x32) is garbled, so the field is not written and three calls are
    // left.
    rig.controller.faults.badChecksum = true;
    rig.controller.faults.onlyCommand = 0x32;
    EXPECT_EQ(rig.Pass(10).size(), 3u);
    // Once the fault is no longer limited to one command, the identification fails as well, and
    // the controller counts as absent.
    rig.controller.faults.onlyCommand = -1;
    EXPECT_EQ(rig.Pass(10),
              (Calls{"pc 09.03.07 08:05:07", "panel3 Контроллер не найден на COM2", "panel2 "}));
    // Port closed: not even the computer clock.
    rig.port.Close();
    // With the port closed there is no exchange, no computer clock and no firmware panel.
    EXPECT_EQ(rig.Pass(10), Calls{"panel3  COM2 не найден."});
}

// Page 14 reads input number 0 and page 21 reads input number 7, so page 14 + n reads input n.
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
    // A bad checksum or a wrong echo leaves only the two panel calls: the bar is not set.
    EXPECT_EQ(rig.Pass(14).size(), 2u);
    rig.controller.faults.badChecksum = false;
    rig.controller.faults.wrongEcho = true;
    EXPECT_EQ(rig.Pass(14).size(), 2u);
}

// Page 12 reads a presented key. Rows 1 and 2 are taken, so the first empty row is row 3. Rows are
// counted from 1 in the sink, and the name shown for row 3 is KEY3.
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
    // The same code is now in row 3, so the page's caption and the warning text are reported and
    // no row is written.
    EXPECT_EQ(rig.Pass(12).back(),
              "warn Регистрация ключей Touch Memory: Ключ с кодом: 0123456789ABCDEF, уже внесен в таблицу");

    // A key already in row 5: the warning, no row written.
    Rig five;
    five.state.keys[4] = "0123456789ABCDEF";
    const auto before = five.state.keys;
    five.controller.PresentKey(code);
    const Calls calls = five.Pass(12);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back().substr(0, 5), "warn ");
    EXPECT_EQ(five.state.keys, before);

    // A full table: nothing at all.
    Rig full;
    full.state.keys.fill("FFFFFFFFFFFFFFF0");
    full.controller.PresentKey(code);
    EXPECT_EQ(full.Pass(12).size(), 2u);
}

// PlaceKey looks for the code before it looks for a free row, and it reports rows counted from 1:
// keys[4] is row 5.
TEST(KeyTable, DuplicateFreeRowOrFull) {
    std::array<std::string, kKeyTableRows> keys;
    keys.fill(std::string(16, ' '));
    keys[4] = "00000000000000AA";
    EXPECT_EQ(PlaceKey(keys, "00000000000000AA").kind, KeyPlacement::Kind::Duplicate);
    EXPECT_EQ(PlaceKey(keys, "00000000000000AA").row, 5);
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").kind, KeyPlacement::Kind::NewRow);
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").row, 1);
    keys.fill("FFFFFFFFFFFFFFF0");
    // A table with no free row still reports a duplicate, here keys[7] as row 8.
    keys[7] = "00000000000000AA";
    EXPECT_EQ(PlaceKey(keys, "00000000000000AA").row, 8);
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").kind, KeyPlacement::Kind::Full);
    keys[6] = "               "; // 15 blanks is no empty row
    EXPECT_EQ(PlaceKey(keys, "00000000000000BB").kind, KeyPlacement::Kind::Full);
}

// Each field is read at its own place in a "dd.mm.yy hh:mm:ss" text. As the cases show, the
// separators are not checked, a leading blank is allowed, reading stops at a non-digit, a missing
// field reads as 0 and 99 is not rejected.
TEST(ClockTexts, Parsed) {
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
    // ClockFields has to support == for EXPECT_EQ.
    for (const Case& c : cases)
        EXPECT_EQ(ParseClockText(c.text), c.clock) << c.text;
}

// A port that answers each request with the next scripted reply, as it
// stands; the one-character drain before an identification finds nothing.
struct ScriptedPort : gktlink::Port {
    // The whole reply text each Read hands out, and every request text as it was written.
    std::deque<std::string> replies;
    std::vector<std::string> requests;
    bool open = true;
    gktlink::OpenError Open(const std::string&) override { return gktlink::OpenError::None; }
    void Close() override { open = false; }
    bool Connected() const override { return open; }
    std::string Name() const override { return "COM2"; }
    void ClearQueues() override {}
    bool WriteAll(const uint8_t* data, size_t size) override {
        requests.emplace_back(reinterpret_cast<const char*>(data), size);
        return true;
    }
    // Reads of one character are the drain, and they always find nothing. Any larger read takes
    // one whole scripted reply, so a reply with no carriage return looks cut short.
    size_t Read(uint8_t* data, size_t size) override {
        if (size == 1 || replies.empty())
            return 0;
        const std::string r = replies.front();
        replies.pop_front();
        // At most size bytes are copied; whatever does not fit is dropped with the reply.
        const size_t n = std::min(size, r.size());
        std::copy(r.begin(), r.begin() + long(n), data);
        return n;
    }
    void SetBaudRate(int) override {}
    int BaudRate() const override { return 4800; }
};

// Appends the checksum of the payload, then encodes every byte as two characters into a buffer one
// character longer. In the request texts of these tests that last character is the carriage
// return, so a payload of n bytes gives 2(n+1)+1 characters.
std::string Frame(std::vector<uint8_t> payload) {
    payload.push_back(gktlink::LinkChecksum(payload.data(), payload.size()));
    std::string text(payload.size() * 2 + 1, '\0');
    gktlink::LinkEncode(payload.data(), payload.size(), text.data());
    return text;
}

// An identification reply with firmware "QN.01.03"; the state byte picks the state panel text, and
// state 3 shows "Регистрация в сети...".
std::string Identify(uint8_t state = 4) {
    return Frame({0x21, state, 'Q', 'N', '.', '0', '1', '.', '0', '3'});
}

// The exact request texts each page sends, read through the scripted port. The second scripted
// reply confirms a PIN write, so the PIN case goes on to its registration request. The other
// services only get a reply they reject, which does not change the requests compared here.
TEST(ControllerServices, RequestBytesOfEveryService) {
    struct Case {
        const char* what;
        int page;
        void (*setUp)(ServicesState&);
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"poll only", 0, [](ServicesState&) {}, {"21DF\r"}},
        {"PIN",
         1,
         [](ServicesState& s) {
             s.sendPinRequested = true;
             s.pin = {0x12, 0x34, 0xFF, 0xFF};
         },
         {"21DF\r", "115100041234FFFF9E\r", "30D0\r"}},
        {"set clock",
         10,
         [](ServicesState& s) {
             s.setClockRequested = true;
             s.clockText = "31.12.07 23:59:00";
         },
         {"21DF\r", "31070C1F173BF7\r"}},
        {"read clock", 10, [](ServicesState&) {}, {"21DF\r", "32CE\r"}},
        {"read key", 12, [](ServicesState&) {}, {"21DF\r", "35CB\r"}},
        {"input 1", 14, [](ServicesState&) {}, {"21DF\r", "3400CC\r"}},
        {"input 8", 21, [](ServicesState&) {}, {"21DF\r", "3407CD\r"}},
    };
    for (const Case& c : cases) {
        ScriptedPort port;
        port.replies = {Identify(), Frame({0x11, 0x51, 0x00, 0x04, 0x00})};
        RecordingSink sink;
        ServicesState state;
        state.pageIndex = c.page;
        state.keys.fill(std::string(16, ' '));
        c.setUp(state);
        RunServicesPass(port, state, sink);
        EXPECT_EQ(port.requests, c.requests) << c.what;
    }
}

// Page 16 reads input 3, whose number byte is 0x02.
TEST(ControllerServices, InputReplyHandling) {
    // Input 3 (page 16): what the bar does with each reply.
    struct Case {
        const char* what;
        std::string reply;
        Calls tail; // the calls after the two panel texts
    };
    // The payload is 3 bytes, so the checksum takes characters 6 and 7, and character 8 is the
    // carriage return.
    const std::string good = Frame({0x34, 0x02, 0x80});
    std::string badSum = good;
    // Changing the second checksum character makes the checksum fail while the length stays right.
    badSum[7] = badSum[7] == '0' ? '1' : '0';
    const Case cases[] = {
        {"good", good, {"input 128"}},
        {"255 at the bar's maximum", Frame({0x34, 0x02, 0xFF}), {"input 255"}},
        {"short", good.substr(0, 8), {"input 0"}},
        {"nothing", "", {"input 0"}},
        {"no carriage return", good.substr(0, 8) + "X", {"input 0"}},
        {"bad checksum", badSum, {}},
        {"wrong code", Frame({0x35, 0x02, 0x80}), {}},
        {"another input", Frame({0x34, 0x03, 0x80}), {}},
    };
    for (const Case& c : cases) {
        ScriptedPort port;
        port.replies = {Identify(), c.reply};
        RecordingSink sink;
        ServicesState state;
        state.pageIndex = 16;
        RunServicesPass(port, state, sink);
        // Makes sure begin() + 2 is in range before the tail is taken.
        ASSERT_GE(sink.calls.size(), 2u) << c.what;
        EXPECT_EQ(Calls(sink.calls.begin() + 2, sink.calls.end()), c.tail) << c.what;
    }
}

// The same reply is queued three times, so the retries can be counted from the requests written.
TEST(ControllerServices, IdentificationReplyHandling) {
    // Every reply of the three attempts is the same.
    struct Case {
        const char* what;
        std::string reply;
        Calls calls;
        size_t attempts;
    };
    // The payload is 10 bytes, so characters 20 and 21 are the checksum and character 22 is the
    // carriage return; substr(0, 22) drops only that carriage return.
    const std::string good = Identify(3);
    std::string badSum = good;
    badSum[21] = badSum[21] == '0' ? '1' : '0';
    const Case cases[] = {
        {"good", good, {"panel3 Регистрация в сети...", "panel2 QN.01.03"}, 1},
        {"short", good.substr(0, 22), {"panel3 Контроллер не найден на COM2", "panel2 "}, 3},
        {"no carriage return",
         good.substr(0, 22) + "0",
         {"panel3 Контроллер не найден на COM2", "panel2 "},
         3},
        {"bad checksum", badSum, {"panel3 Контроллер не найден на COM2", "panel2 "}, 1},
        {"wrong code",
         Frame({0x22, 4, 'Q', 'N', '.', '0', '1', '.', '0', '3'}),
         {"panel3 Контроллер не найден на COM2"},
         1},
        {"refused version",
         Frame({0x21, 4, 'W', 'T', '.', '0', '2', '.', '0', '0'}),
         {"panel3 Версия WT.02.00 не поддерживается", "panel2 WT.02.00"},
         1},
        {"state 5", Identify(5), {"panel3 Неизвестное состояние", "panel2 QN.01.03"}, 1},
        {"state 255", Identify(255), {"panel3 Неизвестное состояние", "panel2 QN.01.03"}, 1},
    };
    // The three copies cover every retry; a reply that is accepted or rejected at once leaves the
    // others unread.
    for (const Case& c : cases) {
        ScriptedPort port;
        port.replies = {c.reply, c.reply, c.reply};
        RecordingSink sink;
        ServicesState state;
        state.pageIndex = 0; // the root page: the poll only
        RunServicesPass(port, state, sink);
        EXPECT_EQ(sink.calls, c.calls) << c.what;
        EXPECT_EQ(port.requests.size(), c.attempts) << c.what;
    }
}

// The PIN request flag is cleared whether the write is confirmed or not. Only a confirmed write
// goes on to the third request, the registration.
TEST(ControllerServices, PinAndClockRepliesThatFail) {
    // The PIN write is confirmed only by the echo of its address and count.
    struct Case {
        const char* what;
        std::string reply;
        size_t requests; // 3: the registration request followed
    };
    const Case cases[] = {
        {"confirmed (status not looked at)", Frame({0x11, 0x51, 0x00, 0x04, 0x07}), 3},
        {"other address", Frame({0x11, 0x52, 0x00, 0x04, 0x00}), 2},
        {"other count", Frame({0x11, 0x51, 0x00, 0x03, 0x00}), 2},
        {"wrong code", Frame({0x12, 0x51, 0x00, 0x04, 0x00}), 2},
        {"short", Frame({0x11, 0x51, 0x00, 0x04, 0x00}).substr(0, 12), 2},
    };
    // The reply is 0x11 with address 0x51, then 0x00 and count 0x04, then a status byte. The cases
    // change one of these bytes at a time, or cut the reply short.
    for (const Case& c : cases) {
        ScriptedPort port;
        port.replies = {Identify(), c.reply};
        RecordingSink sink;
        ServicesState state;
        state.pageIndex = 1;
        state.sendPinRequested = true;
        RunServicesPass(port, state, sink);
        EXPECT_EQ(port.requests.size(), c.requests) << c.what;
        EXPECT_FALSE(state.sendPinRequested) << c.what;
    }
    // A clock reply of 7-3-9 8:05; a bad one leaves the field.
    for (const auto& [reply, shown] : std::vector<std::pair<std::string, Calls>>{
             {Frame({0x31, 7, 3, 9, 8, 5}), {"controller 09.03.07 08:05"}},
             {Frame({0x32, 7, 3, 9, 8, 5}), {}},
             {Frame({0x31, 7, 3, 9, 8, 5}).substr(0, 14), {}}}) {
        // Code 0x31 is taken as the clock reply and 0x32 is refused. The cut text keeps 14 of its
        // 15 characters and loses the carriage return.
        ScriptedPort port;
        port.replies = {Identify(), reply};
        RecordingSink sink;
        ServicesState state;
        state.pageIndex = 10;
        RunServicesPass(port, state, sink);
        // The first three calls are the computer clock and the two panels.
        EXPECT_EQ(Calls(sink.calls.begin() + 3, sink.calls.end()), shown) << reply;
    }
}

// The sink swaps the clock text when it takes the request, so the set-clock request carries
// "31.12.07 23:59:00" rather than the text set earlier.
TEST(ControllerServices, TakenRequestsBringTheirDataUpToDate) {
    // The window's clock text at the moment the request is taken is sent.
    Rig rig;
    rig.state.setClockRequested = true;
    rig.state.clockText = "01.01.01 01:01:00";
    rig.sink.newClockText = "31.12.07 23:59:00";
    rig.state.pageIndex = 10;
    RunServicesPass(rig.port, rig.state, rig.sink, rig.now);
    ASSERT_EQ(rig.Requests(), (Calls{"identify", "set-clock"}));
    EXPECT_EQ(rig.controller.Log()[1].text, "31070C1F173BF7\r");
    // The take comes after the computer clock and the two panels, and before the exchange.
    EXPECT_EQ(rig.sink.calls[3], "take clock");
    // Not taken when the controller does not answer: it stays pending.
    rig.controller.faults.noReply = true;
    rig.state.sendPinRequested = true;
    EXPECT_EQ(rig.Pass(1), (Calls{"panel3 Контроллер не найден на COM2", "panel2 "}));
    EXPECT_TRUE(rig.state.sendPinRequested);
}

// Each case allows some number of exchanges. The drain before the identification counts as one, so
// 1 allowed lets the drain through but stops the identification, and 2 allowed lets the
// identification through but stops the input read. A stopped pass shows no panel.
TEST(ControllerServices, AStoppedPassEndsBeforeItsNextExchange) {
    // The gate before each exchange: n exchanges allowed, then the pass ends
    // with nothing more on the line and nothing more shown.
    struct Case {
        int page, allowed;
        Calls requests, calls;
    };
    const Case cases[] = {
        {0, 0, {}, {}},
        {14, 1, {}, {}}, // the drain passed, the identification did not
        {14, 2, {"identify"}, {"panel3 Зарегистрирован в сети. Ожидание...", "panel2 QN.01.03"}},
        {14,
         3,
         {"identify", "read-input"},
         {"panel3 Зарегистрирован в сети. Ожидание...", "panel2 QN.01.03", "input 17"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.controller.inputs[0] = 17;
        rig.sink.exchangesAllowed = c.allowed;
        EXPECT_EQ(rig.Pass(c.page), c.calls) << c.page << " " << c.allowed;
        EXPECT_EQ(rig.Requests(), c.requests) << c.page << " " << c.allowed;
    }
    // A silent controller: stopped between the attempts.
    Rig rig;
    rig.controller.faults.noReply = true;
    rig.sink.exchangesAllowed = 4;
    EXPECT_EQ(rig.Pass(0), Calls{});
    EXPECT_EQ(rig.controller.Count("identify"), 2u);
}

// PinBytes takes the four settings bytes at offsets 81 to 84 in order, as pin[0], pin[1] and
// pin[3] show.
TEST(PinBytes, TheSettingsFieldAsItStands) {
    ConfigImage image;
    ClearAll(image);
    SetDefaultsAll(image);
    image.settings.data()[81] = 0x12;
    image.settings.data()[84] = 0x9F;
    const std::array<uint8_t, 4> pin = PinBytes(image);
    EXPECT_EQ(pin[0], 0x12);
    EXPECT_EQ(pin[3], 0x9F);
    EXPECT_EQ(pin[1], image.settings.data()[82]);
}
