#pragma once
// The Excel export of the selected dataset (CurMdbName), with progress in the status window.
namespace qz {

// Copies the selected dataset into a new workbook file under "报表/" and opens it with the
// desktop's spreadsheet program. A dataset without records (or one that cannot be read) only
// says so in a message box; no file is made.
void CurMdb2Excel();

}  // namespace qz
