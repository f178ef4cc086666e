// gkt cnt: create, dump and compare configuration files.

#include "configurator/core/cntfile.h"
#include "configurator/core/difference.h"
#include "configurator/core/fieldtext.h"
#include "tools/gkt/console.h"

#include <cstdio>

namespace gkt {

const char* const kCntHelp =
    "Usage:\n"
    "  gkt cnt new FILE     write the factory configuration, as a first start of the\n"
    "                       configuration programmer saves it (1063 bytes)\n"
    "  gkt cnt dump FILE    print every field of the four blocks, one\n"
    "                       'block.field = value' line each, in layout order\n"
    "  gkt cnt diff A B     print each field that differs with both values\n"
    "                       ('block.field = A | B'); bytes that no field covers\n"
    "                       are compared too\n"
    "\n"
    "Values are shown as the pages show them: numbers, 'да'/'нет' for check\n"
    "boxes, list items, quoted texts.\n"
    "Exit status: 0 success or equal, 1 different, 2 usage or file error.\n";

int CntCommand(const Args& args) {
    if (args.empty()) {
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
        if (!LoadCnt(args[1], a) || !LoadCnt(args[2], b))
            return 2;
        const auto diffs = config::Differences(a, b);
        for (const auto& d : diffs)
            std::printf("%s = %s | %s\n", d.name.c_str(), d.a.c_str(), d.b.c_str());
        return diffs.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "gkt cnt: wrong command or arguments\n\n%s", kCntHelp);
    return 2;
}

} // namespace gkt
