#pragma once
// The Excel export of the selected dataset (CurMdbName), with its progress told to an
// OperationStatus (the menu passes the status window's).
#include "reports/ExcelWorkbook.h"

namespace qz {

class OperationStatus;

// Copies the selected dataset into a new workbook file under "报表/" and opens it with the
// desktop's spreadsheet program. A dataset without records (or one that cannot be read) only
// says so in a message; no file is made. Returns what the writing gave.
WorkbookResult CurMdb2Excel(OperationStatus& status);

}  // namespace qz
