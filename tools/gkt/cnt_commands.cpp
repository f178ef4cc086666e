// gkt cnt: create, dump and compare configuration files; the numbers and the
// key table as CSV.

#include "common/savefile.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/csvtable.h"
#include "configurator/core/difference.h"
#include "configurator/core/fieldtext.h"
#include "tools/gkt/console.h"

#include <cstdio>

namespace gkt {

// Runs the 'gkt cnt' subcommands on configuration files. CntCommand first looks for a help flag in
// any position, then matches the subcommand name together with an exact argument count. The new,
// dump and diff commands work on a config::ConfigImage filled either by ClearAll then
// SetDefaultsAll, or by LoadCnt. The CSV commands go through CsvCommand, and report hands the
// whole argument list to ReportCommand. Exit status is 0 on success, 1 only when diff finds
// differences, and 2 on any error.
const char* const kCntHelp =
    "Usage:\n"
    "  gkt cnt new FILE     write the factory configuration, as a first start of the\n"
    "                       configuration programmer saves it (1063 bytes)\n"
    "  gkt cnt dump FILE    print every field of the four blocks, one\n"
    "                       'block.field = value' line each, in layout order\n"
    "  gkt cnt diff A B     print each field that differs with both values\n"
    "                       ('block.field = A | B'); bytes that no field covers\n"
    "                       are compared too\n"
    "  gkt cnt export-csv [--keys] FILE OUT.csv\n"
    "                       write the telephone numbers of the eight connections\n"
    "                       (with --keys: the key table, number, code and user name)\n"
    "                       as a CSV file: UTF-8 with a byte order mark, ';' between\n"
    "                       the cells, a header row\n"
    "  gkt cnt import-csv [--keys] FILE IN.csv\n"
    "                       put the rows of such a file into FILE; every row is\n"
    "                       checked first, each bad one is named with its line,\n"
    "                       and on any error FILE is left as it was\n"
    "  gkt cnt report (--html OUT | --pdf OUT) FILE\n"
    "                       the whole configuration as a document: every page under\n"
    "                       its caption with each control's caption and value, the\n"
    "                       key table, the file name, the date, and the firmware\n"
    "                       identifier of the controller the history last saw with\n"
    "                       this very configuration\n"
    "\n"
    "Values are shown as the pages show them: numbers, 'да'/'нет' for check\n"
    "boxes, list items, quoted texts.\n"
    "Exit status: 0 success or equal, 1 different, 2 usage or file error.\n";

namespace {

// The largest CSV file read: far more than eight rows of any spreadsheet.
constexpr size_t kCsvMaxBytes = 1 << 20;

// Loads the configuration for both directions: export reads its fields, and import edits the
// loaded image before saving it back. On import every problem row is printed before anything is
// written, so FILE is saved only when there are none.
int CsvCommand(bool exporting, config::CsvTable table, const std::string& cnt, const std::string& csv) {
    config::ConfigImage image;
    if (!LoadCnt(cnt, image))
        return 2;
    if (exporting) {
        if (!savefile::WriteWhole(csv, config::WriteCsv(image, table))) {
            std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", csv.c_str());
            return 2;
        }
        return 0;
    }
    std::string text;
    // Reading one byte past the limit tells "exactly at the limit" apart from "over it". A
    // 1048576-byte file is accepted, while 1048577 bytes read means the file is too large.
    if (!savefile::ReadUpTo(csv, kCsvMaxBytes + 1, text)) {
        std::fprintf(stderr, "gkt: %s: Невозможно открыть файл\n", csv.c_str());
        return 2;
    }
    if (text.size() > kCsvMaxBytes) {
        std::fprintf(stderr, "gkt: %s: файл слишком велик\n", csv.c_str());
        return 2;
    }
    // The image is a local copy, so rows that ReadCsv already applied are dropped when problems
    // are reported and nothing is saved.
    const auto problems = config::ReadCsv(text, table, image);
    for (const auto& p : problems)
        std::fprintf(stderr, "%s:%d: %s\n", csv.c_str(), p.line, p.text.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "gkt: %s: ничего не изменено\n", cnt.c_str());
        return 2;
    }
    if (config::SaveConfiguration(image, cnt) != config::kCntOk) {
        std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", cnt.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int CntCommand(const Args& args) {
    if (args.empty()) {
        // With no arguments the help goes to stderr with status 2, unlike an explicit --help,
        // which prints to stdout and returns 0.
        std::fputs(kCntHelp, stderr);
        return 2;
    }
    // Asked anywhere, help is help: 'gkt cnt new --help' must not write a
    // file of that name (name such a file ./--help).
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kCntHelp, stdout);
            return 0;
        }
    const std::string& sub = args[0];
    if (sub == "new" && args.size() == 2) {
        config::ConfigImage image;
        // Defaults are written over a cleared image, so every byte the defaults leave alone keeps
        // its ClearAll value.
        config::ClearAll(image);
        config::SetDefaultsAll(image);
        if (config::SaveConfiguration(image, args[1]) != config::kCntOk) {
            std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", args[1].c_str());
            return 2;
        }
        return 0;
    }
    if (sub == "dump" && args.size() == 2) {
        config::ConfigImage image;
        if (!LoadCnt(args[1], image))
            return 2;
        for (const auto& line : config::DumpImage(image))
            std::printf("%s = %s\n", line.name.c_str(), line.value.c_str());
        return 0;
    }
    if (sub == "diff" && args.size() == 3) {
        config::ConfigImage a, b;
        // Both files must load before comparing. If the first fails, the second is not attempted.
        if (!LoadCnt(args[1], a) || !LoadCnt(args[2], b))
            return 2;
        const auto diffs = config::Differences(a, b);
        for (const auto& d : diffs)
            std::printf("%s = %s | %s\n", d.name.c_str(), d.a.c_str(), d.b.c_str());
        return diffs.empty() ? 0 : 1;
    }
    // No argument count is checked here, because ReportCommand parses its own options from the
    // full list.
    if (sub == "report")
        return ReportCommand(args);
    if (sub == "export-csv" || sub == "import-csv") {
        // --keys counts only as the second argument of exactly four. For example, 'export-csv
        // --keys a.cnt b.csv' selects Keys, while 'export-csv a.cnt --keys b.csv' needs three
        // arguments and falls through to the usage error. The files are always the last two
        // arguments.
        const bool keys = args.size() == 4 && args[1] == "--keys";
        if (args.size() == size_t(keys ? 4 : 3))
            return CsvCommand(sub == "export-csv", keys ? config::CsvTable::Keys : config::CsvTable::Phones,
                              args[args.size() - 2], args.back());
    }
    // Reached for an unknown subcommand or any argument count that did not match above.
    std::fprintf(stderr, "gkt cnt: wrong command or arguments\n\n%s", kCntHelp);
    return 2;
}

} // namespace gkt
