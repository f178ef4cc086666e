#include "configurator/core/services.h"

#include "configurator/core/pagetable.h"
#include "configurator/core/texts.h"
#include "link/exchange.h"

#include <cstdio>
#include <cstdlib>

namespace config {

using gktlink::ClockFields;
using gktlink::Parsed;
using gktlink::ReplyError;

namespace {

constexpr int kPollAttempts = 3;

// The single exchange of the page services: clear both queues, write, read
// up to expected characters; no second attempt.
size_t ServiceExchange(gktlink::Port& port, const char* request, size_t length, char* reply,
                       size_t expected) {
    return gktlink::Exchange(port, reinterpret_cast<const uint8_t*>(request), length,
                             reinterpret_cast<uint8_t*>(reply), expected, 1);
}

void PinService(gktlink::Port& port, ServicesState& state) {
    if (!state.sendPinRequested)
        return;
    state.sendPinRequested = false;
    char request[gktlink::kMaxServiceRequest];
    char reply[gktlink::kPinReplyLength];
    size_t length = gktlink::BuildSendPinRequest(state.pin, request);
    size_t received = ServiceExchange(port, request, length, reply, gktlink::kPinReplyLength);
    if (gktlink::ParsePinReply(reply, received) != ReplyError::None)
        return;
    // The outcome of the registration shows in the state text of later passes.
    length = gktlink::BuildRegisterRequest(request);
    received = ServiceExchange(port, request, length, reply, gktlink::kRegisterReplyLength);
    gktlink::ParseRegisterReply(reply, received);
}

void ClockService(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    size_t length = 0;
    if (state.setClockRequested) {
        state.setClockRequested = false;
        length = gktlink::BuildSetClockRequest(ParseClockText(state.clockText), request);
    } else if (!state.clockEditActive) {
        length = gktlink::BuildReadClockRequest(request);
    } else {
        return; // the user is editing the field
    }
    char reply[gktlink::kClockReplyLength];
    const size_t received = ServiceExchange(port, request, length, reply, gktlink::kClockReplyLength);
    const Parsed<ClockFields> clock = gktlink::ParseClockReply(reply, received);
    if (clock.Ok())
        sink.SetControllerClock(ControllerClockText(clock.value));
}

void KeyService(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    char reply[gktlink::kKeyReplyLength];
    const size_t length = gktlink::BuildReadKeyRequest(request);
    const size_t received = ServiceExchange(port, request, length, reply, gktlink::kKeyReplyLength);
    const Parsed<gktlink::KeyReply> key = gktlink::ParseKeyReply(reply, received);
    if (!key.Ok() || !key.value.presented)
        return;
    const std::string code = gktlink::KeyCodeText(key.value.code);
    const KeyPlacement place = PlaceKey(state.keys, code);
    switch (place.kind) {
    case KeyPlacement::Kind::Duplicate:
        sink.WarnDuplicateKey(text::DuplicateKey(code), text::kKeysCaption);
        break;
    case KeyPlacement::Kind::NewRow:
        state.keys[size_t(place.row - 1)] = code;
        sink.SetKeyRow(place.row, code, text::NewKeyName(place.row));
        break;
    case KeyPlacement::Kind::Full:
        break;
    }
}

void InputService(gktlink::Port& port, uint8_t input, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    char reply[gktlink::kInputReplyLength];
    const size_t length = gktlink::BuildReadInputRequest(input, request);
    const size_t received = ServiceExchange(port, request, length, reply, gktlink::kInputReplyLength);
    const Parsed<uint8_t> value = gktlink::ParseInputReply(reply, received, input);
    // A reply cut short drops the bar; a garbled one leaves it.
    if (gktlink::IsLineError(value.error))
        sink.SetInputValue(0);
    else if (value.Ok())
        sink.SetInputValue(value.value);
}

} // namespace

uint8_t PollControllerState(gktlink::Port& port, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    const size_t length = gktlink::BuildIdentifyRequest(request);
    char reply[gktlink::kIdentifyReplyLength];
    size_t received = 0;
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        gktlink::DrainStray(port, 1);
        received = ServiceExchange(port, request, length, reply, gktlink::kIdentifyReplyLength);
        if (received == gktlink::kIdentifyReplyLength && reply[received - 1] == '\r')
            break;
    }
    const Parsed<gktlink::IdentifyReply> id = gktlink::ParseIdentifyReply(reply, received);
    if (id.error == ReplyError::Code) {
        sink.SetStatePanel(text::ControllerNotFound(port.Name()));
        return kNoController;
    }
    if (!id.Ok()) {
        sink.SetStatePanel(text::ControllerNotFound(port.Name()));
        sink.SetFirmwarePanel("");
        return kNoController;
    }
    const std::string shown = gktlink::ShowableIdentifier(id.value.firmware);
    if (!gktlink::IsAcceptedFirmware(gktlink::kConfiguratorFirmware, id.value.firmware)) {
        sink.SetStatePanel(text::VersionNotSupported(shown));
        sink.SetFirmwarePanel(shown);
        return kNoController;
    }
    sink.SetStatePanel(std::string(text::StateText(id.value.state)));
    sink.SetFirmwarePanel(shown);
    return id.value.state;
}

void RunServicesPass(gktlink::Port& port, ServicesState& state, ServicesSink& sink, const std::tm& now) {
    if (state.portSetupActive) {
        sink.SetStatePanel(text::kPortSetup);
        return;
    }
    if (!port.Connected()) {
        sink.SetStatePanel(text::PortNotFound(port.Name()));
        return;
    }
    const PageService service = ServiceOf(state.pageIndex);
    if (service == PageService::Clock)
        sink.SetComputerClock(ComputerClockText(now));
    if (PollControllerState(port, sink) == kNoController || service == PageService::None)
        return;
    switch (service) {
    case PageService::Pin:
        PinService(port, state);
        break;
    case PageService::Clock:
        ClockService(port, state, sink);
        break;
    case PageService::Keys:
        KeyService(port, state, sink);
        break;
    case PageService::InputValue:
        InputService(port, uint8_t(PageAt(state.pageIndex)->record), sink);
        break;
    case PageService::None:
        break;
    }
}

void RunServicesPass(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    RunServicesPass(port, state, sink, now);
}

ClockFields ParseClockText(std::string_view text) {
    auto field = [&](size_t at) {
        const std::string two(at < text.size() ? text.substr(at, 2) : std::string_view());
        return uint8_t(std::atoi(two.c_str()));
    };
    return {field(6), field(3), field(0), field(9), field(12)};
}

std::string ControllerClockText(const ClockFields& c) {
    auto two = [](unsigned n) { return std::to_string(n / 10) + std::to_string(n % 10); };
    return two(c.day) + "." + two(c.month) + "." + two(c.year) + " " + two(c.hour) + ":" + two(c.minute);
}

std::string ComputerClockText(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

KeyPlacement PlaceKey(const std::array<std::string, kKeyTableRows>& keys, const std::string& code) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == code)
            return {KeyPlacement::Kind::Duplicate, int(i) + 1};
    const std::string empty(16, ' ');
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == empty)
            return {KeyPlacement::Kind::NewRow, int(i) + 1};
    return {};
}

} // namespace config
