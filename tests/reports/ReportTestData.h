#pragma once
// Small datasets for the report tests, made from the generated template in a temp program folder.
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qz::testing {

struct TestRecord {
  QString myId;
  QString serial;
  QStringList channels;  // t1, t2, ...; the remaining columns up to t32 hold "---"
};

// Copies the template to dat/<name> under AppPath and inserts the records in the given order.
// Returns the dataset's path.
QString MakeDataset(const QString& name, const std::vector<TestRecord>& records);

// Three channels with markers, stored out of time order:
//   2023-01-01 14:05  00012345  23.44   -5.3    E1
//   2023-01-01 14:10  00012345  202     25.25   -5.25
//   2023-01-01 14:15  12345abc  (empty) e3      153.01     (MyId seconds 59)
inline const QString kThreeChannelName = QStringLiteral("SN_00012345_SD202301011403.mdb");
QString MakeThreeChannelDataset();

// Twelve channels, two records of logger 87654321.
inline const QString kTwelveChannelName = QStringLiteral("SN_87654321_SD202502020912.mdb");
QString MakeTwelveChannelDataset();

// `count` records of `channels` channels, one a minute from 2024-03-01 00:00, channel k holding
// k + r / 10.
QString MakeSequenceDataset(const QString& name, int count, int channels);

// The trailing separators of a line with `used` of 32 cells filled: three blanks per empty cell.
QString EmptyCells(int used);

}  // namespace qz::testing
