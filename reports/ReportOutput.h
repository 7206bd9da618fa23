#pragma once
// Saving a report under "报表/" in the program folder and opening what was saved.
#include <QByteArray>
#include <QString>

namespace qz {

// AppPath + "报表/".
QString ReportFolder();

// The whole flow of a report's save button: the folder "报表" is created when missing, the save
// dialog opens with `title`, `filter` and the proposed file, a chosen name without an extension
// gets `defaultExtension` (".txt"), the bytes are written in one step and the file is opened with
// the desktop's program for it. A cancelled dialog writes nothing; a failed write is told to the
// user and nothing is opened. Returns the written path, empty when nothing was written.
QString SaveAndOpenReport(const QString& title, const QString& filter, const QString& proposedPath,
                          const QString& defaultExtension, const QByteArray& bytes);

// What is told when a report's file could not be written: "无法写入文件：" + path, then the cause
// in brackets when one is known ("（磁盘已满）").
QString NotWrittenText(const QString& path, const QString& cause);

// The text with every line end as CR LF, in GBK.
QByteArray GbkWithCrLf(QString text);

}  // namespace qz
