#pragma once
// Storing the loggers' data messages: one row of 测量数据 in the logger's SMS dataset
// "SN_<serial>_SM000000000000.mdb" (made from the template at its first message) and the same row
// in 测量数据 of "Log.mdb", which the timed forwarding reads. No window, no modem: the reception
// engine hands the parsed listing over and deletes from the modem only what this stored, every
// copy of it (the log's too, when there is a log).
#include "gsm/SmsMessages.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qz {

// Where a data message of `serial` is stored. An existing dataset of that name (matched ignoring
// letter case) is used; an 8-character serial gets a new one; a longer serial holding "255" (the
// logger's unknown-digit filler) is matched with every "255" standing for two unknown characters,
// taking the first match in name order; no match stores no dataset row. Any other serial gets a
// new dataset. A new dataset is written as a work file and renamed into place once its rows are
// committed, so it never stands in the list without them.
struct SmsDatasetChoice {
  QString path;         // empty: no dataset row for this message
  bool create = false;  // the file is to be made from the template first
};
SmsDatasetChoice ChooseSmsDataset(const QString& dataFolder, const QString& serial);

// The log database of the program folder ("Log.mdb", its name matched ignoring letter case);
// empty when there is none.
QString SmsLogDatabasePath();

enum class SmsStoreResult {
  Stored,         // dataset row written (and the log copy, when "Log.mdb" exists, unless logRefused)
  AlreadyStored,  // the same reading (logger, time, values) is in its dataset already: not added again
  LogOnly,        // no dataset matched the serial; only the log copy was made (or was there already)
  NotStored,      // the message is no storable data message (its parse result says why)
  Failed,         // a database refused (the dataset, or the log for a reading no dataset takes):
                  // nothing of this message is kept, it stays in the modem
};

struct [[nodiscard]] SmsStoreOutcome {
  SmsStoreResult result = SmsStoreResult::NotStored;
  SmsDataResult parse = SmsDataResult::Stored;
  QString dataset;  // the dataset's file name (for Failed: the database that refused)
  QString error;    // for Failed and a refused log copy: the database layer's words
  // Stored or AlreadyStored, but "Log.mdb" (this is its file name) did not take the reading's copy:
  // the message stays in the modem until the log holds it. Empty when the log holds it or is missing.
  QString logRefused;
};

// Stores one data message body (after "=" became "#").
SmsStoreOutcome SaveSms2Mdb(QStringView body);
// Stores parsed rows, each dataset in one transaction and the log copies in one more. A reading
// that its dataset (or the log) holds already, or that came earlier in `rows`, is not added again:
// a reading whose dataset row came before gets only its missing log copy.
[[nodiscard]] std::vector<SmsStoreOutcome> StoreRows(const std::vector<SmsDataRow>& rows);

// One handled listing: what was stored, the pop-up's text and count, and which entries may now be
// deleted from the modem (in the order of the entries; the engine deletes the highest index first).
struct SmsHandling {
  int dataMessages = 0;        // data messages kept: stored now, or found stored by an earlier pass
  int earlier = 0;             // of those, readings their dataset held already (no new arrival)
  QString newSmsText;          // sender, time and text of every handled entry but those readings
  std::vector<int> deletable;  // modem indexes
  int kept = 0;                // data messages left in the modem because storing a copy failed
  int unlogged = 0;            // messages left in the modem because "Smstmp.txt" could not be written
  QStringList failures;        // per database that refused (dataset or log): how many, its name and the reason
};

// Handles entries the modem has read back as they were listed, in the order given (the last
// listed entry first): stores the data messages and says which entries may leave the modem: a
// data message once its dataset holds it and, when "Log.mdb" exists, the log too (one that no
// dataset takes: once the log, when there is one, holds it, and only when `logWritten`); any other
// entry only when `logWritten` (the raw listing, its only other copy, is in "Smstmp.txt"). Indexes
// in `keepIndexes` are never deletable.
SmsHandling StoreEntries(const std::vector<const SmsEntry*>& entries, const std::vector<int>& keepIndexes,
                         bool logWritten);
// The same for every whole entry of a listing, an index listed twice kept in the modem (tests).
SmsHandling StoreListing(const SmsListing& listing);

}  // namespace qz
