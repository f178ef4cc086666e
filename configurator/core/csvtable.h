#pragma once
// The telephone numbers of the eight connections and the Touch Memory key
// table as CSV files, for a spreadsheet: written and read back here, in one
// place for the window and the command-line tool.
//
// The files are UTF-8 with a byte order mark and ";" between the cells. The
// mark makes Excel read the Russian texts as UTF-8 (without it Excel takes
// the system's code page); LibreOffice Calc and other readers skip it. ";" is
// the list separator of Russian Excel, which opens a file with "," as one
// column. Reading takes either separator, with or without the mark, LF or
// CRLF line ends and quoted cells.

#include "configurator/core/block.h"

#include <string>
#include <string_view>
#include <vector>

namespace config {

enum class CsvTable : uint8_t {
    Phones, // "Соединение;Номер": one row per connection
    Keys,   // "№;Код ключа TOUCH;Имя пользователя": the table's eight rows
};

struct CsvProblem {
    int line; // the file's line, 1 for the header
    std::string text;
};

// The table of the image as a whole CSV file.
std::string WriteCsv(const ConfigImage& image, CsvTable table);

// Checks every row of the file first; only when all are good are the rows put
// into the image (a connection or key row not in the file stays as it is).
// The problems, in line order, each with its line; empty when the image took
// the rows.
std::vector<CsvProblem> ReadCsv(std::string_view csv, CsvTable table, ConfigImage& image);

} // namespace config
