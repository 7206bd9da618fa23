/*
 * Points the program path at a temporary folder for as long as the object lives, and builds the
 * paths of fixtures and generated files.
 */
#include "tests/support/AppFolder.h"

#include "platform/Paths.h"

#include <QFile>

namespace qz::testing {

TempAppFolder::TempAppFolder(bool withShippedFiles) {
  SetAppPath(dir_.path());
  if (withShippedFiles) {
    QFile::copy(BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), File(QStringLiteral("砼温QZ_记录2K.mdb")));
    QFile::copy(BuiltFile(QStringLiteral("Log.mdb")), File(QStringLiteral("Log.mdb")));
  }
}

// The body runs before `dir_` is destroyed, so the path is reset before the folder disappears.
TempAppFolder::~TempAppFolder() { SetAppPath(QString()); }

QString TempAppFolder::Path() const { return dir_.path() + "/"; }

QString Fixture(const QString& relative) { return QStringLiteral(QZ_TEST_DATA_DIR "/") + relative; }
QString BuiltFile(const QString& name) { return QStringLiteral(QZ_BUILD_DIR "/") + name; }

}  // namespace qz::testing
