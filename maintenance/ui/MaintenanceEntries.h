#pragma once
// What the main window's maintenance entries do: the copy, deletion and "delete all" entries of
// the two pop-up menus and the compaction of the "数据库维护(&B)" menu. They ask their questions and
// show their messages through Ui(); the work is done in maintenance/.
#include "maintenance/DatasetMaintenance.h"

namespace qz {

class MainWindowPort;

// "将数据复制到...": the save dialog in the documents folder with the selected dataset's name, then
// the copy; a cancel ends silently, a failed copy says where it should have gone and why.
void CopySelectedDataset();
// "删除本项数据": the question, the deletion with its backup, then the list is refreshed.
void DeleteSelectedDataset(MainWindowPort& window);
// "删除所有数据", "删除所有QZ数据", "删除所有GSM数据".
void DeleteAllDatasetsOf(DeleteKind kind, MainWindowPort& window);
// "数据库压缩": the status window while every dataset is compacted, then the totals and the
// datasets that could not be compacted.
void CompactAllDatasets();

}  // namespace qz
