// Build-time tool: makes a shipped database file from a schema script.
//   qz_make_db <schema.sql> <output.mdb>
#include "platform/Database.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// Passes the whole script, decoded as UTF-8, to Database::CreateFromScript and reports through the
// exit status: 0 when the database was made, 1 when reading or creating failed, 2 for a wrong
// argument count.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The program's own name is args[0], so two operands make three.
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: qz_make_db <schema.sql> <output.mdb>\n");
    return 2;
  }
  QFile f(args[1]);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QString error;
  if (!qz::Database::CreateFromScript(args[2], QString::fromUtf8(f.readAll()), &error)) {
    std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(args[2]), qPrintable(error));
    return 1;
  }
  return 0;
}
