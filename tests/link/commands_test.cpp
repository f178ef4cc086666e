// Request builders and reply parsers of the identification and the page
// services: every reply kind against the same table of faults.

#include "link/commands.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "simulator/simulatedport.h"
#include "tests/support/recordingstatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace gktlink;

namespace {

// The text frame of a payload with its checksum.
std::string Frame(const std::vector<uint8_t>& payload) {
    // BuildRequest writes the frame text into the stack buffer and returns its length, so the
    // string takes exactly that many characters and needs no terminating zero; the buffer is sized
    // by kMaxFrameText, the longest frame text.
    char text[kMaxFrameText];
    return std::string(text, BuildRequest(payload.data(), payload.size(), text));
}

// Runs any builder that fills a buffer and returns its length, so request builders compare as
// strings; builders that take arguments are wrapped in a lambda that binds them and passes only
// the buffer.
std::string Built(const std::function<size_t(char*)>& build) {
    char text[kMaxFrameText];
    return std::string(text, build(text));
}

// The faults every reply is tried with; each keeps the length the parser asks
// for unless it is about the length.
struct Fault {
    const char* what;
    // Takes the good framed reply by value and returns the damaged copy, so one good frame serves
    // every fault.
    std::function<std::string(std::string)> apply;
    // The error every parser must report for this fault, whatever the reply kind.
    ReplyError error;
};

// The "good" row is the control and expects None. "short" drops one character and "nothing"
// empties the reply, so both give Length; the other rows keep the size and must be caught by a
// later check.
const Fault kFaults[] = {
    {"good", [](std::string r) { return r; }, ReplyError::None},
    {"short", [](std::string r) { return r.substr(0, r.size() - 1); }, ReplyError::Length},
    {"nothing", [](std::string) { return std::string(); }, ReplyError::Length},
    {"no carriage return",
     [](std::string r) {
         // The last character of a frame is its carriage return, as in "21DF\r"; a digit in its
         // place keeps the length. A good reply is never empty, so back() is valid.
         r.back() = '0';
         return r;
     },
     ReplyError::NoCarriageReturn},
    {"bad checksum",
     [](std::string r) {
         // The character before the carriage return is the last checksum character; '0' becomes
         // '1' and anything else becomes '0', so it always changes. For "21DF\r" the 'F' becomes
         // '0'.
         char& c = r[r.size() - 2];
         c = c == '0' ? '1' : '0';
         return r;
     },
     ReplyError::Checksum},
    {"lower case",
     [](std::string r) {
         // The row expects Checksum, so lower-case hex is not accepted as the same frame; it holds
         // only while every kind's good frame contains a hex letter, since otherwise the reply
         // would come back unchanged.
         for (char& c : r)
             c = char(std::tolower(c));
         return r;
     },
     ReplyError::Checksum},
};

// One row per parser; parse reduces each parser's result to its ReplyError so that parsers
// returning records and parsers returning a bare error share one loop.
struct ReplyKind {
    const char* name;
    std::vector<uint8_t> payload;   // a good reply
    std::vector<uint8_t> wrongCode; // the same with another code (checksum right)
    std::vector<uint8_t> wrongEcho; // a wrong echoed field, or empty
    std::function<ReplyError(const std::string&)> parse;
};

} // namespace

// Fixed requests are compared as literal text; requests with arguments are compared with Frame of
// the expected payload, so their checksum is worked out by the same builder rather than spelled
// out.
TEST(ServiceCommands, RequestsAsTheControllerExpectsThem) {
    EXPECT_EQ(Built(BuildIdentifyRequest), "21DF\r");
    EXPECT_EQ(Built(BuildRegisterRequest), "30D0\r");
    EXPECT_EQ(Built(BuildReadClockRequest), "32CE\r");
    EXPECT_EQ(Built(BuildReadKeyRequest), "35CB\r");
    const std::string pin = Built([](char* t) { return BuildSendPinRequest({0x12, 0x34, 0xFF, 0xFF}, t); });
    EXPECT_EQ(pin, Frame({0x11, 0x51, 0x00, 0x04, 0x12, 0x34, 0xFF, 0xFF}));
    // Eight payload bytes plus one checksum byte give nine bytes; at two characters each that is
    // 18, and the carriage return makes 19.
    EXPECT_EQ(pin.size(), 19u);
    // 31.12.07 23:59 goes as year, month, day, hour, minute.
    const std::string clock = Built([](char* t) { return BuildSetClockRequest({7, 12, 31, 23, 59}, t); });
    EXPECT_EQ(clock, Frame({0x31, 7, 12, 31, 23, 59}));
    // Six payload bytes plus the checksum give seven bytes, which is 14 characters plus the
    // carriage return: 15.
    EXPECT_EQ(clock.size(), 15u);
    EXPECT_EQ(Built([](char* t) { return BuildReadInputRequest(7, t); }), Frame({0x34, 7}));
    // The PIN request is the longest request built here (19 against 15 and 5), so it is the one
    // checked against kMaxServiceRequest.
    EXPECT_LE(pin.size(), kMaxServiceRequest);
}

// Each reply kind is run through each row of kFaults, then through a wrong code and, where the
// kind has one, a wrong echoed field.
TEST(ServiceCommands, EveryReplyThroughEveryFault) {
    // The pin kind's wrongEcho changes 0x51 to 0x52; the input kind's changes the input number to
    // 4 while its parse asks for 5. Kinds without an echoed field leave wrongEcho empty.
    const ReplyKind kinds[] = {
        {"identify",
         {0x21, 4, 'Q', 'N', '.', '0', '1', '.', '0', '3'},
         {0x22, 4, 'Q', 'N', '.', '0', '1', '.', '0', '3'},
         {},
         [](const std::string& r) { return ParseIdentifyReply(r.data(), r.size()).error; }},
        {"pin",
         {0x11, 0x51, 0x00, 0x04, 0x07},
         {0x12, 0x51, 0x00, 0x04, 0x07},
         {0x11, 0x52, 0x00, 0x04, 0x00},
         [](const std::string& r) { return ParsePinReply(r.data(), r.size()); }},
        {"register",
         {0x30},
         {0x31},
         {},
         [](const std::string& r) { return ParseRegisterReply(r.data(), r.size()); }},
        {"clock",
         {0x31, 7, 3, 9, 8, 5},
         {0x32, 7, 3, 9, 8, 5},
         {},
         [](const std::string& r) { return ParseClockReply(r.data(), r.size()).error; }},
        {"input",
         {0x34, 5, 200},
         {0x35, 5, 200},
         {0x34, 4, 200},
         [](const std::string& r) { return ParseInputReply(r.data(), r.size(), 5).error; }},
        {"key",
         {0x35, 1, 1, 2, 3, 4, 5, 6, 7, 8},
         {0x36, 1, 1, 2, 3, 4, 5, 6, 7, 8},
         {},
         [](const std::string& r) { return ParseKeyReply(r.data(), r.size()).error; }},
    };
    for (const ReplyKind& k : kinds) {
        const std::string good = Frame(k.payload);
        // Failures print the kind and the fault, since one test covers every pair.
        for (const Fault& f : kFaults)
            EXPECT_EQ(k.parse(f.apply(good)), f.error) << k.name << ": " << f.what;
        // Frame gives the wrong-code payload a correct checksum and the right length, so only the
        // code check can refuse it.
        EXPECT_EQ(k.parse(Frame(k.wrongCode)), ReplyError::Code) << k.name;
        if (!k.wrongEcho.empty()) {
            EXPECT_EQ(k.parse(Frame(k.wrongEcho)), ReplyError::Echo) << k.name;
        }
    }
}

// The parsed values themselves, where the fault test above looks only at the error.
TEST(ServiceCommands, ParsedRecords) {
    // State 3 and the eight identifier characters after it; the leading space is part of the
    // identifier and is kept.
    const std::string id = Frame({0x21, 3, ' ', 'E', '.', '0', '2', '.', '0', '3'});
    const auto ident = ParseIdentifyReply(id.data(), id.size());
    ASSERT_TRUE(ident.Ok());
    EXPECT_EQ(ident.value.state, 3);
    EXPECT_EQ(ident.value.firmware, " E.02.03");

    const std::string clock = Frame({0x31, 7, 3, 9, 8, 5});
    const auto c = ParseClockReply(clock.data(), clock.size());
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.value, (ClockFields{7, 3, 9, 8, 5}));

    const std::string input = Frame({0x34, 2, 255});
    // The asked input number 2 matches the echoed 2, and 255 shows the full byte range coming
    // through.
    const auto v = ParseInputReply(input.data(), input.size(), 2);
    ASSERT_TRUE(v.Ok());
    EXPECT_EQ(v.value, 255);

    // A presented byte of 0x80 counts as presented, and the eight code bytes are shown as sixteen
    // upper-case hex digits in reply order.
    const std::string key = Frame({0x35, 0x80, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    const auto k = ParseKeyReply(key.data(), key.size());
    ASSERT_TRUE(k.Ok());
    EXPECT_TRUE(k.value.presented);
    EXPECT_EQ(KeyCodeText(k.value.code), "0123456789ABCDEF");
    const std::string none = Frame({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(ParseKeyReply(none.data(), none.size()).value.presented);
}

// ShowableIdentifier puts the three-byte kMark sequence in place of each NUL or control byte, one
// for one, so every one of the identifier's positions still shows.
TEST(ServiceCommands, IdentifiersAreShownWhole) {
    const std::string kMark = "\xEF\xBF\xBD";
    EXPECT_EQ(ShowableIdentifier("QN.01.03"), "QN.01.03");
    EXPECT_EQ(ShowableIdentifier(" E.02.03"), " E.02.03");
    EXPECT_EQ(ShowableIdentifier(std::string("QN.01.0\0", 8)), "QN.01.0" + kMark);
    // The eight bytes here are NUL, 'Q', 0x1B, ".01", 0x7F and a carriage return, so 0x7F and the
    // carriage return are marked as well.
    EXPECT_EQ(ShowableIdentifier(std::string("\0Q\x1B.01\x7F\r", 8)),
              kMark + "Q" + kMark + ".01" + kMark + kMark);
    // cp1251 letters are letters.
    EXPECT_EQ(ShowableIdentifier("\xC0\xC1.01.00"), "АБ.01.00");
    // IsAcceptedFirmware compares whole identifiers: case and a leading space both count.
    constexpr std::string_view accepted[3] = {"QN.01.03", "QN.02.03", "WT.01.00"};
    EXPECT_TRUE(IsAcceptedFirmware(accepted, "QN.01.03"));
    EXPECT_FALSE(IsAcceptedFirmware(accepted, "qn.01.03"));
    EXPECT_FALSE(IsAcceptedFirmware(accepted, " E.02.03"));
}

TEST(ServiceCommands, AnIdentifierWithANulOrAControlCharacterKeepsTheMessageWhole) {
    const std::string kMark = "\xEF\xBF\xBD";
    struct Case {
        std::string firmware;
        std::string shown;
    };
    // The second literal is split after 0x1F because a hex escape takes every hex digit that
    // follows, and "\x1F3" would otherwise be read as one escape.
    const Case cases[] = {{std::string("QN.01.0\0", 8), "QN.01.0" + kMark},
                          {std::string("Q\x01.01\0\x1F"
                                       "3",
                                       8),
                           "Q" + kMark + ".01" + kMark + kMark + "3"}};
    // Each case runs the identification end to end against a fresh simulated controller holding
    // the odd identifier.
    for (const Case& c : cases) {
        gktsim::Controller controller;
        controller.firmwareId = c.firmware;
        gktsim::SimulatedPort port(controller);
        port.Open("COM2");
        RecordingStatus status;
        ControllerIdentity identity;
        constexpr std::string_view accepted[1] = {"QN.01.03"};
        // Only QN.01.03 is accepted, so both identifiers are refused and the marked form must
        // appear in the message, the panel and the identity alike.
        EXPECT_EQ(IdentifyController(port, accepted, status, &identity), LinkResult::Failed);
        // The words after the identifier must still arrive, which shows the NUL did not cut the
        // message short.
        EXPECT_EQ(status.Last(), "Контроллер версии " + c.shown + " не поддерживается");
        EXPECT_EQ(status.firmwareIds.back(), c.shown);
        EXPECT_EQ(identity.firmwareId, c.shown);
    }
}
