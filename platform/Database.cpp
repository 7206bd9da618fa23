#include "platform/Database.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileErrors.h"
#include "platform/LeadingNumber.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sqlite3.h>

namespace qz {
namespace {

// How long a step waits for a lock that another connection holds, in steps of the program's clock.
constexpr int kBusyTimeoutMs = 3000;
constexpr int kBusyStepMs = 20;
// How much of a database file a compaction maps into memory for reading.
constexpr qint64 kCompactMapBytes = qint64(1) << 30;

int BusyWait(void*, int calls) {
  if (calls >= kBusyTimeoutMs / kBusyStepMs) return 0;
  TheClock().SleepMs(kBusyStepMs);
  return 1;
}

QString Err(sqlite3* db) {
  if (!db) return QStringLiteral("数据库没有打开");
  return DatabaseFailureText(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// A database file holds at least one page of the smallest page size.
constexpr qint64 kSmallestDatabaseBytes = 512;

// The engine keeps a file's journal beside the file itself: for a symbolic link, beside the file
// the link points to.
QString JournalOf(const QString& path) { return FileBehindLinks(path) + QStringLiteral("-journal"); }

// A journal with something in it: the trace of a writer that did not finish.
bool HasJournal(const QString& path) { return QFileInfo(JournalOf(path)).size() > 0; }

void ValFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_double(ctx, 0);
    return;
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    return;
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    return;
  }
  const auto* txt = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  sqlite3_result_double(ctx, LeadingNumber(QString::fromUtf8(txt ? txt : "")));
}

[[nodiscard]] bool Bind(sqlite3* db, sqlite3_stmt* st, const QVariantList& params, QString* error) {
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  const int expected = sqlite3_bind_parameter_count(st);
  if (expected != params.size()) {
    if (error) *error = QStringLiteral("statement takes %1 values, %2 given").arg(expected).arg(params.size());
    return false;
  }
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    int rc = SQLITE_OK;
    if (v.isNull()) {
      rc = sqlite3_bind_null(st, i + 1);
    } else {
      switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool: rc = sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
        case QMetaType::Double: rc = sqlite3_bind_double(st, i + 1, v.toDouble()); break;
        case QMetaType::QByteArray: {
          const QByteArray b = v.toByteArray();
          rc = sqlite3_bind_blob(st, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
          break;
        }
        default: {
          const QByteArray u = v.toString().toUtf8();
          rc = sqlite3_bind_text(st, i + 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        }
      }
    }
    if (rc != SQLITE_OK) {
      if (error) *error = Err(db);
      return false;
    }
  }
  return true;
}

sqlite3_stmt* PrepareRaw(sqlite3* db, const QString& sql, QString* error) {
  sqlite3_stmt* st = nullptr;
  const QByteArray u = sql.toUtf8();
  if (sqlite3_prepare_v2(db, u.constData(), static_cast<int>(u.size()), &st, nullptr) != SQLITE_OK) {
    if (error) *error = Err(db);
    sqlite3_finalize(st);
    return nullptr;
  }
  return st;
}

sqlite3* OpenRaw(const QString& path, int flags, QString* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
    if (error) *error = Err(db);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, BusyWait, nullptr);
  sqlite3_create_function_v2(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ValFunction, nullptr, nullptr,
                             nullptr);
  return db;
}

[[nodiscard]] bool ExecSimple(sqlite3* db, const char* sql, QString* error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = Err(db);
    return false;
  }
  return true;
}

}  // namespace

QString DatabaseFailureText(int code, const QString& engineText) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("文件正被其他程序使用");
    case SQLITE_READONLY:
      if (code == SQLITE_READONLY_ROLLBACK) return QStringLiteral("文件在上次写入时中断，需要恢复后才能读取");
      return QStringLiteral("文件是只读的，不能写入");
    case SQLITE_NOTADB: return QStringLiteral("不是数据库文件");
    case SQLITE_CORRUPT: return QStringLiteral("文件已损坏");
    case SQLITE_IOERR: return QStringLiteral("读写文件时出错");
    case SQLITE_CANTOPEN: return QStringLiteral("文件不能打开");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有访问权限");
    case SQLITE_FULL: return QStringLiteral("磁盘已满");
    case SQLITE_NOMEM: return QStringLiteral("内存不足");
    case SQLITE_ERROR:
      if (engineText.startsWith(QLatin1String("no such table")) ||
          engineText.startsWith(QLatin1String("no such column")))
        return QStringLiteral("文件中没有所需的数据表");
      break;
    default: break;
  }
  if (engineText.isEmpty()) return QStringLiteral("数据库错误（代码%1）").arg(code);
  return QStringLiteral("数据库错误（%1）").arg(engineText);
}

std::unique_ptr<Database> Database::Open(const QString& path, Mode mode, QString* error) {
  const QFileInfo info(path);
  if (!info.isFile()) {
    if (error) *error = FileErrorText(info.isDir() ? EISDIR : ENOENT, MissingPart::File);
    return nullptr;
  }
  if (info.size() == 0) {
    if (error) *error = QStringLiteral("文件是空的（0字节）");
    return nullptr;
  }
  if (info.size() < kSmallestDatabaseBytes) {
    if (error) *error = QStringLiteral("不是数据库文件");
    return nullptr;
  }
  // A reader cannot play a journal back itself; without this it would fail, or a later writer
  // would find the journal. A journal that cannot be played back fails the open below in its words.
  if (mode == Mode::ReadOnly && HasJournal(path)) static_cast<void>(Recover(path));
  const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
  sqlite3* db = OpenRaw(path, flags, error);
  if (!db) return nullptr;
  // Reading the schema proves that the file is a database.
  if (!ExecSimple(db, "SELECT count(*) FROM sqlite_master", error)) {
    sqlite3_close(db);
    return nullptr;
  }
  if (mode != Mode::ReadOnly) {
    // Rollback journal, never WAL: a closed file is complete by itself.
    if (!ExecSimple(db, "PRAGMA journal_mode=DELETE", error)) {
      sqlite3_close(db);
      return nullptr;
    }
  }
  if (mode == Mode::Exclusive) {
    if (!ExecSimple(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", error)) {
      sqlite3_close(db);
      return nullptr;
    }
  }
  return std::unique_ptr<Database>(new Database(db, path));
}

bool Database::Recover(const QString& path, QString* error) {
  if (!HasJournal(path)) return true;
  if (!QFileInfo(path).isFile()) {
    // The journal of a file that is gone can only harm a new file of that name.
    QFile::remove(JournalOf(path));
    return !HasJournal(path);
  }
  // Opening for writing and reading the schema plays a journal whose writer is gone back.
  bool inUse = false;
  if (sqlite3* db = OpenRaw(path, SQLITE_OPEN_READWRITE, error)) {
    // Its answer is the journal below: still there or gone.
    static_cast<void>(ExecSimple(db, "SELECT count(*) FROM sqlite_master", error));
    // A journal still there after that is either another connection's, which is writing now, or
    // one the engine cannot play back (a writer killed before its journal's header was written
    // holds only zeros there): it would stay beside the file for good. Holding the write lock
    // proves that nobody is writing, so the journal is dead and goes. The lock is tried once,
    // without waiting: a file in use keeps its journal.
    if (HasJournal(path)) {
      sqlite3_busy_handler(db, nullptr, nullptr);
      if (ExecSimple(db, "BEGIN IMMEDIATE", nullptr)) {
        if (HasJournal(path)) QFile::remove(JournalOf(path));
        static_cast<void>(ExecSimple(db, "ROLLBACK", nullptr));  // nothing was written; closing ends it too
      } else {
        // Another connection holds the lock: its journal is a write at work, not an interrupted one.
        const int held = sqlite3_errcode(db) & 0xff;
        inUse = held == SQLITE_BUSY || held == SQLITE_LOCKED;
      }
    }
    sqlite3_close(db);
  }
  if (HasJournal(path)) {
    if (error) *error = inUse ? DatabaseFailureText(SQLITE_BUSY) : QStringLiteral("文件在上次写入时中断，不能恢复");
    return false;
  }
  return true;
}

bool Database::RemoveUnlessInUse(const QString& path, QString* error) {
  const QString journal = JournalOf(path);
  if (!QFileInfo::exists(path)) {
    // A journal whose file is gone has no writer any more.
    QFile::remove(journal);
    if (QFileInfo::exists(journal)) {
      if (error) *error = QStringLiteral("不能删除文件");
      return false;
    }
    return true;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    if (error) *error = Err(db);
    sqlite3_close(db);
    return false;
  }
  // The engine's own locks on the open file, taken without reading a page: they see every
  // connection of this program and of any other, and are tried once, without waiting.
  sqlite3_file* file = nullptr;
  const bool opened =
      sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods;
  bool locked = opened;
  for (int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE})
    locked = locked && file->pMethods->xLock(file, level) == SQLITE_OK;
  bool removed = false;
  if (locked) {
    QFile::remove(journal);
    removed = QFile::remove(path) && !QFileInfo::exists(journal);
  }
  if (opened) static_cast<void>(file->pMethods->xUnlock(file, SQLITE_LOCK_NONE));
  sqlite3_close(db);
  if (!removed && error)
    *error = !opened  ? QStringLiteral("文件不能打开")
             : locked ? QStringLiteral("不能删除文件")
                      : DatabaseFailureText(SQLITE_BUSY);
  return removed;
}

bool Database::MoveOver(const QString& from, const QString& to, QString* error) {
  if (!Recover(from, error)) return false;
  // A dataset that is a symbolic link stays one: the file it points to is what gets replaced.
  const QString target = FileBehindLinks(to);
  // The old file is replaced whatever its state.
  if (QFileInfo::exists(target)) static_cast<void>(Recover(target));
  // Whatever journal is still beside the old file belongs to it and goes with it.
  QFile::remove(JournalOf(target));
  if (QFileInfo::exists(JournalOf(target))) {
    if (error) *error = QStringLiteral("不能替换原有的数据库文件");
    return false;
  }
  // The rename and the sync of its folder: only then does the new file stand for good. Through a
  // link, the new file is copied over the file the link points to (through a temporary file beside
  // it, keeping the time of `from` as the rename would), so that file is whole, old or new.
  const FileWriteResult replaced = target == to ? ReplaceFile(from, to) : CopyFileAtomically(from, target, true);
  if (!replaced) {
    if (error) *error = QStringLiteral("不能替换原有的数据库文件（%1）").arg(replaced.Cause());
    return false;
  }
  // The copy stands in place of the work file, which goes (one the system keeps is removed as stale
  // at the next start).
  if (target != to) QFile::remove(from);
  return true;
}

namespace {

bool CopyDatabaseFile(const QString& from, const QString& to, bool keepTime, QString* error) {
  if (!Database::Recover(from, error)) return false;
  QFile::remove(JournalOf(to));
  const FileWriteResult copied =
      QFileInfo::exists(JournalOf(to)) ? FileWriteResult{EBUSY} : CopyFileAtomically(from, to, keepTime);
  if (!copied) {
    if (error) *error = copied.Cause();
    return false;
  }
  return true;
}

}  // namespace

bool Database::CopyFile(const QString& from, const QString& to, QString* error) {
  return CopyDatabaseFile(from, to, false, error);
}

bool Database::CopyFileKeepingTime(const QString& from, const QString& to, QString* error) {
  return CopyDatabaseFile(from, to, true, error);
}

bool Database::CreateFromScript(const QString& path, const QString& script, QString* error) {
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    if (error) *error = QStringLiteral("cannot replace %1").arg(path);
    return false;
  }
  sqlite3* db = OpenRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
  if (!db) return false;
  const bool ok =
      ExecSimple(db, "PRAGMA journal_mode=DELETE", error) && ExecSimple(db, script.toUtf8().constData(), error);
  sqlite3_close(db);
  if (!ok) QFile::remove(path);
  return ok;
}

bool Database::Compact(const QString& source, const QString& target, QString* error) {
  if (QFileInfo::exists(target)) {
    if (error) *error = QStringLiteral("压缩的目标文件已存在");
    return false;
  }
  // A compaction that fails leaves neither the target nor the journal its writing made.
  const auto drop = [&target] {
    QFile::remove(target);
    QFile::remove(JournalOf(target));
  };
  auto src = Open(source, Mode::Shared, error);
  if (!src) return false;
  // Both passes read the whole file; mapping it saves a copy of every page.
  // Only a hint for speed: without the mapping the passes read as usual.
  static_cast<void>(src->Execute(QStringLiteral("PRAGMA mmap_size=%1").arg(kCompactMapBytes)));
  if (!src->Execute(QStringLiteral("VACUUM INTO ?"), {target}, error)) {
    drop();
    return false;
  }
  src.reset();
  auto check = Open(target, Mode::ReadOnly, error);
  if (!check) {
    drop();
    return false;
  }
  static_cast<void>(check->Execute(QStringLiteral("PRAGMA mmap_size=%1").arg(kCompactMapBytes)));  // a hint
  auto rs = check->Query(QStringLiteral("PRAGMA integrity_check"), {}, error);
  const bool ok = rs && rs->LastStep() == RowStep::Row && rs->Text(0) == QLatin1String("ok");
  rs.reset();
  check.reset();
  if (!ok) {
    if (error && error->isEmpty()) *error = QStringLiteral("压缩后的文件未通过完整性检查");
    drop();
  }
  return ok;
}

Database::~Database() { sqlite3_close_v2(db_); }

bool Database::Execute(const QString& sql, const QVariantList& params, QString* error) {
  sqlite3_stmt* st = PrepareRaw(db_, sql, error);
  if (!st) return false;
  bool ok = Bind(db_, st, params, error);
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
    if (!ok && error) *error = Err(db_);
  }
  sqlite3_finalize(st);
  return ok;
}

std::unique_ptr<RowSet> Database::Query(const QString& sql, const QVariantList& params, QString* error) {
  sqlite3_stmt* st = PrepareRaw(db_, sql, error);
  if (!st) return nullptr;
  if (!Bind(db_, st, params, error)) {
    sqlite3_finalize(st);
    return nullptr;
  }
  std::unique_ptr<RowSet> rows(new RowSet(db_, st));
  if (rows->LastStep() == RowStep::Failed) {
    if (error) *error = rows->Error();
    return nullptr;
  }
  return rows;
}

std::unique_ptr<Statement> Database::Prepare(const QString& sql, QString* error) {
  sqlite3_stmt* st = PrepareRaw(db_, sql, error);
  if (!st) return nullptr;
  return std::unique_ptr<Statement>(new Statement(db_, st));
}

bool Database::Begin() { return ExecSimple(db_, "BEGIN", nullptr); }
bool Database::Commit() { return ExecSimple(db_, "COMMIT", nullptr); }
void Database::Rollback() {
  // A rollback that fails here is finished when the connection closes.
  if (!sqlite3_get_autocommit(db_)) static_cast<void>(ExecSimple(db_, "ROLLBACK", nullptr));
}
bool Database::HoldWriteLock(QString* error) { return Execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error); }
QString Database::LastError() const { return Err(db_); }

Statement::~Statement() { sqlite3_finalize(st_); }

bool Statement::Run(const QVariantList& params, QString* error) {
  if (!Bind(db_, st_, params, error)) return false;
  int rc;
  while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
  }
  sqlite3_reset(st_);
  if (rc != SQLITE_DONE) {
    if (error) *error = Err(db_);
    return false;
  }
  return true;
}

bool Statement::RunTexts(const QStringView* texts, int count, QString* error) {
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  if (sqlite3_bind_parameter_count(st_) != count) {
    if (error)
      *error = QStringLiteral("statement takes %1 values, %2 given").arg(sqlite3_bind_parameter_count(st_)).arg(count);
    return false;
  }
  // The UTF-8 of all texts in one reused buffer, bound in place.
  utf8_.clear();
  ends_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const QStringView t = texts[i];
    const size_t start = utf8_.size();
    const char16_t* d = t.utf16();
    const qsizetype n = t.size();
    qsizetype k = 0;
    while (k < n && d[k] < 0x80) ++k;
    if (k == n) {
      utf8_.resize(start + static_cast<size_t>(n));
      for (qsizetype j = 0; j < n; ++j) utf8_[start + static_cast<size_t>(j)] = static_cast<char>(d[j]);
    } else {
      const QByteArray u = t.toUtf8();
      utf8_.append(u.constData(), static_cast<size_t>(u.size()));
    }
    ends_[static_cast<size_t>(i)] = utf8_.size();
  }
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    const size_t end = ends_[static_cast<size_t>(i)];
    const int rc = texts[i].isNull() ? sqlite3_bind_null(st_, i + 1)
                                     : sqlite3_bind_text(st_, i + 1, utf8_.data() + start,
                                                         static_cast<int>(end - start), SQLITE_STATIC);
    start = end;
    if (rc != SQLITE_OK) {
      if (error) *error = Err(db_);
      return false;
    }
  }
  int rc;
  while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
  }
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  if (rc != SQLITE_DONE) {
    if (error) *error = Err(db_);
    return false;
  }
  return true;
}

RowSet::RowSet(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {
  const int n = sqlite3_column_count(st_);
  for (int i = 0; i < n; ++i) columns_ << QString::fromUtf8(sqlite3_column_name(st_, i));
  static_cast<void>(Step());
}

RowSet::~RowSet() { sqlite3_finalize(st_); }

RowStep RowSet::Step() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return last_ = RowStep::Row;
  if (rc == SQLITE_DONE) return last_ = RowStep::End;
  error_ = DatabaseFailureText(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
  return last_ = RowStep::Failed;
}

RowStep RowSet::Next() {
  if (last_ != RowStep::Row) return last_;
  ++pos_;
  return Step();
}

RowStep RowSet::Rewind() {
  if (last_ == RowStep::Failed) return last_;
  sqlite3_reset(st_);
  pos_ = 0;
  return Step();
}

RowStep RowSet::MoveTo(qint64 index) {
  if (last_ == RowStep::Failed) return last_;
  RowStep step = last_ == RowStep::Row && pos_ <= index ? last_ : Rewind();
  while (step == RowStep::Row && pos_ < index) step = Next();
  if (step == RowStep::Row && index < 0) step = last_ = RowStep::End;
  return step;
}

std::optional<qint64> RowSet::Count() {
  if (last_ == RowStep::Failed) return std::nullopt;
  if (count_ >= 0) return count_;
  const qint64 here = pos_;
  const RowStep was = last_;
  qint64 n = 0;
  RowStep step = Rewind();
  for (; step == RowStep::Row; step = Step()) ++n;
  if (step == RowStep::Failed) return std::nullopt;
  // Back to where the caller was.
  if (MoveTo(here) == RowStep::Failed) return std::nullopt;
  if (was == RowStep::End) {
    last_ = RowStep::End;
    pos_ = here;
  }
  count_ = n;
  return count_;
}

int RowSet::ColumnIndex(const QString& column) const {
  for (int i = 0; i < columns_.size(); ++i)
    if (QString::compare(columns_[i], column, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant RowSet::Value(int i) const {
  if (!OnRow() || i < 0 || i >= columns_.size()) return {};
  switch (sqlite3_column_type(st_, i)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st_, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st_, i));
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(st_, i)), sqlite3_column_bytes(st_, i));
    default: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
      const int len = sqlite3_column_bytes(st_, i);
      if (len == 0) return {};
      return QString::fromUtf8(t, len);
    }
  }
}

QVariant RowSet::Value(const QString& column) const { return Value(ColumnIndex(column)); }
QString RowSet::Text(int i) const {
  // Text columns (nearly every read) straight from the row, without a QVariant in between.
  if (OnRow() && i >= 0 && i < columns_.size() && sqlite3_column_type(st_, i) == SQLITE_TEXT) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return QString::fromUtf8(t, sqlite3_column_bytes(st_, i));
  }
  const QVariant v = Value(i);
  return v.isNull() ? QString() : v.toString();
}
QString RowSet::Text(const QString& column) const { return Text(ColumnIndex(column)); }

}  // namespace qz
