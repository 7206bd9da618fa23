#pragma once
// A dataset in a throw-away program folder, selected as the current dataset, for the curve tests.
#include "tests/support/AppFolder.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qz::testing {

struct CurveRow {
  QString myId;          // yyyymmddhhnnss
  QString date;          // 接收日期; taken from myId when empty
  QStringList channels;  // t1, t2, ...
};

class CurveDataset {
 public:
  // Creates dat/<fileName> from the template with `rows` and makes it CurMdbName.
  explicit CurveDataset(const QString& fileName, const std::vector<CurveRow>& rows = {});
  ~CurveDataset();
  void Add(const std::vector<CurveRow>& rows);
  QString Path() const;
  const TempAppFolder& Folder() const { return folder_; }

 private:
  TempAppFolder folder_;
  QString fileName_;
};

}  // namespace qz::testing
