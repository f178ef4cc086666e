/*
 * Renders the report HTML to a PDF in memory, then writes those bytes to the path in one call.
 */
#include "configurator/report/reportpdf.h"

#include "common/savefile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace report {

namespace {
constexpr int kResolution = 300; // dots per inch of the PDF's layout
constexpr double kMarginMm = 15;
} // namespace

// A zero document margin leaves the page layout's 15 mm margins as the only border.
void SetUpDocument(QTextDocument& document, const std::string& html) {
    document.setHtml(QString::fromStdString(html));
    document.setDocumentMargin(0);
}

bool WritePdf(const std::string& html, const std::string& path) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Конфигурация GSM контроллера GKT4100"));
        writer.setCreator(QStringLiteral("GKT4100"));
        QTextDocument document;
        SetUpDocument(document, html);
        document.print(&writer);
    }
    // If rendering produced no bytes, false is returned and the path is never written.
    return !bytes.isEmpty() &&
           savefile::WriteWhole(path, std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace report
