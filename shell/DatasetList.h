#pragma once
// The dataset list of the main window, without widgets: which dataset files lie in the data
// folder, in which order, what each of the five columns shows, and how a header click sorts.
//
// The list is built from the folder listing and ordered in memory (newest modification time first,
// to the minute; equal minutes by name), so a missing or read-only template never empties it. The
// template's scratch table filelist is still rewritten with the names and times at every refresh
// when that can be done; a failure there changes nothing else.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace qz {

inline constexpr int kListColumns = 5;
// The header "数据刷新" refreshes the list instead of sorting.
inline constexpr int kRefreshColumn = 4;

// Headers and widths (twips) of the five columns, in order.
const std::array<QString, kListColumns>& ListHeaders();
const std::array<int, kListColumns>& ListColumnWidths();

using ListColumns = std::array<QString, kListColumns>;

struct DatasetRow {
  QString fileName;    // the file name without folder: the row's tag
  QDateTime modified;  // the file's modification time, cut to the minute
  ListColumns columns;
};

// The five column texts of a dataset file name; `modified` is the read-out time for the kinds that
// take it from the file. A time that the name's digits cannot form leaves its column empty.
ListColumns DecodeDatasetName(const QString& fileName, const QDateTime& modified);

// Column 4: "QZ" + NN + ",0.1℃" for a channel count NN of 1 to 32 (the two characters before
// ".mdb"), else "-".
QString ChannelColumnText(const QString& fileName);

// The dataset files ("Sn_*.mdb", any letter case) of the data folder, newest first.
std::vector<DatasetRow> CollectDatasets();

// Empties the template's table filelist and stores every row's name and "yyyy-mm-dd hh:nn".
// False when the template is missing or cannot be written.
[[nodiscard]] bool RewriteFileList(const std::vector<DatasetRow>& rows);

// Whether the data folder holds at least one dataset file.
bool DataFolderHasDatasets();

// The sort stored in the list's tag: key (column 0 to 3) "," order (0 ascending, 1 descending);
// key -1 while nothing was sorted yet (empty tag).
struct ListSort {
  int key = -1;
  int order = 0;
};
ListSort ParseSortTag(const QString& tag);
QString SortTag(const ListSort& s);
// The sort after a click on header `column`: the same column reverses, another one sorts ascending.
ListSort NextSort(const QString& tag, int column);
// Sorts by the key column's text (ignoring letter case); equal texts keep their order.
void SortRows(std::vector<DatasetRow>& rows, const ListSort& s);

}  // namespace qz
