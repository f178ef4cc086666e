#include "configurator/pages/pagefields.h"

#include <algorithm>

namespace pagefields {

void FillList(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    for (const std::string& item : items)
        list->addItem(Q(item));
}

void ShowListCode(QComboBox* list, unsigned code) {
    list->setCurrentIndex(code < unsigned(list->count()) ? int(code) : -1);
}

unsigned ListCode(const QComboBox* list) {
    return unsigned(list->currentIndex());
}

namespace {
const char* const kBlankProperty = "maskBlank";
}

void SetMask(QLineEdit* edit, const QString& mask) {
    edit->setInputMask(mask);
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    const QChar blank =
        semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QLatin1Char(' ');
    edit->setProperty(kBlankProperty, QString(blank));
}

std::string MaskedText(const QLineEdit* edit) {
    if (edit->echoMode() != QLineEdit::Normal)
        return S(edit->text());
    if (edit->inputMask().isEmpty())
        return S(edit->displayText());
    const QString blankText = edit->property(kBlankProperty).toString();
    const QChar blank = blankText.isEmpty() ? QLatin1Char(' ') : blankText.at(0);
    QString text = edit->displayText();
    text.replace(blank, QLatin1Char(' '));
    return S(text);
}

int UpDownPosition(const QSpinBox* edit) {
    const QString text = edit->cleanText();
    long value = 0;
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && value < 100000;
         ++i)
        value = 10 * value + (text[i].unicode() - '0');
    if (negative)
        value = -value;
    return int(std::clamp<long>(value, edit->minimum(), edit->maximum()));
}

unsigned TwoCharNumber(const std::string& text, size_t pos) {
    std::string two = pos < text.size() ? text.substr(pos, 2) : std::string();
    size_t i = 0;
    while (i < two.size() && (two[i] == ' ' || two[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < two.size() && (two[i] == '-' || two[i] == '+'))
        negative = two[i++] == '-';
    int value = 0;
    for (; i < two.size() && two[i] >= '0' && two[i] <= '9'; ++i)
        value = 10 * value + (two[i] - '0');
    return unsigned(negative ? -value : value) & 0xFFu;
}

} // namespace pagefields
