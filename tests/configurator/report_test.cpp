// The configuration report: every page caption and, under it, every control's
// caption with its value, and the key table, read back from the PDF with
// pdftotext.

#include "configurator/core/captions.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/pagetable.h"
#include "configurator/core/report.h"
#include "configurator/core/toucheeprom.h"
#include "configurator/report/reportpdf.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace {

using config::FieldId;

// pdftotext breaks lines where a cell wraps: compare without any blanks.
std::string Squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            out += c;
    return out;
}

std::string PdfText(const std::string& pdf) {
    std::string text;
    FILE* p = ::popen(("pdftotext -enc UTF-8 '" + pdf + "' -").c_str(), "r");
    if (p == nullptr)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    ::pclose(p);
    return text;
}

// The rows of each data page: caption and value; the key table's number,
// code and name.
using Rows = std::vector<std::vector<std::string>>;
std::map<int, Rows> ReportRows(const config::ConfigImage& image) {
    std::map<int, Rows> rows;
    for (const config::FieldDef& d : config::Fields())
        for (int r = 0; r < config::RecordCount(d.id); ++r) {
            const int page = config::FieldPage(d.id, r);
            // Fields the page keeps but never shows; the key records past the table.
            if (page < 0 || d.id == FieldId::TransportPriority || d.id == FieldId::ConnectionType ||
                d.id == FieldId::UserName || (d.id == FieldId::KeyCode && r >= Toucheeprom::kTableRows))
                continue;
            if (d.id == FieldId::KeyCode)
                rows[page].push_back({std::to_string(r + 1), config::ReportValue(image, FieldId::KeyCode, r),
                                      config::ReportValue(image, FieldId::UserName, r)});
            else
                rows[page].push_back({config::FieldCaption(d.id, r), config::ReportValue(image, d.id, r)});
        }
    return rows;
}

TEST(Report, PdfHoldsEveryPageAndEveryValueOfAChangedImage) {
    static int argc = 1;
    static char name[] = "report_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Cyrillic texts, largest raw values, every key; and a name that is
    // markup in HTML.
    config::ConfigImage image;
    ASSERT_EQ(config::LoadConfiguration(image, GKT_TEST_DATA "/unusual.cnt"), config::kCntOk);
    Toucheeprom::SetUserName(image.keys, 4, "<b>&amp");
    const std::string html = config::ReportHtml(image, {"/srv/объект 7.cnt", "13.12.2026 10:15", "QN.01.03"});
    const std::string pdf = (std::filesystem::temp_directory_path() / "gkt-report-test.pdf").string();
    ASSERT_TRUE(report::WritePdf(html, pdf));
    const std::string text = Squeezed(PdfText(pdf));
    std::filesystem::remove(pdf);
    ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) gave nothing";

    for (const char* head : {"Файл", "/srv/объект 7.cnt", "Дата", "13.12.2026 10:15", "QN.01.03"})
        EXPECT_NE(text.find(Squeezed(head)), std::string::npos) << head;

    // The pages in the tree's order; within each page's part of the text,
    // each control's caption and its value (a table's columns may come out
    // one after the other; the HTML test below pairs them).
    std::vector<size_t> at;
    for (int page = 0, from = 0; page < config::kPageCount; ++page) {
        const size_t found = text.find(Squeezed(config::PageCaption(page)), size_t(from));
        ASSERT_NE(found, std::string::npos) << config::PageCaption(page);
        at.push_back(found);
        from = int(found + 1);
    }
    at.push_back(text.size());
    for (const auto& [page, rows] : ReportRows(image)) {
        const std::string part = text.substr(at[size_t(page)], at[size_t(page) + 1] - at[size_t(page)]);
        for (const auto& row : rows)
            for (const std::string& piece : row)
                EXPECT_NE(part.find(Squeezed(piece)), std::string::npos)
                    << config::PageCaption(page) << ": " << piece;
    }
    EXPECT_NE(text.find("<b>&amp"), std::string::npos) << "markup in a name is shown as it is";
}

TEST(Report, HtmlPairsEachCaptionWithItsValue) {
    config::ConfigImage image;
    ASSERT_EQ(config::LoadConfiguration(image, GKT_TEST_DATA "/unusual.cnt"), config::kCntOk);
    Toucheeprom::SetUserName(image.keys, 4, "<b>&amp");
    const std::string html = config::ReportHtml(image, {"a.cnt", "13.12.2026 10:15", ""});
    EXPECT_EQ(html.find("Версия встроенного ПО"), std::string::npos) << "no firmware when none is known";
    auto escaped = [](std::string s) {
        for (size_t i = 0; (i = s.find_first_of("&<>\"", i)) != std::string::npos;) {
            const char* with = s[i] == '&' ? "&amp;" : s[i] == '<' ? "&lt;" : s[i] == '>' ? "&gt;" : "&quot;";
            s.replace(i, 1, with);
            i += std::string(with).size();
        }
        return s;
    };
    size_t from = 0;
    for (const auto& [page, rows] : ReportRows(image)) {
        from = html.find("<h2>" + escaped(config::PageCaption(page)) + "</h2>", from);
        ASSERT_NE(from, std::string::npos) << config::PageCaption(page);
        const size_t end = html.find("<h2>", from + 1);
        const std::string part = html.substr(from, end == std::string::npos ? std::string::npos : end - from);
        for (const auto& row : rows) {
            std::string cells;
            for (const std::string& cell : row)
                cells += (cells.empty() ? "" : "</td><td>") + escaped(cell);
            EXPECT_NE(part.find(">" + cells + "</td></tr>"), std::string::npos)
                << config::PageCaption(page) << ": " << cells;
        }
    }
    EXPECT_NE(html.find("<td>5</td><td>05FF00847F40A5FB</td><td>&lt;b&gt;&amp;amp</td>"), std::string::npos);
}

} // namespace
