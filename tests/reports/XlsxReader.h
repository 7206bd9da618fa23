#pragma once
// Reads back what a test needs from an .xlsx file: the first sheet's cells with their fonts,
// alignments and number formats, its merged ranges and column widths. The file is a zip; its
// parts are taken out with the unzip program.
#include <QMap>
#include <QString>
#include <QStringList>

namespace qz::testing {

struct XlsxCell {
  bool isNumber = false;
  bool isFormula = false;
  QString text;  // the string, or the number as stored
  double fontSize = 0;
  bool bold = false;
  QString align;         // "", "center", "right"
  QString numberFormat;  // "General" or the format code
};

struct XlsxSheet {
  QMap<QString, XlsxCell> cells;   // by reference ("A2")
  QStringList merges;              // "A2:D2"
  QMap<int, double> columnWidths;  // first column (from 1) -> width
  QStringList rows;                // row numbers holding cells, as text
};

// False (with the reason in *error) when the file cannot be read.
bool ReadXlsx(const QString& path, XlsxSheet* sheet, QString* error = nullptr);

}  // namespace qz::testing
