// One logger on both cables, serviced from start to end: dumped, its parameter memory filled, its
// serial and counts written, then its start, clock and last-record block rewritten through the
// configuration dialog's special function, and dumped again.
#include "config/ServiceModel.h"
#include "config/Set2EquipmentModel.h"
#include "config/AbnormalRecovery.h"
#include "sim/InProcessSerialLogger.h"
#include "tests/config/ServiceFixture.h"

namespace qz::testing {
namespace {

class ServiceScenarioTest : public ServiceFixture {
 protected:
  ServiceScenarioTest() {
    EXPECT_TRUE(serial.UseAsPort(3));
    SensorCount = 16;
  }
  ~ServiceScenarioTest() override {
    SensorCount = 0;
    SetSpecialFunction(nullptr);
  }
  QStringList Values(int from, int to) const {
    QStringList out;
    for (int k = from; k <= to; ++k) out << service.rows.at(static_cast<size_t>(k)).at(1);
    return out;
  }

  sim::InProcessSerialLogger serial{&Model()};
  ServiceModel service{status};
};

TEST_F(ServiceScenarioTest, FillWriteAndRestartTheBookkeeping) {
  service.Load();
  service.Cmd_Dump_Click();
  EXPECT_EQ(Values(0, 9),
            (QStringList{"12", "34", "56", "78", "25<年>", "01<月>", "31<日>", "08<时>", "03<10分钟>", "30"}));

  service.TXT_SetVal = "0";
  service.Cmd_ClsEeprom0to255_Click();
  service.Cmd_ClsEeprom256to512_Click();
  service.NewSn = "20260430";
  service.CmdSendNewSN2Dev_Click();
  service.Combo1[0].text = "16";
  service.Combo1[1].text = "2";
  service.Cmd_qzXx_At24c512Num_Click();
  EXPECT_EQ(service.LabChk[3], "ok.=QZ16");
  EXPECT_EQ(service.LabChk[4], "ok.=2片ATC24512");
  EXPECT_EQ(ui.Messages(), (QStringList{"ok", "ok"}));

  // The special function from the configuration dialog the service window opens.
  Set2EquipmentModel dialog(true, status);
  dialog.Load();
  const char* start[] = {"2026", "5", "2", "9"};
  for (int k = 0; k < 4; ++k) dialog.StDate_Change(k, start[k]);
  dialog.ComB_TimeDist_Click(4);  // " 60分钟( 1小时)": code 5
  InstallSpecialFunction(status);
  ui.inputs.push_back(QStringLiteral("40293751"));
  clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(11, 0, 0)));
  dialog.Lbl_QZ15异常_Click();
  EXPECT_EQ(ui.Messages().last(), "发送强制数据成功！");
  EXPECT_EQ(serial.Model().SerialLog().size(), 3u);

  service.Cmd_Dump_Click();
  EXPECT_EQ(Values(0, 9),
            (QStringList{"20", "26", "04", "30", "26<年>", "05<月>", "02<日>", "09<时>", "05<1小时>", "00"}));
  EXPECT_EQ(Values(10, 11), (QStringList{"00", "00<*>"}));
  EXPECT_EQ(service.rows.at(50).at(0), "0+256=256");
  EXPECT_EQ(Values(50, 59), (QStringList{"26", "4", "30", "11", "0", "0", "254", "136", "6", "93"}));
  EXPECT_EQ(service.Label4, (std::array<QString, 3>{"总地址=65160", "总次数=1629", ""}));
  // The logger's clock was set over the serial cable.
  EXPECT_LE(std::abs(Model().LoggerTime().secsTo(TheClock().Now())), 2);
}

}  // namespace
}  // namespace qz::testing
