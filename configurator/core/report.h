#pragma once
// The configuration as a readable document for the customer and the
// installer's records: every page in the tree's order under its caption,
// each control's caption and value as the page shows it, the key table. One
// generator for the window's print and save and for the command-line tool;
// a PDF is made from this HTML outside the core.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <string>
#include <vector>

namespace config {

struct ReportInfo {
    std::string fileName; // the configuration's file, as the first status panel shows it
    std::string date;     // when the report was made, as the user reads dates
    std::string firmware; // the controller's firmware identifier of the last transfer; empty when unknown
};

// What the user sees of one field's record: its page, the control's caption
// and its value.
struct ShownField {
    int page;
    FieldId field;
    int record;
    std::string caption;
    std::string value;
};

// Every field a page shows, pages in the tree's order, fields in the order
// of the field table; the key table's rows (code, then name) last on their
// page. The report and the window's find list are made from it.
std::vector<ShownField> ShownFields(const ConfigImage& image);

// A whole HTML document (UTF-8) that QTextDocument and browsers show alike.
std::string ReportHtml(const ConfigImage& image, const ReportInfo& info);

// The value of a field's record as the report shows it: the page's text,
// texts without the quotes of a dump, the PIN as the page hides it.
std::string ReportValue(const ConfigImage& image, FieldId id, int record);

} // namespace config
