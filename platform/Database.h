#pragma once
// The program's database layer over SQLite.
//
// Files keep their ".mdb" names but are SQLite files in rollback-journal mode (never WAL), so a
// closed file is complete by itself. Values always travel as bound parameters. The SQL function
// val(x) reads the number at the start of a text, blanks skipped ("  12ab" -> 12; 0 when none), so
// "order by val(MyId)" sorts time keys as numbers. Table and column names may be written in
// square brackets. Dates are compared as ISO text ("yyyy-mm-dd").
//
// A database file and its journal ("<file>-journal") are one unit: a journal left by a writer that
// was interrupted is played back into its own file before anything else reads or replaces it
// (Recover, MoveOver, CopyFile, and every read-only open), never into another file. Failures are
// reported in the words the program shows ("文件已损坏", "文件正被其他程序使用", ...). Waits for a
// lock held by another connection go through the program's clock.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qz {

class RowSet;
class Statement;

class Database {
 public:
  enum class Mode {
    Shared,     // read and write, others may open it too
    ReadOnly,   // curves and reports
    Exclusive,  // nobody else while it is open
  };

  // Opens an existing database file. Fails (nullptr, with a reason in *error) when the file is
  // missing (or a folder holds its name), empty, locked, damaged or not a database. A read-only
  // open of a file whose writer was interrupted first recovers it (see Recover); when that is not
  // possible it fails saying so.
  static std::unique_ptr<Database> Open(const QString& path, Mode mode, QString* error = nullptr);
  // Brings a file whose writer was interrupted back to its last committed state: when a journal
  // lies beside it, the file is opened for writing once, which plays the journal back. A journal
  // that cannot be played back (beside a missing file, or one the engine ignores, such as a zero
  // header) is removed, unless another connection is writing the file. True when no journal is
  // left; otherwise *error says why: the file in use when another connection holds its lock, else
  // the write that cannot be undone.
  [[nodiscard]] static bool Recover(const QString& path, QString* error = nullptr);
  // Removes the database file `path` with its journal, unless a connection of this or another
  // program holds a lock on the file: both go while this one holds the file's exclusive lock,
  // which no reader or writer of it leaves to anyone else. A connection that merely has the file
  // open, between its transactions, holds no lock and is not seen. The file's contents are not
  // read (a damaged file goes as well). True when neither is left; false (with *error) when the
  // file is in use or cannot be removed.
  [[nodiscard]] static bool RemoveUnlessInUse(const QString& path, QString* error = nullptr);
  // Renames the database file `from` over `to` and syncs the folder, so the new file stands for
  // good before anything relies on it. A journal beside `to` belongs to the old file: it is played
  // back into it first (removed when that is not possible), so it can never be played into the new
  // one. A `to` that is a symbolic link stays one: `from` is copied over the file it points to,
  // which then holds the new file whole (with the modification time of `from`) or keeps its old
  // one, and `from` goes.
  [[nodiscard]] static bool MoveOver(const QString& from, const QString& to, QString* error = nullptr);
  // Copies the database file `from` (recovered first) to `to` through a temporary file, so `to` is
  // complete or absent; a journal left beside `to` is removed first.
  [[nodiscard]] static bool CopyFile(const QString& from, const QString& to, QString* error = nullptr);
  // The same, keeping the modification time of `from` (a dataset's copy keeps its read-out time).
  [[nodiscard]] static bool CopyFileKeepingTime(const QString& from, const QString& to, QString* error = nullptr);
  // Creates a new database file from a script of statements (build-time generation, tests).
  [[nodiscard]] static bool CreateFromScript(const QString& path, const QString& script, QString* error = nullptr);
  // Compacts `source` into `target` (which must not exist) and checks the result's integrity. A
  // compaction that fails leaves neither `target` nor its journal.
  [[nodiscard]] static bool Compact(const QString& source, const QString& target, QString* error = nullptr);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement that returns no rows.
  [[nodiscard]] bool Execute(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);
  // Opens a row set on a select statement, standing on its first row (LastStep() Row) or at the end
  // (End); nullptr (with *error) when it cannot be prepared or its first step fails.
  std::unique_ptr<RowSet> Query(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);
  // A prepared statement for many executions (bulk inserts).
  std::unique_ptr<Statement> Prepare(const QString& sql, QString* error = nullptr);

  [[nodiscard]] bool Begin();
  [[nodiscard]] bool Commit();
  void Rollback();
  // Takes the file's write lock on this connection (BEGIN IMMEDIATE, waiting as every statement
  // does) and holds it until Rollback, Commit or the close: meanwhile no other connection can begin
  // writing. False (with *error) when another connection, in the middle of a transaction, keeps it.
  [[nodiscard]] bool HoldWriteLock(QString* error = nullptr);
  QString LastError() const;
  QString Path() const { return path_; }

 private:
  Database(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}
  sqlite3* db_;
  QString path_;
};

class Statement {
 public:
  ~Statement();
  // Binds the values (in order) and runs the statement once; false on failure.
  [[nodiscard]] bool Run(const QVariantList& params, QString* error = nullptr);
  // The same for a row of texts (bulk inserts), converted in one reused buffer. A null view
  // binds NULL.
  [[nodiscard]] bool RunTexts(const QStringView* texts, int count, QString* error = nullptr);

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  sqlite3* db_;
  sqlite3_stmt* st_;
  std::string utf8_;
  std::vector<size_t> ends_;
};

// What one step over the rows of a select gave: a row to read, the end of the rows, or a failure
// (Error() tells why). Every step returns it, so a failure can never pass for the end.
// (The formatter cannot lay out an attribute of an enum.)
// clang-format off
enum class [[nodiscard]] RowStep {
  Row,     // the cursor stands on a row
  End,     // no more rows
  Failed,  // the rows could not be read on
};
// clang-format on

// A cursor over the rows of a select, standing on the first row or at the end when opened (a first
// step that fails makes Query fail). A failed cursor stays failed: every later step gives Failed,
// Count() gives nothing and the values read as null.
class RowSet {
 public:
  ~RowSet();
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;

  // What the latest step gave (Row or End right after the query).
  RowStep LastStep() const { return last_; }
  // Why a step failed, in the words the program shows; empty while none has.
  QString Error() const { return error_; }
  RowStep Next();
  // Positions on row `index` counted from 0: End when there is no such row.
  RowStep MoveTo(qint64 index);
  // Calls each(row) on the current row and every following one: End after the last row, Failed when
  // a step could not read on. `each` may return bool: false stops on its row (Row).
  template <class Each>
  RowStep ForEach(Each&& each) {
    RowStep step = last_;
    for (; step == RowStep::Row; step = Next()) {
      if constexpr (std::is_same_v<std::invoke_result_t<Each&, const RowSet&>, bool>) {
        if (!each(std::as_const(*this))) return step;
      } else {
        each(std::as_const(*this));
      }
    }
    return step;
  }
  // Number of rows of the whole result; nothing when they cannot all be read.
  [[nodiscard]] std::optional<qint64> Count();
  // Index of the current row from 0.
  qint64 Position() const { return pos_; }

  QStringList Columns() const { return columns_; }
  // Value of a column of the current row by name (ignoring case); null for NULL, an empty text, an
  // unknown column, or a cursor not on a row.
  QVariant Value(const QString& column) const;
  QVariant Value(int index) const;
  // The same as text; "" for null.
  QString Text(const QString& column) const;
  QString Text(int index) const;

 private:
  friend class Database;
  RowSet(sqlite3* db, sqlite3_stmt* st);
  RowStep Step();
  RowStep Rewind();
  bool OnRow() const { return last_ == RowStep::Row; }
  int ColumnIndex(const QString& column) const;
  sqlite3* db_;
  sqlite3_stmt* st_;
  QStringList columns_;
  RowStep last_ = RowStep::End;
  qint64 pos_ = 0;
  qint64 count_ = -1;
  QString error_;
};

// The words the program shows for a failed database step, from the engine's result code.
QString DatabaseFailureText(int resultCode, const QString& engineText = {});

}  // namespace qz
