/*
 * Runs one pass of the controller services for the page shown. RunServicesPass checks the port
 * dialog and the connection, identifies the controller with PollControllerState, then calls the
 * one service the page's kind selects. Every exchange goes through ServiceExchange, which asks the
 * sink first and ends the pass when the sink says no. A service clears its request flag in
 * ServicesState and reports this through TakeRequest before sending, and it passes a result to the
 * sink only when the reply parses. The helpers below read the clock text, copy the PIN bytes and
 * find a row for a presented key.
 */
#include "configurator/core/services.h"

#include "configurator/core/firmware.h"
#include "configurator/core/layout.h"
#include "configurator/core/pagetable.h"
#include "configurator/core/texts.h"
#include "link/exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace config {

using gktlink::ClockFields;
using gktlink::Parsed;
using gktlink::ReplyError;

namespace {

// Identification tries; after the last one the reply is parsed whether it is whole or not.
constexpr int kPollAttempts = 3;

// The single exchange of the page services: clear both queues, write, read
// up to expected characters; no second attempt. Gives nullopt, without
// touching the port, when the sink ends the pass first.
std::optional<size_t> ServiceExchange(gktlink::Port& port, ServicesSink& sink, const char* request,
                                      size_t length, char* reply, size_t expected) {
    if (!sink.BeforeExchange())
        return std::nullopt;
    return gktlink::Exchange(port, reinterpret_cast<const uint8_t*>(request), length,
                             reinterpret_cast<uint8_t*>(reply), expected, 1);
}

void PinService(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    if (!state.sendPinRequested)
        return;
    // Taken before the request goes out: a failed write is not repeated.
    state.sendPinRequested = false;
    // The window clears its flag here and may refresh state.pin, from which the request is built
    // next.
    sink.TakeRequest(ServiceRequest::SendPin, state);
    char request[gktlink::kMaxServiceRequest];
    char reply[gktlink::kPinReplyLength];
    size_t length = gktlink::BuildSendPinRequest(state.pin, request);
    std::optional<size_t> received =
        ServiceExchange(port, sink, request, length, reply, gktlink::kPinReplyLength);
    // Registration is asked for only after a PIN reply that parses without error.
    if (!received || gktlink::ParsePinReply(reply, *received) != ReplyError::None)
        return;
    // The outcome of the registration shows in the state text of later passes.
    length = gktlink::BuildRegisterRequest(request);
    received = ServiceExchange(port, sink, request, length, reply, gktlink::kRegisterReplyLength);
    if (received)
        gktlink::ParseRegisterReply(reply, *received);
}

void ClockService(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    size_t length = 0;
    // A pending set request goes before a read. The reply to a set is parsed as a clock reply and
    // shown the same way as a read's.
    if (state.setClockRequested) {
        state.setClockRequested = false;
        sink.TakeRequest(ServiceRequest::SetClock, state);
        length = gktlink::BuildSetClockRequest(ParseClockText(state.clockText), request);
    } else if (!state.clockEditActive) {
        length = gktlink::BuildReadClockRequest(request);
    } else {
        return; // the user is editing the field
    }
    char reply[gktlink::kClockReplyLength];
    const std::optional<size_t> received =
        ServiceExchange(port, sink, request, length, reply, gktlink::kClockReplyLength);
    if (!received)
        return;
    const Parsed<ClockFields> clock = gktlink::ParseClockReply(reply, *received);
    if (clock.Ok())
        sink.SetControllerClock(clock.value);
}

void KeyService(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    char reply[gktlink::kKeyReplyLength];
    const size_t length = gktlink::BuildReadKeyRequest(request);
    const std::optional<size_t> received =
        ServiceExchange(port, sink, request, length, reply, gktlink::kKeyReplyLength);
    if (!received)
        return;
    const Parsed<gktlink::KeyReply> key = gktlink::ParseKeyReply(reply, *received);
    // When no key is presented, or the reply does not parse, nothing is shown.
    if (!key.Ok() || !key.value.presented)
        return;
    const std::string code = gktlink::KeyCodeText(key.value.code);
    // Rows count from 1, so the row's index in keys is row - 1.
    const KeyPlacement place = PlaceKey(state.keys, code);
    switch (place.kind) {
    case KeyPlacement::Kind::Duplicate:
        sink.WarnDuplicateKey(text::DuplicateKey(code), text::kKeysCaption);
        break;
    case KeyPlacement::Kind::NewRow:
        // Updating state.keys makes it match the row just filled.
        state.keys[size_t(place.row - 1)] = code;
        sink.SetKeyRow(place.row, code, text::NewKeyName(place.row));
        break;
    // When the table is full the key is dropped and nothing is shown.
    case KeyPlacement::Kind::Full:
        break;
    }
}

void InputService(gktlink::Port& port, uint8_t input, ServicesSink& sink) {
    char request[gktlink::kMaxServiceRequest];
    char reply[gktlink::kInputReplyLength];
    const size_t length = gktlink::BuildReadInputRequest(input, request);
    const std::optional<size_t> received =
        ServiceExchange(port, sink, request, length, reply, gktlink::kInputReplyLength);
    if (!received)
        return;
    // The reply is parsed against the input number that was asked for.
    const Parsed<uint8_t> value = gktlink::ParseInputReply(reply, *received, input);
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
    // Each attempt asks the sink first, drops a stray character and exchanges once. Only a
    // full-length reply ending in a carriage return stops the retries early. For example, a reply
    // of the right length that ends otherwise is tried again, up to three times, and the third
    // reply is parsed whatever it holds.
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        if (!sink.BeforeExchange())
            return kNoController;
        gktlink::DrainStray(port, 1);
        const std::optional<size_t> got =
            ServiceExchange(port, sink, request, length, reply, gktlink::kIdentifyReplyLength);
        if (!got)
            return kNoController;
        received = *got;
        if (received == gktlink::kIdentifyReplyLength && reply[received - 1] == '\r')
            break;
    }
    const Parsed<gktlink::IdentifyReply> id = gktlink::ParseIdentifyReply(reply, received);
    // A Code error leaves the firmware panel as it was; every other failure clears it.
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
    // For firmware that is not accepted, the identifier is shown, but returning kNoController
    // keeps any page service from running.
    if (!gktlink::IsAcceptedFirmware(kConfiguratorFirmware, id.value.firmware)) {
        sink.SetStatePanel(text::VersionNotSupported(shown));
        sink.SetFirmwarePanel(shown);
        return kNoController;
    }
    sink.SetStatePanel(std::string(text::StateText(id.value.state)));
    sink.SetFirmwarePanel(shown);
    // The state code is returned only after both panels show the result.
    return id.value.state;
}

void RunServicesPass(gktlink::Port& port, ServicesState& state, ServicesSink& sink, const std::tm& now) {
    // While the port dialog is open, the pass does not touch the port.
    if (state.portSetupActive) {
        sink.SetStatePanel(text::kPortSetup);
        return;
    }
    if (!port.Connected()) {
        sink.SetStatePanel(text::PortNotFound(port.Name()));
        return;
    }
    const PageService service = ServiceOf(state.pageIndex);
    // The computer clock is posted before the poll, so it updates even when no controller answers.
    if (service == PageService::Clock)
        sink.SetComputerClock(now);
    // Pages without a service still poll, so the panels stay current.
    if (PollControllerState(port, sink) == kNoController || service == PageService::None)
        return;
    switch (service) {
    case PageService::Pin:
        PinService(port, state, sink);
        break;
    case PageService::Clock:
        ClockService(port, state, sink);
        break;
    case PageService::Keys:
        KeyService(port, state, sink);
        break;
    case PageService::InputValue:
        // The input page's record is the input number asked for, converted to a byte.
        InputService(port, uint8_t(PageAt(state.pageIndex)->record), sink);
        break;
    case PageService::None:
        break;
    }
}

void RunServicesPass(gktlink::Port& port, ServicesState& state, ServicesSink& sink) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    // localtime_r fills this local tm rather than a shared static one, since the pass runs on the
    // services thread.
    localtime_r(&t, &now);
    RunServicesPass(port, state, sink, now);
}

uint8_t ClockTextField(std::string_view text, size_t pos) {
    // As the C conversion reads the two characters alone.
    const std::string two(pos < text.size() ? text.substr(pos, 2) : std::string_view());
    return uint8_t(std::atoi(two.c_str()));
}

ClockFields ParseClockText(std::string_view text) {
    // Brace initialization fills ClockFields' members in declaration order: year (6), month (3),
    // day (0), hours (9), minutes (12). The seconds are never read. "05.11.24 13:07:00" gives 24,
    // 11, 5, 13, 7.
    return {ClockTextField(text, 6), ClockTextField(text, 3), ClockTextField(text, 0),
            ClockTextField(text, 9), ClockTextField(text, 12)};
}

std::array<uint8_t, 4> PinBytes(const ConfigImage& image) {
    std::array<uint8_t, 4> pin{};
    // Record 0 of the PIN field in the settings block is the source; its first four bytes are
    // copied whatever they hold.
    const uint8_t* field = image.settings.data() + ByteOffset(FieldId::Pin, 0);
    std::copy(field, field + pin.size(), pin.begin());
    return pin;
}

KeyPlacement PlaceKey(const std::array<std::string, kKeyTableRows>& keys, const std::string& code) {
    // All rows are checked for the code before any empty row is taken, so a key already in row 5
    // brings the warning even when row 2 is empty.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == code)
            return {KeyPlacement::Kind::Duplicate, int(i) + 1};
    // Only exactly 16 blanks mark an empty row; an empty string does not.
    const std::string empty(16, ' ');
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == empty)
            return {KeyPlacement::Kind::NewRow, int(i) + 1};
    // The default placement is Full, with row 0.
    return {};
}

} // namespace config
