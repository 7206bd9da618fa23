// Every file the program writes, written to a disk that refuses the write: what was there keeps
// its bytes, and the user is told which file could not be written and why.
#include "config/Set2EquipmentModel.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/OperationStatus.h"
#include "device/QzSdConversion.h"
#include "device/UsbDownload.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/ui/Frm_GSM.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "reports/CurveOutput.h"
#include "reports/ExcelExport.h"
#include "reports/HtmlReport.h"
#include "reports/ReportOutput.h"
#include "reports/TextReport.h"
#include "reports/ui/frm温度报表.h"
#include "tests/reports/ReportTestData.h"
#include "tests/support/AppFolder.h"
#include "tests/support/RefusingDisk.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace qz {
namespace {

// Every file below the program folder with its bytes.
QMap<QString, QByteArray> Files(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    files.insert(f.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
  }
  return files;
}

void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

const QByteArray kSmsLog = "+CMGL: 7,\"REC READ\"\r\nan earlier listing\r\n";
const QByteArray kSettings = "[设置]\r\nCSCA=+8613800999000\r\nTargetCode=13700000000\r\n; the user's own note\r\n";

class RefusedWritesTest : public ::testing::Test {
 protected:
  RefusedWritesTest() {
    SensorCount = 0;
    Put(app.File("AppSetting.ini"), kSettings);
  }
  ~RefusedWritesTest() override { SensorCount = 0; }

  // The messages told so far, each as "title|text", one a line.
  QString Told() const { return ui.TitledMessages().join(u'\n'); }

  testing::TempAppFolder app;
  testing::ScriptedUi ui;
};

TEST_F(RefusedWritesTest, EveryOutputKeepsTheOldFileAndTellsTheCause) {
  const QString report = app.File("报表/old.txt");
  const QString htm = app.File("报表/old.htm");
  const QString bmp = app.File("curve.bmp");
  const QString converted = ConvertedFilePath(QStringLiteral("12345678"));
  const QString full = QStringLiteral("（磁盘已满）");
  const struct {
    const char* output;
    std::function<QString()> write;  // runs on the refusing disk; what the user was told
    QString told;                    // a pattern when it begins with "^"
    qint64 room = 0;                 // bytes a file may grow to before the disk refuses
  } cases[] = {
      {"settings",
       [&] {
         Set2EquipmentModel m(false, NoStatus());
         m.fatSlot = [] { return 4; };
         m.Load();
         SensorCount = 17;
         const QString window = m.CmdExit_Click() ? QStringLiteral("closed\n") : QStringLiteral("open\n");
         return window + Told();
       },
       "open\n错误发生：|设置没有保存：无法写入文件“AppSetting.ini”" + full + "。"},
      {"text report",
       [&] {
         ui.files = {report};
         static_cast<void>(SaveTextReport(QStringLiteral("12345678"), QStringLiteral("2024-03-01 00:00    12345678")));
         return Told();
       },
       "错误发生：|无法写入文件：" + report + full},
      {"text report's working file",
       [&] {
         CurMdbName = testing::kThreeChannelName;
         frm温度报表 w;
         w.Refresh();
         // An earlier report left in the working file is not shown as this one.
         return Told() + u'\n' + w.Txt_Dats->toPlainText();
       },
       "错误发生：|无法写入文件：" + app.File("txt.tmp") + full + u'\n'},
      {"HTML report",
       [&] {
         ui.files = {htm};
         static_cast<void>(SaveHtmlReport(QStringLiteral("12345678"), QStringLiteral("<table></table>")));
         return Told();
       },
       "错误发生：|无法写入文件：" + htm + full},
      {"workbook",
       [&] {
         CurMdbName = testing::kThreeChannelName;
         static_cast<void>(CurMdb2Excel(NoStatus()));
         return Told();
       },
       "^错误发生：\\|无法写入Excel表格文件：" + QRegularExpression::escape(app.File("报表/")) + "[^/]+\\.xlsx" + full +
           "$"},
      {"curve picture",
       [&] {
         ui.files = {bmp};
         QImage picture(40, 30, QImage::Format_RGB32);
         picture.fill(Qt::white);
         SaveCurveBmp(picture);
         return Told();
       },
       "提示：|是否覆盖原有文件？\n错误发生：|无法写入文件：" + bmp + full},
      // The append goes part of the way before the disk refuses it.
      {"SMS log", [&] { return AppendSmsLog("+CMGL: 1,\"REC READ\"\r\nreading\r\n").Cause(); }, "磁盘已满",
       kSmsLog.size() + 10},
      {"converted download file",
       [&] {
         QzReadoutFacts facts;
         facts.channels = 2;
         facts.records = 2;
         facts.lastRecordTime = QStringLiteral("2009-12-01,08:30:00");
         facts.serial = QStringLiteral("12345678");
         facts.version = QStringLiteral("1.0.3.2.");
         facts.start = QStringLiteral("9-12-1,8:00");
         facts.interval = QStringLiteral("10分钟");
         facts.capacity = QStringLiteral("65536");
         return ChangeFileFmt(facts).text;
       },
       "数据没有保存：不能写入文件“" + converted + "”" + full + "。"},
  };
  testing::MakeThreeChannelDataset();
  Put(report, "an earlier text report\r\n");
  Put(htm, "<html>an earlier table</html>\r\n");
  Put(bmp, "BM an earlier picture");
  Put(app.File("txt.tmp"), "an earlier report of another dataset\r\n");
  Put(app.File("Smstmp.txt"), kSmsLog);
  Put(TmpDatPath(), "230,9,12,1,8,30,80,5,233,3,230,10,1,2,3,4,50,3,55,0,255,255,");
  Put(converted, "an earlier conversion\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const QMap<QString, QByteArray> before = Files(app.Path());
    const QString told = testing::OnRefusingDisk(c.room, c.write);
    if (c.told.startsWith(u'^'))
      EXPECT_TRUE(QRegularExpression(c.told).match(told).hasMatch()) << told.toStdString();
    else
      EXPECT_EQ(told, c.told);
    EXPECT_TRUE(Files(app.Path()) == before) << "the program folder changed";
  }
}

// The two buttons that store settings and close their dialog: on a full disk the dialog says so
// and stays open, and the settings file keeps every line.
TEST_F(RefusedWritesTest, ADialogWhoseSettingsCannotBeStoredStaysOpen) {
  const struct {
    const char* button;
    std::function<QDialog*()> open;
    const char* name;
  } cases[] = {
      {"确定 of the GSM settings",
       [] {
         GsmSettingsModel::Sources none{[] { return QStringList(); }, {QString(), QString()}};
         return new Frm_GSM(nullptr, none);
       },
       "CmdExit"},
      {"退出 of the configuration dialog",
       [] {
         SensorCount = 17;  // a logger that keeps the SMS numbers in the settings file
         return new Frm_Set2Equipment(nullptr, false);
       },
       "CmdExit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const QByteArray before = Files(app.Path()).value(app.File("AppSetting.ini"));
    const QString told = testing::OnRefusingDisk(0, [&] {
      std::unique_ptr<QDialog> d(c.open());
      d->show();
      QApplication::processEvents();
      d->findChild<QPushButton*>(QString::fromUtf8(c.name))->click();
      const QString told = Told();
      return told + (d->isVisible() ? QStringLiteral("\nopen") : QStringLiteral("\nclosed"));
    });
    EXPECT_EQ(told, "错误发生：|设置没有保存：无法写入文件“AppSetting.ini”（磁盘已满）。\nopen");
    EXPECT_EQ(Files(app.Path()).value(app.File("AppSetting.ini")), before);
  }
}

}  // namespace
}  // namespace qz
