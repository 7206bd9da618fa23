#pragma once
// Storing the loggers' data messages: one row of 测量数据 in the logger's SMS dataset
// "SN_<serial>_SM000000000000.mdb" (made from the template at its first message) and the same row
// in 测量数据 of "Log.mdb", which the timed forwarding reads. No window, no modem: the reception
// engine hands the parsed listing over and deletes from the modem only what this stored.
#include "gsm/SmsMessages.h"

#include <QString>

#include <vector>

namespace qz {

// Where a data message of `serial` is stored. An existing dataset of exactly that name is used; an
// 8-character serial gets a new one; a longer serial holding "255" (the logger's unknown-digit
// filler) is matched with every "255" standing for two unknown characters, taking the first match
// in name order; no match stores no dataset row. Any other serial gets a new dataset.
struct SmsDatasetChoice {
  QString path;         // empty: no dataset row for this message
  bool create = false;  // the file is to be made from the template first
};
SmsDatasetChoice ChooseSmsDataset(const QString& dataFolder, const QString& serial);

enum class SmsStoreResult {
  Stored,     // dataset row written (and the log copy, when "Log.mdb" exists)
  LogOnly,    // no dataset matched the serial; only the log copy was made
  NotStored,  // the message is no storable data message (its parse result says why)
  Failed,     // a database refused: nothing of this message is kept, it stays in the modem
};

struct [[nodiscard]] SmsStoreOutcome {
  SmsStoreResult result = SmsStoreResult::NotStored;
  SmsDataResult parse = SmsDataResult::Stored;
  QString error;  // for Failed
};

// Stores one data message body (after "=" became "#").
SmsStoreOutcome SaveSms2Mdb(QStringView body);
// Inserts the row into 测量数据 of "Log.mdb" when that file exists; true when nothing failed.
[[nodiscard]] bool Save2FwGsmDat(const SmsDataRow& row, QString* error);

// One handled listing: what was stored, the pop-up's text and count, and which entries may now be
// deleted from the modem (in the order the commands go out: the last listed entry first).
struct SmsHandling {
  int dataMessages = 0;        // entries holding "#" (counted whether they could be stored or not)
  QString newSmsText;          // sender, time and text of every handled entry
  std::vector<int> deletable;  // modem indexes
  int kept = 0;                // entries left in the modem because storing them failed
};
// Stores every data message of the listing (last entry first): the rows of each dataset in one
// transaction, their log copies in one more, so a long listing costs a few commits.
SmsHandling StoreListing(const SmsListing& listing);

}  // namespace qz
