// The one text of each link failure, as the programs and gkt show it.

#include "common/linktexts.h"

#include <gtest/gtest.h>

using gktlink::LinkFailure;
using gktlink::LinkFailureKind;

// Each failure must give its text both directly and through TextStatus::LinkFailed, where it must
// arrive in red.
TEST(LinkTexts, EachFailureHasItsText) {
    struct Case {
        LinkFailure failure;
        std::string text;
    };
    // The firmware id is used exactly as given: its leading space produces two spaces in the text.
    // ReadLength's text differs from TransferError's only by a trailing 1.
    const Case cases[] = {
        {{.kind = LinkFailureKind::ControllerNotFound, .port = "COM2"}, "Контроллер не найден на COM2"},
        {{.kind = LinkFailureKind::ControllerNotFound, .port = "ttyUSB0"}, "Контроллер не найден на ttyUSB0"},
        {{.kind = LinkFailureKind::UnsupportedFirmware, .firmwareId = " E.02.03"},
         "Контроллер версии  E.02.03 не поддерживается"},
        {{.kind = LinkFailureKind::TransferError}, "Ошибка передачи данных"},
        {{.kind = LinkFailureKind::ReadLength}, "Ошибка передачи данных1"},
        {{.kind = LinkFailureKind::Refused, .code = 3}, "Ошибка передачи данных, код ошибки 3"},
        {{.kind = LinkFailureKind::Refused, .code = 255}, "Ошибка передачи данных, код ошибки 255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linktexts::FailureText(c.failure), c.text);
        // A text status shows it in red.
        struct Shown : linktexts::TextStatus {
            std::string text;
            gktlink::StatusColour colour = gktlink::StatusColour::Normal;
            void SetStatus(const std::string& t, gktlink::StatusColour c) override {
                text = t;
                colour = c;
            }
            void SetProgressMax(int) override {}
            void SetProgress(int) override {}
            void SetFirmwareId(const std::string&) override {}
        } shown;
        // LinkFailed comes from TextStatus and has to reach SetStatus with the failure's text.
        shown.LinkFailed(c.failure);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.colour, gktlink::StatusColour::Red);
    }
}
