// The replies of the page services and of the identification, as the
// services pass receives them: clock, input value, presented key, PIN,
// registration, identification with its state code and firmware identifier.
//
// The first input byte chooses the parser (and the input number); with its
// bit 0x80 set, the rest is taken as the decoded payload of a reply and is
// framed here (checksum, upper-case digits, carriage return), so that the
// mutations reach the reply code, the echoed fields and the values behind
// the checksum; bit 0x40 then spoils the checksum. Without bit 0x80 the rest
// is the text as it came from the line.
//
// Besides never reading outside the reply, every parser must agree with the
// frame: a well-framed reply of the right length is never refused for its
// length, its carriage return or its checksum; a spoiled checksum is always
// refused; and what a parser accepts is what the payload carries.

#include "common/hex.h"
#include "link/commands.h"
#include "link/frame.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gktlink::ReplyError;

enum Parser : uint8_t { kIdentify, kPin, kRegister, kClock, kInput, kKey, kParserCount };

constexpr size_t kExpected[kParserCount] = {gktlink::kIdentifyReplyLength, gktlink::kPinReplyLength,
                                            gktlink::kRegisterReplyLength, gktlink::kClockReplyLength,
                                            gktlink::kInputReplyLength,    gktlink::kKeyReplyLength};

void Require(bool ok) {
    if (!ok)
        std::abort();
}

// The identifier shown to the user is whole UTF-8 and holds no control
// character.
void CheckShowable(const std::string& shown) {
    for (size_t i = 0; i < shown.size();) {
        const auto b = static_cast<unsigned char>(shown[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 0;
        Require(n != 0 && i + n <= shown.size());
        Require(n != 1 || (b >= 0x20 && b != 0x7F));
        for (size_t k = 1; k < n; ++k)
            Require((static_cast<unsigned char>(shown[i + k]) & 0xC0) == 0x80);
        i += n;
    }
}

ReplyError Parse(Parser parser, uint8_t input, const char* text, size_t size, const uint8_t* payload) {
    // payload is non-null when the reply was framed here from it.
    const bool framed = payload != nullptr;
    switch (parser) {
    case kIdentify: {
        const auto p = gktlink::ParseIdentifyReply(text, size);
        if (p.Ok()) {
            Require(p.value.firmware.size() == 8);
            CheckShowable(gktlink::ShowableIdentifier(p.value.firmware));
            if (framed)
                Require(p.value.state == payload[1] &&
                        std::memcmp(p.value.firmware.data(), payload + 2, 8) == 0);
        }
        return p.error;
    }
    case kPin: {
        const ReplyError e = gktlink::ParsePinReply(text, size);
        if (framed && e == ReplyError::None)
            Require(payload[1] == uint8_t(gktlink::kPinAddress) &&
                    payload[2] == uint8_t(gktlink::kPinAddress >> 8) && payload[3] == 4);
        return e;
    }
    case kRegister:
        return gktlink::ParseRegisterReply(text, size);
    case kClock: {
        const auto p = gktlink::ParseClockReply(text, size);
        if (framed && p.Ok())
            Require(p.value ==
                    gktlink::ClockFields{payload[1], payload[2], payload[3], payload[4], payload[5]});
        return p.error;
    }
    case kInput: {
        const auto p = gktlink::ParseInputReply(text, size, input);
        if (framed && p.Ok())
            Require(payload[1] == input && p.value == payload[2]);
        return p.error;
    }
    case kKey: {
        const auto p = gktlink::ParseKeyReply(text, size);
        if (p.Ok()) {
            const std::string code = gktlink::KeyCodeText(p.value.code);
            Require(code.size() == 16 && std::all_of(code.begin(), code.end(), [](char c) {
                        return std::isxdigit(c) && !std::islower(c);
                    }));
            if (framed)
                Require(p.value.presented == (payload[1] != 0) &&
                        std::equal(p.value.code.begin(), p.value.code.end(), payload + 2));
        }
        return p.error;
    }
    default:
        break;
    }
    return ReplyError::None;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const auto parser = static_cast<Parser>((selector & 0x3F) % kParserCount);
    const uint8_t input = (selector >> 3) & 0x07;
    ++data;
    --size;

    if (!(selector & 0x80)) {
        // The text exactly as received, in a buffer of its own size so that a
        // read past the reply is caught.
        std::vector<char> text(data, data + size);
        const ReplyError e = Parse(parser, input, text.data(), text.size(), nullptr);
        Require(e == ReplyError::None || size != kExpected[parser] || e != ReplyError::Length);
        return 0;
    }

    // Framed from the payload: payload, checksum, digits, carriage return.
    const size_t count = std::min(size, gktlink::kMaxFrameBytes - 1);
    std::vector<uint8_t> frame(data, data + count);
    frame.push_back(gktlink::LinkChecksum(frame.data(), count));
    const bool spoiled = selector & 0x40;
    if (spoiled)
        frame.back() ^= 0x01;
    std::vector<char> text(2 * frame.size() + 1);
    Require(gktlink::LinkEncode(frame.data(), frame.size(), text.data()) == text.size());
    Require(text.back() == '\r');

    const ReplyError e = Parse(parser, input, text.data(), text.size(), frame.data());
    if (text.size() != kExpected[parser]) {
        Require(e == ReplyError::Length);
    } else if (spoiled) {
        Require(e == ReplyError::Checksum);
    } else {
        Require(!gktlink::IsLineError(e) && e != ReplyError::Checksum);
        static constexpr uint8_t kCode[kParserCount] = {gktlink::kCmdIdentify,  gktlink::kCmdWriteMemory1,
                                                        gktlink::kCmdRegister,  gktlink::kCmdSetClock,
                                                        gktlink::kCmdReadInput, gktlink::kCmdReadKey};
        Require((e == ReplyError::Code) == (frame[0] != kCode[parser]));
    }
    return 0;
}
