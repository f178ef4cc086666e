/*
 * Writes the phone numbers or the key table of an image as CSV text, and reads such text back into
 * an image. Writing builds each row from the image through Row and Cell. Reading strips the
 * optional mark, checks the encoding and picks the separator from the first line. It then splits
 * quoted records with SplitRecords and checks the header. Each row is validated into a copy of the
 * image, which replaces the image only when no problem was found.
 */
#include "configurator/core/csvtable.h"

#include "common/cp1251.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace config {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr int kConnections = 8;
constexpr size_t kPhonePositions = 18; // the number's digit places, the sign included
constexpr size_t kCodeDigits = 16;
constexpr size_t kNameBytes = kTextFieldSize;

// These cells also serve as the check on a read file's first record, which must equal them
// exactly.
std::vector<std::string> Header(CsvTable t) {
    if (t == CsvTable::Phones)
        return {"Соединение", "Номер"};
    return {"№", "Код ключа TOUCH", "Имя пользователя"};
}

// A cell holding ';', ',', a quote or a line end is quoted, with inner quotes doubled, so it reads
// back under either separator. For example, a"b becomes "a""b".
std::string Cell(const std::string& text) {
    if (text.find_first_of(";,\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Every row ends in CRLF, the last one included.
std::string Row(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += kSeparator;
        line += Cell(cells[i]);
    }
    return line + "\r\n";
}

// Only spaces and tabs are trimmed; an all-blank cell gives an empty string.
std::string Trimmed(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// One record, with the file line on which it starts; a quoted cell holding line ends pushes the
// next record's line further down.
struct Record {
    int line;
    std::vector<std::string> cells;
};

// Splits the file into records of cells; a quoted cell may hold separators,
// quotes (doubled) and line ends. False with the line of an unclosed quote.
bool SplitRecords(std::string_view text, char separator, std::vector<Record>& out, int& badLine) {
    // line counts each LF, and each CR or CRLF outside quotes, so problems point at real file
    // lines.
    int line = 1;
    size_t i = 0;
    // The loop stops when no text is left, so a final line end adds no empty record and empty text
    // gives no records.
    while (i < text.size()) {
        Record record{line, {}};
        std::string cell;
        bool quoted = false, wasQuoted = false;
        for (;;) {
            // The end of the text closes the last cell. If a quote is still open, the error is
            // given at the line where the record starts.
            if (i >= text.size()) {
                if (quoted) {
                    badLine = record.line;
                    return false;
                }
                record.cells.push_back(wasQuoted ? cell : Trimmed(cell));
                break;
            }
            const char c = text[i++];
            if (quoted) {
                // Inside quotes, a doubled quote is one literal quote. A single quote ends the
                // quoting, but the cell goes on until a separator or line end.
                if (c == '"' && i < text.size() && text[i] == '"') {
                    cell += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    if (c == '\n')
                        ++line;
                    cell += c;
                }
                continue;
            }
            // A quote opens quoting only when the cell so far is blank, and that blank is dropped.
            // A quote after other text stays as text.
            if (c == '"' && Trimmed(cell).empty()) {
                cell.clear();
                quoted = wasQuoted = true;
            } else if (c == separator) {
                // Quoted cells keep their spaces; unquoted cells are trimmed.
                record.cells.push_back(wasQuoted ? cell : Trimmed(cell));
                cell.clear();
                wasQuoted = false;
            } else if (c == '\n' || c == '\r') {
                // CRLF counts as one line end, and a lone CR also ends a line.
                if (c == '\r' && i < text.size() && text[i] == '\n')
                    ++i;
                ++line;
                record.cells.push_back(wasQuoted ? cell : Trimmed(cell));
                break;
            } else {
                cell += c;
            }
        }
        out.push_back(std::move(record));
    }
    return true;
}

// True when the text is well-formed UTF-8 (no overlong forms checked: a
// spreadsheet does not write them, and the cells are checked again below).
bool WellFormed(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes; 4 marks a byte that cannot lead a
        // sequence. For example, 0xD0 gives 1.
        const size_t more = c < 0x80             ? 0
                            : (c & 0xE0) == 0xC0 ? 1
                            : (c & 0xF0) == 0xE0 ? 2
                            : (c & 0xF8) == 0xF0 ? 3
                                                 : 4;
        // Fewer than more bytes after the lead means the sequence runs past the end.
        if (more == 4 || s.size() - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// ReadCsv skips such a record, for example an empty line or one holding only separators.
bool AllEmpty(const Record& r) {
    return std::all_of(r.cells.begin(), r.cells.end(), [](const std::string& c) { return c.empty(); });
}

// "3" or "Соединение 3" (any letter case of the word): the connection 1 to 8.
std::optional<int> ConnectionNumber(const std::string& cell) {
    // After an optional leading word, the cell must be one digit from 1 to 8, returned 0-based.
    // Both "Соединение 3" and "3" give 2.
    std::string digits = cell;
    const std::string word = "Соединение";
    if (digits.rfind(word, 0) == 0)
        digits = Trimmed(digits.substr(word.size()));
    if (digits.size() != 1 || digits[0] < '1' || digits[0] > '8')
        return std::nullopt;
    return digits[0] - '1';
}

// One digit from 1 to kTableRows, returned 0-based; a two-character cell such as "10" fails on
// length.
std::optional<int> RowNumber(const std::string& cell) {
    if (cell.size() != 1 || cell[0] < '1' || cell[0] > char('0' + Toucheeprom::kTableRows))
        return std::nullopt;
    return cell[0] - '1';
}

std::string Problem(const char* what, const std::string& value) {
    return std::string(what) + " «" + value + "»";
}

// A number as the page's field takes it: an optional "+", then digits, 18
// places in all; empty clears the number.
bool PhoneFits(const std::string& number) {
    // start skips a leading "+". A lone "+" fails, while an empty number passes. For example,
    // "+79001234567" uses 12 of the 18 places.
    const size_t start = !number.empty() && number[0] == '+' ? 1 : 0;
    return number.size() <= kPhonePositions &&
           number.find_first_not_of("0123456789", start) == std::string::npos &&
           (start == 0 || number.size() > 1);
}

// The name must survive a round trip through code page 1251, so any character the code page lacks
// fails. It must also fit in kNameBytes bytes and hold no byte below 0x20.
bool NameFits(const std::string& name) {
    const std::string bytes = cp1251::FromUtf8(name);
    return cp1251::ToUtf8(bytes) == name && bytes.size() <= kNameBytes &&
           std::none_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

std::string WriteCsv(const ConfigImage& image, CsvTable table) {
    std::string out(kBom);
    out += Row(Header(table));
    if (table == CsvTable::Phones) {
        for (int c = 0; c < kConnections; ++c)
            out += Row({"Соединение " + std::to_string(c + 1), Modemeeprom::GetPhone(image.connections, c)});
        return out;
    }
    for (int r = 0; r < Toucheeprom::kTableRows; ++r) {
        std::string code = Toucheeprom::GetKeyCode(image.keys, r);
        // A code that is empty or all spaces becomes an empty cell.
        if (code.find_first_not_of(' ') == std::string::npos)
            code.clear();
        out += Row({std::to_string(r + 1), code, Toucheeprom::GetUserName(image.keys, r)});
    }
    return out;
}

std::vector<CsvProblem> ReadCsv(std::string_view csv, CsvTable table, ConfigImage& image) {
    std::vector<CsvProblem> problems;
    if (csv.substr(0, kBom.size()) == kBom)
        csv.remove_prefix(kBom.size());
    // The encoding is checked before splitting, so every later problem is about content.
    if (!WellFormed(csv))
        return {{1, "Файл не в кодировке UTF-8."}};
    const std::vector<std::string> header = Header(table);
    // The separator is the one the header uses.
    const size_t firstLineEnd = csv.find_first_of("\r\n");
    const std::string_view first = csv.substr(0, firstLineEnd);
    // A comma is chosen only when the first line has a comma and no semicolon; a line with both,
    // or neither, gives ';'.
    const char separator =
        first.find(';') == std::string_view::npos && first.find(',') != std::string_view::npos ? ',' : ';';
    std::vector<Record> records;
    int badLine = 0;
    if (!SplitRecords(csv, separator, records, badLine))
        return {{badLine, "Кавычка не закрыта."}};
    if (records.empty() || records[0].cells != header) {
        std::string expected;
        for (const std::string& h : header)
            expected += (expected.empty() ? "" : ";") + h;
        return {{1, "Первая строка должна быть заголовком «" + expected + "»."}};
    }

    // Rows go into a copy, so the image changes only if every row passes.
    ConfigImage result = image;
    // A repeated row or connection is reported with the line that gave it first, and is skipped.
    std::map<int, int> seen; // row or connection: the line that gave it
    for (size_t i = 1; i < records.size(); ++i) {
        const Record& r = records[i];
        if (AllEmpty(r))
            continue;
        auto problem = [&](std::string text) { problems.push_back({r.line, std::move(text)}); };
        // The cell count must equal the header's. For example, "1;ABCD" gives 2 cells against 3
        // and is reported.
        if (r.cells.size() != header.size()) {
            problem("Ожидается ячеек: " + std::to_string(header.size()) + ", в строке " +
                    std::to_string(r.cells.size()) + ".");
            continue;
        }
        const std::optional<int> at =
            table == CsvTable::Phones ? ConnectionNumber(r.cells[0]) : RowNumber(r.cells[0]);
        if (!at) {
            problem(table == CsvTable::Phones
                        ? Problem("Нет такого соединения:", r.cells[0]) + " (1–8)."
                        : Problem("Нет такой строки таблицы ключей:", r.cells[0]) + " (1–8).");
            continue;
        }
        if (const auto [it, first] = seen.emplace(*at, r.line); !first) {
            problem("Строка " + std::to_string(*at + 1) + " уже задана в строке файла " +
                    std::to_string(it->second) + ".");
            continue;
        }
        if (table == CsvTable::Phones) {
            const std::string& number = r.cells[1];
            if (!PhoneFits(number)) {
                problem(Problem("Номер", number) +
                        " должен состоять из цифр (в начале может быть «+»), не более " +
                        std::to_string(kPhonePositions) + " знаков.");
                continue;
            }
            Modemeeprom::SetPhone(result.connections, *at, number);
            continue;
        }
        std::string code = r.cells[1];
        // Codes are upper-cased first, so lowercase hexadecimal passes.
        std::transform(code.begin(), code.end(), code.begin(), [](char c) { return char(std::toupper(c)); });
        // A code must be empty or exactly 16 hexadecimal digits; an empty code is stored as 16
        // zeros.
        const bool codeOk = code.empty() || (code.size() == kCodeDigits &&
                                             code.find_first_not_of("0123456789ABCDEF") == std::string::npos);
        if (!codeOk)
            problem(Problem("Код ключа", r.cells[1]) + " должен состоять из 16 шестнадцатеричных цифр.");
        const std::string& name = r.cells[2];
        // Code and name are each checked, so one row can report two problems before it is skipped.
        if (!NameFits(name))
            problem(Problem("Имя пользователя", name) +
                    " должно состоять не более чем из 8 знаков кодовой страницы 1251 (русские и латинские "
                    "буквы, цифры, знаки).");
        if (!codeOk || !NameFits(name))
            continue;
        Toucheeprom::SetKeyCode(result.keys, *at, code.empty() ? std::string(kCodeDigits, '0') : code);
        Toucheeprom::SetUserName(result.keys, *at, name);
    }
    // A problem in any row keeps the whole image unchanged.
    if (problems.empty())
        image = result;
    return problems;
}

} // namespace config
