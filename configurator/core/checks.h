#pragma once
// Checks of a configuration before it goes to a controller: settings the
// controller accepts but that cannot work on site (an alarm that reaches
// nobody, a control that nobody can use, the factory passwords, a key code
// given twice). Each finding names its page and field so that the window can
// show the page; made from the field table.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <string>
#include <vector>

namespace config {

enum class Severity : uint8_t {
    Warning, // may be meant so; programming goes on without a question
    Error,   // the controller will not do what the configuration seems to ask
};

struct Finding {
    Severity severity;
    FieldId field; // the control to show
    int record;    // the field's record
    int page;      // tree index of the page that shows the field
    std::string text;
};

// Every finding, errors and warnings in page order (the tree's order), and
// in field order within a page.
std::vector<Finding> CheckConfiguration(const ConfigImage& image);

bool HasErrors(const std::vector<Finding>& findings);

// "Ошибка" or "Предупреждение".
std::string SeverityText(Severity s);

// A telephone number as the controller dials it: international ("+" and 11
// to 15 digits) or plainly local (1 to 11 digits, no sign). Empty is neither.
bool PlausibleNumber(const std::string& number);

} // namespace config
