#pragma once
// Dataset database files: the data folder, the template, and what readers take from a file name.
//
// A dataset is one SQLite file in AppPath() + "dat/", copied from the shipped template
// "砼温QZ_记录2K.mdb". Names: "SN_" + serial + "_SD" + yyyymmddhh + NN + ".mdb" for USB and
// SD-card read-outs, "SN_" + serial + "_SM000000000000.mdb" for SMS datasets.
#include <QString>

namespace qz {

// AppPath() + "dat/".
QString DataFolder();
// AppPath() + "砼温QZ_记录2K.mdb".
QString TemplatePath();
// Makes sure the data folder exists; a failure is ignored (the copy that follows then fails).
void EnsureDataFolder();

// The device name of a dataset file name: its first 11 characters ("SN_" + serial).
QString DeviceNameFromFile(const QString& fileName);
// The channel count: the numeric value of the two characters before ".mdb" (0 when they do not
// read as a number; SMS datasets give 0).
int ChannelCountFromFile(const QString& fileName);

// "0" + n below 10, else n's decimal text.
QString TwoDigitCount(int n);

}  // namespace qz
