// gkt cnt report: the configuration as an HTML or PDF document.

#include "configurator/core/report.h"
#include "common/history.h"
#include "common/savefile.h"
#include "configurator/core/cntfile.h"
#include "tools/gkt/commands.h"
#include "tools/gkt/console.h"

#ifdef GKT_HAVE_PDF
#include "configurator/report/reportpdf.h"

#include <QGuiApplication>
#endif

#include <cstdio>
#include <ctime>

namespace gkt {

namespace {

constexpr size_t kCntMaxBytes = 64 * 1024;

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

// The firmware of the controller this very configuration was last written
// into or read from, as the history kept it; empty when it kept none.
std::string FirmwareOf(const std::string& path) {
    std::string file;
    if (!savefile::ReadUpTo(path, kCntMaxBytes, file))
        return {};
    for (const history::Entry& e : history::List(history::Kind::Configuration)) {
        std::string copy;
        if (history::Load(e, copy) && copy == file)
            return e.firmware;
    }
    return {};
}

#ifdef GKT_HAVE_PDF
bool WritePdf(const std::string& html, const std::string& path) {
    // No display needed: the document is laid out off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own remarks (a missing runtime folder) are no concern of the
    // user's; gkt says itself what failed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int argc = 1;
    char name[] = "gkt";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    return report::WritePdf(html, path);
}
#endif

} // namespace

int ReportCommand(const Args& args) {
    // report (--html OUT | --pdf OUT) FILE
    if (args.size() != 4 || (args[1] != "--html" && args[1] != "--pdf")) {
        std::fprintf(stderr, "gkt cnt: wrong command or arguments\n\n%s", kCntHelp);
        return 2;
    }
    const bool pdf = args[1] == "--pdf";
    const std::string& out = args[2];
    const std::string& file = args[3];
#ifndef GKT_HAVE_PDF
    if (pdf) {
        std::fprintf(stderr, "gkt: эта сборка gkt собрана без PDF; используйте --html\n");
        return 2;
    }
#endif
    config::ConfigImage image;
    if (!LoadCnt(file, image))
        return 2;
    const std::string html = config::ReportHtml(image, {file, Now(), FirmwareOf(file)});
    bool written = false;
#ifdef GKT_HAVE_PDF
    written = pdf ? WritePdf(html, out) : savefile::WriteWhole(out, html);
#else
    written = savefile::WriteWhole(out, html);
#endif
    if (!written) {
        std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", out.c_str());
        return 2;
    }
    return 0;
}

} // namespace gkt
