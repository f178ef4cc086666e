#pragma once
// The configuration report as a PDF file (Qt Gui: QTextDocument and
// QPdfWriter), from the core's HTML. Used by gkt and the window; the window
// prints and previews the same document.

#include <string>

class QTextDocument;

namespace report {

// The report's HTML laid out on A4 pages with the margins the PDF and the
// printer use.
void SetUpDocument(QTextDocument& document, const std::string& html);

// Writes the PDF through a temporary file renamed over path, so a failure
// leaves no half-written file. Needs a QGuiApplication (gkt makes one
// without a display). False when the file could not be written.
bool WritePdf(const std::string& html, const std::string& path);

} // namespace report
