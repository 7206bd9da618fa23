#pragma once
// A throw-away program folder for one test: AppPath points at it, and the shipped databases
// (template and log database) are copied in unless asked otherwise.
#include <QString>
#include <QTemporaryDir>

namespace qz::testing {

class TempAppFolder {
 public:
  explicit TempAppFolder(bool withShippedFiles = true);
  ~TempAppFolder();
  QString Path() const;  // with a trailing "/"
  QString File(const QString& name) const { return Path() + name; }
  QString DataFolder() const { return Path() + "dat/"; }

 private:
  QTemporaryDir dir_;
};

// Path of a fixture file under tests/.
QString Fixture(const QString& relative);
// Path of a generated file in the build folder (the template, Log.mdb).
QString BuiltFile(const QString& name);

}  // namespace qz::testing
