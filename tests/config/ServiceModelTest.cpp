// The service window's logic against the logger simulator on a manual clock: the exact reports of
// every button, what the window then shows, the checks made before anything is sent, and the
// answers it must cope with.
#include "config/ServiceModel.h"
#include "tests/config/ServiceFixture.h"

#include <QCoreApplication>

namespace qz::testing {
namespace {

// Calls the button handlers of ServiceModel directly and compares the reports the simulated logger
// received, the fields the window would show and the messages kept by ui. A request is eight
// numbers opening with 240,241; one with 61 in third place is followed by a second report with
// eight data bytes. Take returns the received reports and empties the log, so a check sees only
// what was sent since the last one, and times have to be fetched before it. Waits run on the
// manual clock, which makes exact times comparable.
class ServiceModelTest : public ServiceFixture {
 protected:
  // Loaded at the fixture's time, 2026-04-30 10:20, which shows up again in the serials made from
  // the clock.
  ServiceModelTest() { model.Load(); }
  // Comes after the base class in construction, so the status handed to it already exists.
  ServiceModel model{status};
};

TEST_F(ServiceModelTest, LoadShowsTheAdapterStateTheListsAndTheClock) {
  clock.SetNow(QDateTime(QDate(2011, 3, 5), QTime(8, 7, 6)));
  // A second model, because the one of the fixture was loaded before the clock was moved.
  ServiceModel m(status);
  m.Load();
  EXPECT_EQ(m.caption, "已连接");
  // The four usual counts 8, 16, 24 and 32 stand in front of the full run from 1 to 32: 4 + 32 =
  // 36.
  EXPECT_EQ(m.Combo1[0].items.size(), 36);
  EXPECT_EQ(m.Combo1[0].items.mid(0, 6), (QStringList{"8", "16", "24", "32", "1", "2"}));
  EXPECT_EQ(m.Combo1[0].items.last(), "32");
  EXPECT_EQ(m.Combo1[0].text, "8");
  EXPECT_EQ(m.Combo1[1].items, (QStringList{"1", "2"}));
  EXPECT_EQ(m.Combo1[1].text, "2");
  EXPECT_EQ(m.columns, (std::vector<ServiceColumn>{{"编号", 200}, {"值", 700}, {"note", 5000}}));
  EXPECT_TRUE(m.rows.empty());
  // Nothing is padded with zeros, and the weekday runs from Monday as 1 to Sunday as 7; 5 March
  // 2011 was a Saturday.
  EXPECT_EQ(m.Lbl_Pc_Clock, "11-3-5 8:7:6周6");
  clock.SetNow(QDateTime(QDate(2011, 12, 25), QTime(23, 59, 0)));
  m.Timer1_Timer();
  EXPECT_EQ(m.Lbl_Pc_Clock, "11-12-25 23:59:0周7");
  // Loading and the clock's tick send nothing to the logger.
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(ServiceModelTest, BothConnectButtonsReadVersionAndSerial) {
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    ServiceModel m(status);
    m.Load();
    // A stale line, to show that connecting empties the list.
    m.List1 = {{"old line", true}};
    m.Cmd_Conn_Click(index);
    EXPECT_EQ(Take(), (QStringList{"240,241,10,0,0,0,0,1", "240,241,60,0,0,0,0,33"}));
    EXPECT_EQ(m.Lbl_QzVer, "1.0.3.2.");
    EXPECT_EQ(m.Lbl_Sn, "12345678");
    EXPECT_TRUE(m.List1.empty());
  }
}

TEST_F(ServiceModelTest, ClockReadShowsTheLoggersClockOrLeavesTheBoxAlone) {
  const struct {
    QDateTime logger;
    const char* text;
  } cases[] = {{QDateTime(QDate(2011, 3, 5), QTime(8, 7, 6)), "2011-3-5,8:7:6,周6"},
               {QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)), "2009-12-31,23:59:59,周4"}};
  for (const auto& c : cases) {
    Model().SetLoggerTime(c.logger);
    model.Cmd_Clock_Read_Click();
    EXPECT_EQ(model.Txt_Clock0, c.text);
    EXPECT_EQ(Take(), QStringList{"240,241,70,0,0,0,0,2"});
  }
  // The fields arrive as year, month, weekday, day, hour, minute, second, so the 6 is the weekday
  // and the 5 the day. An eighth field is not needed.
  EXPECT_EQ(ServiceClockText({"11", "3", "6", "5", "8", "7", "6", "0"}), "2011-3-5,8:7:6,周6");
  // The weekday is the one the logger gave and is not worked out from the date: 5 March 2009 was a
  // Thursday, yet 6 is shown.
  EXPECT_EQ(ServiceClockText({"9", "3", "6", "5", "8", "7", "6"}), "2009-3-5,8:7:6,周6");

  // Without a full answer the box keeps the text of the last good read, and no message appears.
  for (sim::Failure f : {sim::Failure::Silent, sim::Failure::HeaderOnly}) {
    Model().SetFailure(f);
    model.Cmd_Clock_Read_Click();
    EXPECT_EQ(model.Txt_Clock0, "2009-12-31,23:59:59,周4");
  }
  EXPECT_TRUE(ui.Messages().isEmpty());
}

// The first case fills addresses 0 to 255, the second 256 to 511. The value may have blanks around
// it, as " 7 " shows.
TEST_F(ServiceModelTest, FillsWriteThirtyTwoBlocksOfOneValueThenSayOk) {
  const struct {
    bool second;
    const char* value;
    int hi;
    int stored;
  } cases[] = {{false, "255", 0, 255}, {true, " 7 ", 1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    model.TXT_SetVal = c.value;
    ui.calls.clear();
    const qint64 start = clock.ElapsedMs();
    c.second ? model.Cmd_ClsEeprom256to512_Click() : model.Cmd_ClsEeprom0to255_Click();
    const QStringList got = Received();
    // Taken before ClearLog, since the times come from the same log.
    const std::vector<qint64> times = Times();
    Model().ClearLog();
    // 32 blocks with a request and a data report each.
    ASSERT_EQ(got.size(), 64);
    const QString data = QStringLiteral("%1,%1,%1,%1,%1,%1,%1,%1").arg(c.stored);
    for (int k = 0; k < 32; ++k) {
      // The address is sent as a high and a low part. The last block, k = 31, starts at 248 and
      // ends at 255.
      EXPECT_EQ(got[2 * k], QStringLiteral("240,241,61,%1,%2,0,0,0").arg(c.hi).arg(8 * k));
      EXPECT_EQ(got[2 * k + 1], data);
      EXPECT_EQ(times[static_cast<size_t>(2 * k)], 200 * k);  // 200 ms apart
    }
    // The last request goes out at 6200 ms and the fill ends at 6400, so the pause follows the
    // final block too.
    EXPECT_EQ(clock.ElapsedMs() - start, 32 * 200);
    EXPECT_EQ(ui.Messages(), QStringList{"ok"});
    EXPECT_EQ(ui.Last(UiCall::Message).title, "");
    EXPECT_EQ(Model().Params(256 * c.hi, 256), std::vector<uint8_t>(256, static_cast<uint8_t>(c.stored)));
  }
  EXPECT_EQ(Model().Params(0, 1), std::vector<uint8_t>{255});  // the other half is untouched
}

TEST_F(ServiceModelTest, AFillValueThatIsNoByteIsRefusedBeforeAnythingGoesOut) {
  // Only plain ASCII digits from 0 to 255 pass; fractions, exponents, hex and full-width digits do
  // not.
  for (const char* value : {"256", "-1", "abc", "", "1.5", "1e2", "0x10", "１２"}) {
    SCOPED_TRACE(value);
    model.TXT_SetVal = value;
    model.Cmd_ClsEeprom0to255_Click();
    model.Cmd_ClsEeprom256to512_Click();
    // One message for each of the two buttons.
    EXPECT_EQ(ui.Messages(), (QStringList{kServiceBadFillText, kServiceBadFillText}));
    ui.calls.clear();
  }
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(ServiceModelTest, KeyReleaseCapsTheFillValueAt255) {
  // The digits at the front decide, so "256abc" is capped as well. Text without a number and
  // negative values stay as typed; the cap does not replace the check made when filling.
  const struct {
    const char* typed;
    const char* after;
  } cases[] = {{"300", "255"}, {"256abc", "255"}, {"255", "255"}, {"0", "0"}, {"abc", "abc"}, {"-300", "-300"}};
  for (const auto& c : cases) {
    model.TXT_SetVal = c.typed;
    model.TXT_SetVal_KeyUp();
    EXPECT_EQ(model.TXT_SetVal, c.after) << c.typed;
  }
}

TEST_F(ServiceModelTest, AFillThatTheAdapterDoesNotTakeSaysSoInsteadOfOk) {
  logger.Unplug();
  // Lets the unplugging take effect before the click.
  PumpEvents();
  model.TXT_SetVal = "0";
  model.Cmd_ClsEeprom0to255_Click();
  // One message for the whole fill, not one for each of its 32 blocks.
  EXPECT_EQ(ui.Messages(), QStringList{kQzNotSentText});
  EXPECT_FALSE(model.Busy());
}

TEST_F(ServiceModelTest, DumpListsAddressesWithExplanationsAndTheLastRecordBlock) {
  Model().SetParam(8, 3);
  Model().SetParam(10, 14);
  Model().SetParams(11, {43, 56, 54});
  // Overwrites the 56 just stored at address 12, so a zero stands between two characters and has
  // to show as <*>.
  Model().SetParam(12, 0);
  Model().SetParam(30, 11);
  Model().SetParam(31, 49);
  // The pointer places the last record block at 30 + 256 = 286, where the next line writes it. Its
  // final two values, 99 and 98, lie beyond the ten rows shown.
  Model().SetParam(9, 30);
  Model().SetParams(286, {25, 3, 7, 9, 41, 1, 2, 3, 4, 5, 99, 98});
  model.Cmd_Dump_Click();

  // After the main read the block is asked for at 1,30, which is 256 + 30. That request goes out
  // twice, and the following one is eight bytes further on, at 1,38.
  EXPECT_EQ(Take(), (QStringList{"240,241,60,0,0,0,0,33", "240,241,62,1,30,0,0,2", "240,241,62,1,30,0,0,2",
                                 "240,241,62,1,38,0,0,2"}));
  EXPECT_EQ(model.Label1, "QZ内参数设置：");
  // Fifty rows for addresses 0 to 49, then ten for the block.
  ASSERT_EQ(model.rows.size(), 60u);
  using Row = std::array<QString, 3>;
  const Row expected[] = {
      {"0", "12", "▼SN0"},
      {"3", "78", "▲SN3"},
      {"4", "25<年>", "▼开工yy"},
      {"5", "01<月>", "  开工mm"},
      {"6", "31<日>", "  开工dd"},
      {"7", "08<时>", "▲开工hh"},
      {"8", "03<10分钟>", "DistTime自动巡检间隔:1=1n.2=2n,3=10n,4=30n,5=1h,6=2h"},
      {"9", "30", "Fat区开始地址指针,是(0~24)*10的随机数，为防止同一区域过度被写而设"},
      {"10", "14", "★GSM是否启用：0=不用,4~19=启用，值为短信中心号码位数，1=不重设短信中心号码 "},
      {"11", "43<+>", "▼短信中心号码,Asc码方式     -▼"},
      {"12", "00<*>", "4~19位，例如+8613800999000   |"},
      {"13", "54<6>", "Example:+=asc(43),0=asc(48)  |"},
      {"14", "00<*>", "Example:9=asc(57)            |"},
      {"15", "00<*>", "                             |"},
      {"28", "00<*>", "                             |"},
      {"29", "00<*>", "▲短信中心号码end.           -▲"},
      {"30", "11", "★目标手机号码位数"},
      {"31", "49<1>", "▼目标手机号码4~19位---▼"},
      {"32", "00<*>", "                       |"},
      {"48", "00<*>", "                       |"},
      {"49", "00<*>", "▲目标手机号码4~19位end-▲"},
  };
  // The row index equals the address, so the first column also finds the row.
  for (const Row& r : expected) EXPECT_EQ(model.rows[static_cast<size_t>(r[0].toInt())], r) << r[0].toStdString();
  const Row block[] = {
      {"30+256=286", "25", "Last_Yy"},   {"31+256=287", "3", "Last_Mm"},    {"32+256=288", "7", "Last_Dd"},
      {"33+256=289", "9", "Last_Hh"},    {"34+256=290", "41", "Last_Nn"},   {"35+256=291", "1", "Last_add_1"},
      {"36+256=292", "2", "Last_add_2"}, {"37+256=293", "3", "Last_add_3"}, {"38+256=294", "4", "Last_Num_1"},
      {"39+256=295", "5", "Last_Num_2"},
  };
  for (int k = 0; k < 10; ++k) EXPECT_EQ(model.rows[static_cast<size_t>(50 + k)], block[k]);
  // High byte first: 1 * 65536 + 2 * 256 + 3 = 66051 and 4 * 256 + 5 = 1029.
  EXPECT_EQ(model.Label4, (std::array<QString, 3>{"总地址=66051", "总次数=1029", ""}));
}

TEST_F(ServiceModelTest, DumpValueRules) {
  // Numbers are padded to two digits, and the address decides what follows. Address 8 turns 1 to 6
  // into an interval and anything else here into Err.; the phone number bytes show their
  // character, with <*> for zero; 0, 10 and 30 stay bare.
  const struct {
    int address;
    const char* value;
    const char* shown;
  } cases[] = {
      {8, "1", "01<1分钟>"}, {8, "2", "02<2分钟>"}, {8, "4", "04<30分钟>"}, {8, "5", "05<1小时>"},
      {8, "6", "06<2小时>"}, {8, "0", "00<Err.>"},  {8, "7", "07<Err.>"},   {8, "255", "255<Err.>"},
      {4, "5", "05<年>"},    {7, "23", "23<时>"},   {0, "5", "05"},         {10, "0", "00"},
      {30, "255", "255"},    {11, "57", "57<9>"},   {49, "43", "43<+>"},    {31, "0", "00<*>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceDumpValue(c.address, c.value), c.shown) << c.address << " " << c.value;
}

TEST_F(ServiceModelTest, DumpShowsWhatArrivedWhenTheLoggerFallsShort) {
  // No answer to the block reads: the fifty rows, the block rows without values.
  Model().SetFailure(sim::Failure::NoLastRecordBlock);
  model.Cmd_Dump_Click();
  ASSERT_EQ(model.rows.size(), 60u);
  EXPECT_EQ(model.rows[9][1], "30");
  // The pointer arrived with the fifty rows, so the block's addresses can be listed although its
  // values are missing.
  EXPECT_EQ(model.rows[50], (std::array<QString, 3>{"30+256=286", "", "Last_Yy"}));
  EXPECT_EQ(model.rows[59], (std::array<QString, 3>{"39+256=295", "", "Last_Num_2"}));
  EXPECT_EQ(model.Label4, (std::array<QString, 3>{"总地址=", "总次数=", ""}));

  // No answer at all: the explanations without values, no block.
  Model().SetFailure(sim::Failure::Silent);
  // Drops the reports of the first dump before the second is counted.
  Take();
  model.Cmd_Dump_Click();
  // Without the pointer there is no block address, so no further request is sent.
  EXPECT_EQ(Take(), QStringList{"240,241,60,0,0,0,0,33"});
  ASSERT_EQ(model.rows.size(), 50u);
  EXPECT_EQ(model.rows[8], (std::array<QString, 3>{"8", "", "DistTime自动巡检间隔:1=1n.2=2n,3=10n,4=30n,5=1h,6=2h"}));
  // The totals of the earlier dump are cleared, their captions included.
  EXPECT_EQ(model.Label4, (std::array<QString, 3>{"", "", ""}));
  EXPECT_TRUE(ui.Messages().isEmpty());
  EXPECT_FALSE(model.Busy());
}

TEST_F(ServiceModelTest, DumpWithTheHighestPointerReadsAcrossTheHalf) {
  Model().SetParam(9, 250);
  model.Cmd_Dump_Click();
  // 250 + 256 = 506 is sent as 1,250. Eight further is 514, which carries into the high part and
  // is sent as 2,2.
  EXPECT_EQ(Take(), (QStringList{"240,241,60,0,0,0,0,33", "240,241,62,1,250,0,0,2", "240,241,62,1,250,0,0,2",
                                 "240,241,62,2,2,0,0,2"}));
  // The tenth row: 250 + 9 = 259, and 259 + 256 = 515.
  EXPECT_EQ(model.rows[59][0], "259+256=515");
}

TEST_F(ServiceModelTest, SerialReadShowsFourTwoDigitGroupsOrNothingNew) {
  // Each part takes two digits, so 9, 7, 0, 1 reads 09070001.
  Model().SetSerial(9, 7, 0, 1);
  model.CMD_GetSN_Click();
  EXPECT_EQ(model.LabSN, "09070001");
  EXPECT_EQ(Take(), QStringList{"240,241,62,0,0,0,0,2"});
  Model().SetFailure(sim::Failure::HeaderOnly);
  model.CMD_GetSN_Click();
  // A cut answer leaves the serial of the last good read in place.
  EXPECT_EQ(model.LabSN, "09070001");
  EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(ServiceModelTest, NewSerialIsWrittenWithTheStartCleared) {
  // The first eight characters go out as four pairs, and anything after them stays in the box
  // unsent. With fewer than eight the clock supplies the serial: 2026-04-30 at 10 h gives
  // 26,4,30,10, shown as 26043010.
  const struct {
    const char* typed;
    const char* data;
    const char* shown;
  } cases[] = {
      {"12345678", "12,34,56,78,0,0,0,0", "12345678"},
      {"87654321abc", "87,65,43,21,0,0,0,0", "87654321abc"},
      {"1234", "26,4,30,10,0,0,0,0", "26043010"},  // shorter: the computer's yymmddhh
      {"", "26,4,30,10,0,0,0,0", "26043010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Filled with values other than zero, so that the zeros checked at addresses 4 to 7 must come
    // from the write.
    Model().SetParams(0, {1, 2, 3, 4, 5, 6, 7, 8});
    model.NewSn = c.typed;
    model.CmdSendNewSN2Dev_Click();
    EXPECT_EQ(Take(), (QStringList{"240,241,61,0,0,0,0,0", c.data}));
    EXPECT_EQ(model.NewSn, c.shown);
    EXPECT_EQ(Model().Params(4, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  }
  EXPECT_TRUE(ui.Messages().isEmpty());

  // Each has eight characters, so the fallback to the clock does not apply and the wrong character
  // is what gets it refused.
  for (const char* bad : {"1234567x", "12 45678", "１２３４５６７８", "-1234567"}) {
    model.NewSn = bad;
    model.CmdSendNewSN2Dev_Click();
    // A refused text stays in the box for correction.
    EXPECT_EQ(model.NewSn, bad);
  }
  EXPECT_EQ(ui.Messages(), QStringList(4, kServiceBadSerialText));
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(ServiceModelTest, NewSerialReplacesTheLastLogLineAndTicksIt) {
  model.NewSn = "1234";
  model.CmdSendNewSN2Dev_Click();
  EXPECT_TRUE(model.List1.empty());  // nothing to replace

  // Two power-downs give two log lines, so it can be seen that only the last one is replaced. The
  // logger is switched on again after each.
  model.CMD_PwDown_Click();
  Model().PowerOn();
  model.CMD_PwDown_Click();
  Model().PowerOn();
  model.NewSn = "1234";
  model.CmdSendNewSN2Dev_Click();
  // The line carries the text as typed, 1234, and not the serial made from the clock that was sent
  // in its place.
  EXPECT_EQ(model.List1,
            (std::vector<ServiceLogLine>{{"向mcu发送了关机命令。", false}, {"发送一个序列号给设备:1234", true}}));
}

TEST_F(ServiceModelTest, CountsAreWrittenAndReadBack) {
  // The order of the cases matters. In the third the logger ignores the write and still holds 32
  // and 1 from the second, so the read-back differs from the 24 and 2 asked for and both labels
  // show Err. with the stored counts.
  const struct {
    const char* channels;
    const char* chips;
    sim::Failure failure;
    const char* lab3;
    const char* lab4;
  } cases[] = {
      {"16", "2", sim::Failure::None, "ok.=QZ16", "ok.=2片ATC24512"},
      {" 32", "1", sim::Failure::None, "ok.=QZ32", "ok.=1片ATC24512"},
      {"24", "2", sim::Failure::IgnoreWrites, "Err.=QZ32", "Err.=1片ATC24512"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    Model().SetFailure(c.failure);
    model.Combo1[0].text = c.channels;
    model.Combo1[1].text = c.chips;
    model.Cmd_qzXx_At24c512Num_Click();
    // Read before Take, which empties the log.
    const std::vector<qint64> times = Times();
    const QString data = QStringLiteral("%1,%2,0,0,0,0,0,0").arg(QString(c.channels).trimmed(), c.chips);
    EXPECT_EQ(Take(), (QStringList{"240,241,61,0,60,0,0,0", data, "240,241,62,0,60,0,0,2"}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1], 1);     // WaitMs(1) between request and data
    EXPECT_EQ(times[2], 1001);  // WaitSecs(1) before the read-back
    EXPECT_EQ(model.LabChk[3], c.lab3);
    EXPECT_EQ(model.LabChk[4], c.lab4);
  }
  EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(ServiceModelTest, ShortReadBackShowsWhatCameAndACommunicationFault) {
  // A result from an earlier run, which must not survive a failed read-back.
  model.LabChk[3] = "ok.=QZ8";
  Model().SetFailure(sim::Failure::HeaderOnly);
  model.Cmd_qzXx_At24c512Num_Click();
  EXPECT_EQ(model.LabChk[3], "?");
  EXPECT_EQ(model.LabChk[4], "?");
  EXPECT_EQ(ui.Messages(), QStringList{"通讯故障"});
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");
}

TEST_F(ServiceModelTest, CountsOutsideTheirRangeAreRefusedBeforeAnythingGoesOut) {
  const struct {
    const char* channels;
    const char* chips;
    QString message;
  } cases[] = {
      {"0", "2", kServiceBadChannelsText}, {"33", "2", kServiceBadChannelsText}, {"x", "2", kServiceBadChannelsText},
      {"", "2", kServiceBadChannelsText},  {"-8", "2", kServiceBadChannelsText}, {"8.5", "2", kServiceBadChannelsText},
      {"8", "3", kServiceBadChipsText},    {"8", "0", kServiceBadChipsText},     {"8", "", kServiceBadChipsText},
  };
  for (const auto& c : cases) {
    model.Combo1[0].text = c.channels;
    model.Combo1[1].text = c.chips;
    model.Cmd_qzXx_At24c512Num_Click();
    EXPECT_EQ(ui.Messages(), QStringList{c.message}) << c.channels << " " << c.chips;
    ui.calls.clear();
  }
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(ServiceModelTest, PowerDownAndRestart) {
  model.CMD_PwDown_Click();
  EXPECT_EQ(Take(), QStringList{"240,241,88,0,0,0,0,0"});
  EXPECT_EQ(model.List1, (std::vector<ServiceLogLine>{{"向mcu发送了关机命令。", false}}));
  EXPECT_FALSE(Model().Powered());
  // The logger has to be running again to receive the restart command.
  Model().PowerOn();
  model.Cmd_QzResetup_Click();
  EXPECT_EQ(Take(), QStringList{"240,241,87,0,0,0,0,0"});
  EXPECT_TRUE(ui.Messages().isEmpty());

  // Written to no adapter: said so.
  logger.Unplug();
  PumpEvents();
  model.CMD_PwDown_Click();
  model.Cmd_QzResetup_Click();
  model.NewSn = "12345678";
  model.CmdSendNewSN2Dev_Click();
  model.Cmd_qzXx_At24c512Num_Click();
  // One message from each of the four buttons. The counts button stops there and adds no
  // communication fault for the read-back.
  EXPECT_EQ(ui.Messages(), QStringList(4, kQzNotSentText));
}

TEST_F(ServiceModelTest, OneExchangeAtATime) {
  std::vector<bool> busy;
  // Keeps the busy state at every change the model announces.
  model.changed = [&] { busy.push_back(model.Busy()); };
  bool seenBusy = false;
  // Queued, so it runs when the clock read below handles events while it waits, which is how a
  // real click would get in.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        seenBusy = model.Busy();
        // A click that arrives while the clock is being read does nothing.
        model.CMD_PwDown_Click();
        model.Cmd_Dump_Click();
        // A valid value, so that a bad one cannot be the reason why the fill sends nothing.
        model.TXT_SetVal = "1";
        model.Cmd_ClsEeprom0to255_Click();
      },
      Qt::QueuedConnection);
  model.Cmd_Clock_Read_Click();
  // Shows that the clicks really fell inside the exchange; otherwise the checks after it would
  // prove little.
  EXPECT_TRUE(seenBusy);
  // The clock request alone: none of the three clicks was sent at once or kept for later.
  EXPECT_EQ(Take(), QStringList{"240,241,70,0,0,0,0,2"});
  EXPECT_TRUE(Model().Powered());
  EXPECT_TRUE(model.List1.empty());
  // Needs at least the change to busy and the change back, since the first and the last entry are
  // examined.
  ASSERT_GE(busy.size(), 2u);
  EXPECT_TRUE(busy.front());
  EXPECT_FALSE(busy.back());
  EXPECT_FALSE(model.Busy());
}

}  // namespace
}  // namespace qz::testing
