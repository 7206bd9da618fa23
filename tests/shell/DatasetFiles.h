#pragma once
// Dataset files for list tests: an almost empty file with a chosen modification time.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace qz::testing {

inline void MakeDatasetFile(const QString& folder, const QString& name, const QDateTime& modified) {
  QDir().mkpath(folder);
  QFile f(folder + name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.flush();  // written before the time is set, so closing does not change it
  ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace qz::testing
