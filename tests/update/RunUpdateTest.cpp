// The update check against a local server: every list line of each way through it.
#include "update/CodeSignature.h"
#include "tests/update/UpdateFixture.h"

#include "core/IniFile.h"

namespace qz::testing {
namespace {

// The lines of a run that obtained a server address, up to the version request. Each version part
// is padded to four digits, so 1.2.13 reads 0001.0002.0013.
const QStringList kHead = {"获取升级服务器地址成功；", "检查当前版本号为：0001.0002.0013",
                           "正在获取在线提供的版本号..."};
// Continues kHead for a server that offers 1.2.14. It must stay below kHead, because objects in
// one file are initialised in the order of their definitions.
const QStringList kNewer =
    kHead + QStringList{"在线提供的版本号：0001.0002.0014", "您使用的软件需要升级！", "正在获取升级引擎……"};

TEST_F(UpdateTest, OfflineStopsAtOnce) {
  EXPECT_EQ(RunUpdate(Run(false), notice), UpdateOutcome::Offline);
  EXPECT_EQ(notice.lines, QStringList{"必须先连接到互联网！升级任务被中断退出。"});
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateTest, UpToDate) {
  // Commas separate the parts here, and the history line after the version is not taken as part of
  // it. The offer equals the running version, so the run ends without requesting the program.
  server.Serve(kBase + "/NewVer.txt", "1,2,13\r\n历史\r\n");
  EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::UpToDate);
  EXPECT_EQ(notice.lines,
            kHead + QStringList({"在线提供的版本号：0001.0002.0013", "已经是最新版本,无须升级！任务完成！"}));
  EXPECT_EQ(server.requests, (QStringList{"/svr2ip.txt", kBase + "/NewVer.txt"}));
  EXPECT_EQ(notice.asked, 0);
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(UpdateTest, BadVersionTextsStop) {
  // In turn: a letter in a part, a missing third part, an empty file, a version that is only on
  // the second line, and an error page. None may pass as a version.
  for (const char* file : {"1.2.x\r\n", "1.2\r\n", "", "\r\n1.2.14", "<html>404</html>"}) {
    notice.lines.clear();
    server.Serve(kBase + "/NewVer.txt", file);
    EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::NoVersion) << file;
    EXPECT_EQ(notice.lines, kHead + QStringList{"没有找到最新的版本信息！升级任务被中断退出。"}) << file;
  }
  server.Remove(kBase + "/NewVer.txt");
  notice.lines.clear();
  EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::NoVersion);
  EXPECT_EQ(notice.lines.last(), "没有找到最新的版本信息！升级任务被中断退出。");
}

TEST_F(UpdateTest, MissingOrRefusedServerAddress) {
  // Without an address the first line of kHead is absent, yet the run still reports the current
  // version and the attempt before it stops.
  const QStringList tail = {"检查当前版本号为：0001.0002.0013", "正在获取在线提供的版本号...",
                            "没有找到最新的版本信息！升级任务被中断退出。"};
  server.Remove("/svr2ip.txt");
  EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::NoVersion);
  EXPECT_EQ(notice.lines, tail);

  // Another host, an empty address and port 81 on the local host are all refused. The request log
  // holds only the address file, so nothing was asked of the refused address.
  for (const char* file : {"SVR2IP=evil.example.com/x\r\n", "SVR2IP=\r\n", "SVR2IP=127.0.0.1:81\r\n"}) {
    notice.lines.clear();
    server.requests.clear();
    server.Serve("/svr2ip.txt", file);
    EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::NoVersion) << file;
    EXPECT_EQ(notice.lines, tail) << file;
    EXPECT_EQ(server.requests, QStringList{"/svr2ip.txt"}) << file;
  }
}

TEST_F(UpdateTest, RefusedProgramsAreNeverStarted) {
  ASSERT_TRUE(Kit().ready) << Kit().error.toStdString();
  QByteArray notExe = Kit().signedByMaker;
  // Index 24 is the 25th byte, and 0x41 is 65 where 64 is expected.
  notExe[24] = 0x41;
  QByteArray tampered = Kit().signedByMaker;
  // XOR with a nonzero value changes the byte whatever it was. Index 24 stays intact, so this case
  // must be refused for its signature and not for the 25th byte.
  tampered[300] = char(tampered[300] ^ 0x5A);
  const struct {
    const char* what;
    std::optional<QByteArray> file;  // nullopt: not on the server
    QString certificate;
  } cases[] = {
      {"missing", std::nullopt, Kit().makersCert},
      {"25th byte not 64", notExe, Kit().makersCert},
      {"too short", QByteArray("MZ"), Kit().makersCert},
      {"unsigned", Kit().image, Kit().makersCert},
      {"signed by another", Kit().signedByOther, Kit().makersCert},
      {"changed after signing", tampered, Kit().makersCert},
      {"no certificate set", Kit().signedByMaker, QString()},
      {"certificate file missing", Kit().signedByMaker, app.File("none.pem")},
  };
  // Every refusal ends in the same outcome and the same lines, so `what` is the only hint at the
  // row that failed. The checks after the loop cover all rows together: no question, no start, no
  // end of the program.
  for (const auto& c : cases) {
    notice.lines.clear();
    if (c.file)
      server.Serve(kBase + "/Update.exe", *c.file);
    else
      server.Remove(kBase + "/Update.exe");
    UpdateRun run = Run();
    run.certificate = c.certificate;
    EXPECT_EQ(RunUpdate(run, notice), UpdateOutcome::NoEngine) << c.what;
    EXPECT_EQ(notice.lines, kNewer + QStringList{"没有获取到可用的升级引擎！升级任务被中断退出。"}) << c.what;
  }
  EXPECT_EQ(notice.asked, 0);
  EXPECT_EQ(ui.Count(UiCall::Start), 0);
  EXPECT_EQ(ended, 0);
}

TEST_F(UpdateTest, SignedProgramUserDeclines) {
  ASSERT_TRUE(Kit().ready) << Kit().error.toStdString();
  server.Serve(kBase + "/Update.exe", Kit().signedByMaker);
  notice.agree = false;
  // The engine is fetched, checked and announced before the question, so a refusal still shows
  // that line. Only the start and the end of the program depend on the answer.
  EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::Declined);
  EXPECT_EQ(notice.lines, kNewer + QStringList({"获取到可用的升级引擎！", "升级任务被中断退出。"}));
  EXPECT_EQ(notice.asked, 1);
  EXPECT_EQ(ui.Count(UiCall::Start), 0);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Stored("Update.exe"), Kit().signedByMaker);  // stays in the program folder
  EXPECT_EQ(clock.TotalSleptMs(), 5000);                 // the settling pause after the download
}

TEST_F(UpdateTest, SignedProgramUserAgreesAndProgramEnds) {
  ASSERT_TRUE(Kit().ready) << Kit().error.toStdString();
  server.Serve(kBase + "/Update.exe", Kit().signedByMaker);
  // A file of the same name already lies in the program folder. It must neither stop the download
  // nor leave any of its bytes behind, which the comparison of the whole stored file checks.
  QFile stale(app.File("Update.exe"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("an older, longer leftover program that must be replaced entirely");
  stale.close();

  EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::Started);
  EXPECT_EQ(notice.lines, kNewer + QStringList{"获取到可用的升级引擎！"});
  const UiCall& start = ui.Last(UiCall::Start);
  EXPECT_EQ(start.text, app.File("Update.exe"));
  // The started program gets one argument: the address of the update folder, including the port of
  // the local server.
  EXPECT_EQ(start.args, QStringList{QStringLiteral("http://127.0.0.1:%1/updateOnline/QZ_m8Usb").arg(server.Port())});
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Stored("Update.exe"), Kit().signedByMaker);
  EXPECT_EQ(server.requests, (QStringList{"/svr2ip.txt", kBase + "/NewVer.txt", kBase + "/Update.exe"}));
}

TEST_F(UpdateTest, ProgramThatDoesNotStartKeepsTheProgramRunning) {
  ASSERT_TRUE(Kit().ready) << Kit().error.toStdString();
  server.Serve(kBase + "/Update.exe", Kit().signedByMaker);
  // The engine passes its checks and the user agrees, but the start returns false. Both the
  // success line and the failure line are listed, and `ended` stays 0 because the program may end
  // only after a successful start.
  ui.shellSucceeds = false;
  EXPECT_EQ(RunUpdate(Run(), notice), UpdateOutcome::NoEngine);
  EXPECT_EQ(notice.lines,
            kNewer + QStringList({"获取到可用的升级引擎！", "没有获取到可用的升级引擎！升级任务被中断退出。"}));
  EXPECT_EQ(ui.Count(UiCall::Start), 1);
  EXPECT_EQ(ended, 0);
}

TEST_F(UpdateTest, FetchesHaveLimits) {
  // The last value limits the size in bytes and is inclusive: 4096 bytes are refused below,
  // exactly 1024 are accepted.
  FetchLimits quick{300, 300, 1024};
  server.SetSilent(true);
  EXPECT_EQ(FetchText(server.Root() + "/svr2ip.txt", quick), std::nullopt);
  server.SetSilent(false);
  server.Serve("/big", QByteArray(4096, 'x'));
  // More time for the remaining fetches, so that they are decided by size, status or scheme and
  // not by the clock.
  quick.stallMs = quick.totalMs = 5000;
  EXPECT_EQ(FetchBytes(server.Root() + "/big", quick), std::nullopt);
  server.Serve("/small", QByteArray(1024, 'y'));
  EXPECT_EQ(FetchBytes(server.Root() + "/small", quick), QByteArray(1024, 'y'));
  EXPECT_EQ(FetchBytes(server.Root() + "/absent", quick), std::nullopt);  // 404 is no content
  EXPECT_EQ(FetchBytes("ftp://127.0.0.1/x", quick), std::nullopt);
}

TEST_F(UpdateTest, CertificateSetting) {
  // Unset gives an empty path. A relative setting is resolved against the program folder, while an
  // absolute one is returned as it stands.
  EXPECT_EQ(MakersCertificate(), "");
  EXPECT_TRUE(SaveSetting("UpdateCertificate", "certs/maker.pem"));
  EXPECT_EQ(MakersCertificate(), app.File("certs/maker.pem"));
  EXPECT_TRUE(SaveSetting("UpdateCertificate", "/etc/qz/maker.pem"));
  EXPECT_EQ(MakersCertificate(), "/etc/qz/maker.pem");
}

}  // namespace
}  // namespace qz::testing
