#pragma once
// Printing the text report: its pages (TextReportPages) on a printer.
#include "reports/TextReport.h"

class QPrinter;

namespace qz {

// Where printed pages go: a printer (PainterPageSink) or, in tests, a recorder.
class TextPageSink {
 public:
  virtual ~TextPageSink() = default;
  virtual void Page(QPrinter& printer, const TextReportPage& page) = 0;
  // After the last page printed.
  virtual void Finish(QPrinter& printer) {}
};

// Paints the pages on the printer in the report's font. On a printer every page is a print job
// of its own; on a file output (PDF) the pages go into one document, so none is overwritten.
class PainterPageSink : public TextPageSink {
 public:
  ~PainterPageSink() override;
  void Page(QPrinter& printer, const TextReportPage& page) override;
  void Finish(QPrinter& printer) override;

 private:
  struct Job;
  Job* job_ = nullptr;
};

// Prints the report: the printer dialog, the question whether to print all pages at once or to
// ask before each page, then the pages. Returns the number of pages printed.
int PrintTextReport(const QString& areaText, const QString& shownCount, const QString& deviceName, TextPageSink& sink);

}  // namespace qz
