// The checks before programming: each finding on a minimal image, with its
// page, field and severity; none on a clean one.

#include "configurator/core/checks.h"

#include "configurator/core/captions.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"
#include "tests/support/configimages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using config::FieldId;
using config::Severity;

using testsupport::FactoryImage;

// The factory configuration with its passwords changed and control from any
// telephone: nothing to find.
config::ConfigImage Clean() {
    // The factory image's only findings are the four warnings listed in the last test. Allowing
    // control from any telephone and replacing both factory passwords removes all four.
    config::ConfigImage image = FactoryImage();
    config::Set(image.settings, FieldId::SmsOnlyFromList, 0);
    config::Set(image.settings, FieldId::DtmfOnlyFromList, 0);
    Eeprom::SetSmsPassword(image.settings, "K7D2X9QA");
    Eeprom::SetDtmfPassword(image.settings, "4406");
    return image;
}

// Arms dialling on connection c with the given number of attempts. The default of 2 keeps the
// dial-without-attempts check quiet.
void Dial(config::ConfigImage& i, int c, const char* number, unsigned count = 2) {
    Modemeeprom::SetPhone(i.connections, c, number);
    config::Set(i.connections, FieldId::DialArm, 1, c);
    config::Set(i.connections, FieldId::DialCount, count, c);
}

TEST(Checks, NothingOnACleanImageNorOnAWorkingOne) {
    EXPECT_TRUE(config::CheckConfiguration(Clean()).empty());
    config::ConfigImage working = Clean();
    // A 12-character international number and an 11-digit local number are both lengths the checks
    // accept. The minimal cases below show that +7916123 and 891612345678 are warned about.
    Dial(working, 0, "+79161234567");
    Dial(working, 1, "89161234567");
    // Connection 3 sends SMS once to a third, different number, so no number repeats.
    config::Set(working.connections, FieldId::SmsInput3, 1, 2);
    config::Set(working.connections, FieldId::SmsCount, 1, 2);
    Modemeeprom::SetPhone(working.connections, 2, "+442071234567");
    // With numbers in the list, SMS control only from the list no longer warns.
    config::Set(working.settings, FieldId::SmsOnlyFromList, 1);
    Eeprom::SetSmsCentre(working.settings, "+79168999100");
    // Codes that differ only in their last digit are not duplicates.
    Toucheeprom::SetKeyCode(working.keys, 0, "0123456789ABCDEF");
    Toucheeprom::SetKeyCode(working.keys, 1, "0123456789ABCDEE");
    // Equal lower and upper bounds (80 and 80) are not an inverted zone. Only a lower bound above
    // the upper one is reported.
    config::Set(working.settings, FieldId::LowerBound, 80, 4);
    config::Set(working.settings, FieldId::UpperBound, 80, 4);
    for (const config::Finding& f : config::CheckConfiguration(working))
        ADD_FAILURE() << f.text;
}

TEST(Checks, EachFindingOnAMinimalImage) {
    struct Case {
        const char* what;
        std::function<void(config::ConfigImage&)> change;
        Severity severity;
        FieldId field;
        int record;
        const char* page;
    };
    // Each case changes the clean image in one way and must produce exactly one finding with the
    // given severity, field, record and page caption. Records are zero-based while captions count
    // from 1, so record 3 appears as "Соединение 4".
    const Case cases[] = {
        {"sources, no number",
         [](auto& i) {
             // SMS sources with attempts but no phone: the error is reported on the Phone field of
             // record 3.
             config::Set(i.connections, FieldId::SmsTest, 1, 3);
             config::Set(i.connections, FieldId::SmsCount, 1, 3);
         },
         Severity::Error, FieldId::Phone, 3, "Соединение 4"},
        {"sources, only +7", [](auto& i) { Dial(i, 5, "+7"); }, Severity::Error, FieldId::Phone, 5,
         "Соединение 6"},
        {"dial sources, no attempts", [](auto& i) { Dial(i, 0, "+79161234567", 0); }, Severity::Error,
         FieldId::DialCount, 0, "Соединение 1"},
        {"SMS sources, no attempts",
         [](auto& i) {
             // A phone and an SMS source without setting SmsCount; the case expects an error on
             // SmsCount.
             Modemeeprom::SetPhone(i.connections, 7, "+79161234567");
             config::Set(i.connections, FieldId::SmsInput8, 1, 7);
         },
         Severity::Error, FieldId::SmsCount, 7, "Соединение 8"},
        {"one number twice",
         [](auto& i) {
             // The same number on connections 2 and 5: the warning goes to record 4, the later
             // one.
             Dial(i, 1, "+79161234567");
             Dial(i, 4, "+79161234567");
         },
         Severity::Warning, FieldId::Phone, 4, "Соединение 5"},
        {"SMS control from an empty list",
         [](auto& i) { config::Set(i.settings, FieldId::SmsOnlyFromList, 1); }, Severity::Warning,
         FieldId::SmsOnlyFromList, 0, "Общие параметры соединений"},
        {"DTMF control from an empty list",
         [](auto& i) { config::Set(i.settings, FieldId::DtmfOnlyFromList, 1); }, Severity::Warning,
         FieldId::DtmfOnlyFromList, 0, "Общие параметры соединений"},
        {"factory SMS password", [](auto& i) { Eeprom::SetSmsPassword(i.settings, "TOLVEKRA"); },
         Severity::Warning, FieldId::SmsPassword, 0, "Общие параметры соединений"},
        {"factory DTMF password", [](auto& i) { Eeprom::SetDtmfPassword(i.settings, "5917"); },
         Severity::Warning, FieldId::DtmfPassword, 0, "Общие параметры соединений"},
        {"inverted zone, input on",
         [](auto& i) {
             // A lower bound of 200 above an upper bound of 100 is an error on an enabled input.
             // The next case shows it is only a warning on a disabled input.
             config::Set(i.settings, FieldId::InputEnabled, 1, 2);
             config::Set(i.settings, FieldId::LowerBound, 200, 2);
             config::Set(i.settings, FieldId::UpperBound, 100, 2);
         },
         Severity::Error, FieldId::LowerBound, 2, "Вход 3"},
        {"inverted zone, input off",
         [](auto& i) {
             config::Set(i.settings, FieldId::InputEnabled, 0, 6);
             config::Set(i.settings, FieldId::LowerBound, 101, 6);
             config::Set(i.settings, FieldId::UpperBound, 100, 6);
         },
         Severity::Warning, FieldId::LowerBound, 6, "Вход 7"},
        {"key code twice",
         [](auto& i) {
             // The same code in key rows 3 and 7: the error goes to record 6, the later one.
             Toucheeprom::SetKeyCode(i.keys, 2, "00000000A1B2C3D4");
             Toucheeprom::SetKeyCode(i.keys, 6, "00000000A1B2C3D4");
         },
         Severity::Error, FieldId::KeyCode, 6, "Вход [ОХРАНА]"},
        {"number too short for international", [](auto& i) { Dial(i, 2, "+7916123"); }, Severity::Warning,
         FieldId::Phone, 2, "Соединение 3"},
        {"local number too long", [](auto& i) { Dial(i, 2, "891612345678"); }, Severity::Warning,
         FieldId::Phone, 2, "Соединение 3"},
        {"SMS centre neither", [](auto& i) { Eeprom::SetSmsCentre(i.settings, "+7916"); }, Severity::Warning,
         FieldId::SmsCentre, 0, "Общие параметры соединений"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::ConfigImage image = Clean();
        c.change(image);
        const auto findings = config::CheckConfiguration(image);
        // On a count mismatch, prints the first finding's text to show which check fired.
        ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "" : findings[0].text);
        const config::Finding& f = findings[0];
        EXPECT_EQ(f.severity, c.severity) << f.text;
        EXPECT_EQ(f.field, c.field) << f.text;
        EXPECT_EQ(f.record, c.record) << f.text;
        EXPECT_EQ(config::PageCaption(f.page), c.page) << f.text;
        // HasErrors must be true exactly when the single finding is an error.
        EXPECT_EQ(config::HasErrors(findings), c.severity == Severity::Error);
    }
}

TEST(Checks, FactoryConfigurationOnlyWarnsAndFindingsComeInPageOrder) {
    config::ConfigImage image = FactoryImage();
    auto fields = [](const std::vector<config::Finding>& findings) {
        std::vector<std::pair<FieldId, Severity>> v;
        for (const auto& f : findings)
            v.emplace_back(f.field, f.severity);
        return v;
    };
    // The factory image gives exactly these four warnings, in this order: both list-only controls
    // first, then both passwords.
    const std::vector<std::pair<FieldId, Severity>> factory{
        {FieldId::SmsOnlyFromList, Severity::Warning},
        {FieldId::DtmfOnlyFromList, Severity::Warning},
        {FieldId::SmsPassword, Severity::Warning},
        {FieldId::DtmfPassword, Severity::Warning},
    };
    EXPECT_EQ(fields(config::CheckConfiguration(image)), factory);

    // Errors on later pages follow, in the tree's order.
    config::Set(image.settings, FieldId::InputEnabled, 1, 0);
    // A lower bound of 9 above an upper bound of 8 on input 1, which the previous line enabled.
    config::Set(image.settings, FieldId::LowerBound, 9, 0);
    config::Set(image.settings, FieldId::UpperBound, 8, 0);
    // Dialling armed with an empty number: the dial source has no number, which the comment below
    // counts as one error.
    Dial(image, 7, "");
    // Findings come sorted by page. The general connection page is 1, connection 8 is 2 + 7 = 9,
    // and input 1 is 14 + 0 = 14, matching the page indices the differences test uses.
    const auto findings = config::CheckConfiguration(image);
    std::vector<int> pages;
    for (const auto& f : findings)
        pages.push_back(f.page);
    // An empty number is none, so the list warnings stay; connection 8 and
    // input 1 add one error each.
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 1, 9, 14}));
    EXPECT_TRUE(config::HasErrors(findings));
}

} // namespace
