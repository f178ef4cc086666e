/*
 * Runs a fixed set of consistency checks over a configuration image and returns its findings
 * sorted by page. CheckConfiguration calls CheckCommon, CheckConnections, CheckInputs and
 * CheckKeys in that order, each adding to one Findings collector. The collector fills in each
 * finding's page through FieldPage as it is added. It then sorts stably by page, so findings on
 * the same page stay in check order. PlausibleNumber is shared by the connection and common
 * checks.
 */
#include "configurator/core/checks.h"

#include "configurator/core/captions.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"

#include <algorithm>
#include <array>
#include <map>

namespace config {

namespace {

// The settings block's passwords are compared with these two values, and a match is reported as a
// warning.
constexpr std::string_view kFactorySmsPassword = "TOLVEKRA";
constexpr std::string_view kFactoryDtmfPassword = "5917";

constexpr std::array<FieldId, 12> kDialSources{FieldId::DialInput1, FieldId::DialInput2, FieldId::DialInput3,
                                               FieldId::DialInput4, FieldId::DialInput5, FieldId::DialInput6,
                                               FieldId::DialInput7, FieldId::DialInput8, FieldId::DialPower,
                                               FieldId::DialArm,    FieldId::DialDisarm, FieldId::DialTest};
constexpr std::array<FieldId, 12> kSmsSources{FieldId::SmsInput1, FieldId::SmsInput2, FieldId::SmsInput3,
                                              FieldId::SmsInput4, FieldId::SmsInput5, FieldId::SmsInput6,
                                              FieldId::SmsInput7, FieldId::SmsInput8, FieldId::SmsPower,
                                              FieldId::SmsArm,    FieldId::SmsDisarm, FieldId::SmsTest};

template <size_t N>
bool AnySet(const ConnectionsBlock& b, const std::array<FieldId, N>& fields, int connection) {
    // True as soon as any listed flag of this connection record is nonzero.
    return std::any_of(fields.begin(), fields.end(), [&](FieldId f) { return Get(b, f, connection) != 0; });
}

// A number that dials nobody: empty, or the country code the factory
// configuration leaves in every connection.
bool NoNumber(const std::string& number) {
    // "+" and "+7" count as no number, so a connection left at those is treated as empty by every
    // check here.
    return number.empty() || number == "+" || number == "+7";
}

std::string Quote(const std::string& s) {
    return "«" + s + "»";
}

class Findings {
  public:
    void Add(Severity s, FieldId field, int record, std::string text) {
        list_.push_back({s, field, record, FieldPage(field, record), std::move(text)});
    }
    // Usable only on an expiring collector (std::move(out)), since it moves the list out.
    std::vector<Finding> Sorted() && {
        // The sort is stable, so findings on the same page keep the order they were added in. Page
        // -1 sorts before every real page.
        std::stable_sort(list_.begin(), list_.end(),
                         [](const Finding& a, const Finding& b) { return a.page < b.page; });
        return std::move(list_);
    }

  private:
    std::vector<Finding> list_;
};

void CheckConnections(const ConfigImage& image, Findings& out) {
    const ConnectionsBlock& b = image.connections;
    std::map<std::string, int> firstWithNumber;
    for (int c = 0; c < RecordCount(FieldId::Phone); ++c) {
        const std::string number = Modemeeprom::GetPhone(b, c);
        const std::string name = "Соединение " + std::to_string(c + 1);
        const bool dial = AnySet(b, kDialSources, c);
        const bool sms = AnySet(b, kSmsSources, c);
        // The three error checks are independent. A connection with dial sources, no number and a
        // zero dial count gets two errors.
        if ((dial || sms) && NoNumber(number))
            out.Add(Severity::Error, FieldId::Phone, c,
                    name + ": сообщения от выбранных источников некому передавать — номер не задан.");
        if (dial && Get(b, FieldId::DialCount, c) == 0)
            out.Add(Severity::Error, FieldId::DialCount, c,
                    name + ": выбраны источники для дозвона, но количество попыток дозвона 0.");
        if (sms && Get(b, FieldId::SmsCount, c) == 0)
            out.Add(Severity::Error, FieldId::SmsCount, c,
                    name + ": выбраны источники для SMS, но количество попыток SMS 0.");
        // Skipping empty numbers here keeps them out of firstWithNumber, so two empty connections
        // are never reported as duplicates.
        if (NoNumber(number))
            continue;
        if (!PlausibleNumber(number))
            out.Add(Severity::Warning, FieldId::Phone, c,
                    name + ": номер " + Quote(number) +
                        " не похож ни на международный («+» и 11–15 цифр), ни на местный.");
        if (const auto [it, first] = firstWithNumber.emplace(number, c); !first)
            out.Add(Severity::Warning, FieldId::Phone, c,
                    name + ": номер " + Quote(number) + " уже задан в соединении " +
                        std::to_string(it->second + 1) + ".");
    }
}

void CheckCommon(const ConfigImage& image, Findings& out) {
    const SettingsBlock& s = image.settings;
    bool anyNumber = false;
    for (int c = 0; c < RecordCount(FieldId::Phone); ++c)
        anyNumber = anyNumber || !NoNumber(Modemeeprom::GetPhone(image.connections, c));
    // The factory configuration starts so: locked until the numbers are in.
    if (!anyNumber) {
        if (Get(s, FieldId::SmsOnlyFromList))
            out.Add(Severity::Warning, FieldId::SmsOnlyFromList, 0,
                    "Включено «SMS управление только с телефонов из списка», но в списке нет ни одного "
                    "номера: управлять по SMS не сможет никто.");
        if (Get(s, FieldId::DtmfOnlyFromList))
            out.Add(Severity::Warning, FieldId::DtmfOnlyFromList, 0,
                    "Включено «DTMF управление только с телефонов из списка», но в списке нет ни одного "
                    "номера: управлять по DTMF не сможет никто.");
    }
    if (Eeprom::GetSmsPassword(s) == kFactorySmsPassword)
        out.Add(Severity::Warning, FieldId::SmsPassword, 0,
                "Пароль SMS управления заводской (" + std::string(kFactorySmsPassword) +
                    "): охраной сможет управлять любой, кто его знает.");
    if (Eeprom::GetDtmfPassword(s) == kFactoryDtmfPassword)
        out.Add(Severity::Warning, FieldId::DtmfPassword, 0,
                "Пароль DTMF управления заводской (" + std::string(kFactoryDtmfPassword) +
                    "): охраной сможет управлять любой, кто его знает.");
    const std::string centre = Eeprom::GetSmsCentre(s);
    // An empty SMS centre number is not checked.
    if (!centre.empty() && !PlausibleNumber(centre))
        out.Add(Severity::Warning, FieldId::SmsCentre, 0,
                "Номер SMS центра " + Quote(centre) +
                    " не похож ни на международный («+» и 11–15 цифр), ни на местный.");
}

void CheckInputs(const ConfigImage& image, Findings& out) {
    const SettingsBlock& s = image.settings;
    for (int k = 0; k < RecordCount(FieldId::LowerBound); ++k) {
        const unsigned lower = Get(s, FieldId::LowerBound, k);
        const unsigned upper = Get(s, FieldId::UpperBound, k);
        // Equal bounds are accepted. Lower above upper is an error on an enabled input and a
        // warning on a disabled one.
        if (lower <= upper)
            continue;
        const bool enabled = Get(s, FieldId::InputEnabled, k) != 0;
        out.Add(enabled ? Severity::Error : Severity::Warning, FieldId::LowerBound, k,
                "Вход " + std::to_string(k + 1) + ": нижняя граница тревожной зоны (" +
                    std::to_string(lower) + ") выше верхней (" + std::to_string(upper) + ")" +
                    (enabled ? "." : "; вход выключен."));
    }
}

void CheckKeys(const ConfigImage& image, Findings& out) {
    std::map<std::string, int> first;
    for (int r = 0; r < Toucheeprom::kTableRows; ++r) {
        const std::string code = Toucheeprom::GetKeyCode(image.keys, r);
        // Empty or all-space key codes are skipped, so blank rows never count as duplicates.
        if (code.find_first_not_of(' ') == std::string::npos)
            continue;
        // The earlier row keeps the code, and each later repeat is reported as an error naming the
        // first row.
        if (const auto [it, isFirst] = first.emplace(code, r); !isFirst)
            out.Add(Severity::Error, FieldId::KeyCode, r,
                    "Код ключа " + code + " в строке " + std::to_string(r + 1) + " уже есть в строке " +
                        std::to_string(it->second + 1) + ".");
    }
}

} // namespace

// Accepts "+" followed by 11 to 15 digits, or 1 to 11 digits without a sign. "+79161234567" (11
// digits) passes; "+7916" and a bare 12-digit number fail.
bool PlausibleNumber(const std::string& number) {
    if (number.empty())
        return false;
    const bool international = number[0] == '+';
    const std::string digits = international ? number.substr(1) : number;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return international ? digits.size() >= 11 && digits.size() <= 15 : digits.size() <= 11;
}

std::vector<Finding> CheckConfiguration(const ConfigImage& image) {
    Findings out;
    CheckCommon(image, out);
    CheckConnections(image, out);
    CheckInputs(image, out);
    CheckKeys(image, out);
    // Findings are added in check order and then sorted by page.
    return std::move(out).Sorted();
}

bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

std::string SeverityText(Severity s) {
    // Every severity other than Error is shown as a warning.
    return s == Severity::Error ? "Ошибка" : "Предупреждение";
}

} // namespace config
