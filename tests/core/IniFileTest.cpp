#include "core/IniFile.h"

#include "platform/GbkText.h"
#include "platform/UiServices.h"
#include "tests/support/AppFolder.h"
#include "tests/support/UnwritableSettings.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qz {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  testing::TempAppFolder app{false};
  QString file = app.File("AppSetting.ini");

  QByteArray Bytes() const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Put(const QByteArray& bytes) const {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// "[设置]" in GBK.
const QByteArray kSection = QByteArray("[\xC9\xE8\xD6\xC3]\r\n");

TEST_F(IniFileTest, MissingKeyIsStoredWithTheFirstReadersDefault) {
  EXPECT_EQ(GetIniSetting("Qvne_QZ", "设置", "GSM_Port", "1"), "1");
  EXPECT_EQ(Bytes(), kSection + "GSM_Port=1\r\n");
  // A later reader with another default gets the stored value, and the file stays as it is.
  EXPECT_EQ(GetIniSetting("Qvne_QZ", "设置", "GSM_Port", "0"), "1");
  EXPECT_EQ(Bytes(), kSection + "GSM_Port=1\r\n");
}

TEST_F(IniFileTest, ReadOrStoreRule) {
  const struct {
    const char* name;
    QByteArray before;
    QVariant def;
    QString result;
    QByteArray after;
  } cases[] = {
      {"empty value takes the default", kSection + "GsmSmsShow=\r\n", 0, "0", kSection + "GsmSmsShow=0\r\n"},
      {"numeric default stored as text", QByteArray(), 15, "15", kSection + "GsmSmsShow=15\r\n"},
      {"empty default written again and still missing", kSection + "GsmSmsShow=\r\n", "", "",
       kSection + "GsmSmsShow=\r\n"},
      {"stored value wins", kSection + "GsmSmsShow=1\r\n", 0, "1", kSection + "GsmSmsShow=1\r\n"},
      {"key and section ignore letter case", "[\xC9\xE8\xD6\xC3]\r\ngsmsmsshow = 7 \r\n", 0, "7",
       "[\xC9\xE8\xD6\xC3]\r\ngsmsmsshow = 7 \r\n"},
      {"Chinese default in GBK", QByteArray(), "在此输入手机号", "在此输入手机号",
       kSection + "GsmSmsShow=\xD4\xDA\xB4\xCB\xCA\xE4\xC8\xEB\xCA\xD6\xBB\xFA\xBA\xC5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file);
    if (!c.before.isEmpty()) Put(c.before);
    EXPECT_EQ(Setting("GsmSmsShow", c.def), c.result);
    EXPECT_EQ(Bytes(), c.after);
  }
}

TEST_F(IniFileTest, ApplicationNameIsIgnored) {
  EXPECT_TRUE(SaveIniSetting("Qvne_QZ", "设置", "FwGsmFun", 1));
  EXPECT_EQ(GetIniSetting("AnotherApp", "设置", "FwGsmFun", 0), "1");
  EXPECT_TRUE(SaveIniSetting("", "设置", "FwGsmFun", 0));
  EXPECT_EQ(GetIniSetting("Qvne_QZ", "设置", "FwGsmFun", 1), "0");
  EXPECT_EQ(Bytes(), kSection + "FwGsmFun=0\r\n");
}

TEST_F(IniFileTest, LongValuesComeBackCutTo254BytesWithoutSplittingACharacter) {
  const QString ascii(300, 'a');
  EXPECT_TRUE(SaveSetting("FwGsmCode", ascii));
  EXPECT_EQ(Setting("FwGsmCode", ""), QString(254, 'a'));
  // "a" + 200 two-byte characters: 127 of them would need 255 bytes, so 126 come back.
  const QString mixed = "a" + QString(200, QChar(0x8BBE));
  EXPECT_TRUE(SaveSetting("FwGsmCode", mixed));
  const QString back = Setting("FwGsmCode", "");
  EXPECT_EQ(back, "a" + QString(126, QChar(0x8BBE)));
  EXPECT_EQ(EncodeGbk(back).size(), 253);
  // The file itself keeps the whole value.
  EXPECT_TRUE(Bytes().contains(EncodeGbk(mixed)));
}

TEST_F(IniFileTest, RewriteKeepsOtherSectionsCommentsAndKeys) {
  Put("; written by hand\r\n[\xC6\xE4\xCB\xFB]\r\nk=v\r\n\r\n[\xC9\xE8\xD6\xC3]\r\nA=1\r\n; note\r\n\r\n[End]\r\nz=9\r\n");
  EXPECT_TRUE(SaveSetting("B", "2"));
  EXPECT_TRUE(SaveSetting("a", "3"));
  EXPECT_EQ(Bytes(),
            "; written by hand\r\n[\xC6\xE4\xCB\xFB]\r\nk=v\r\n\r\n[\xC9\xE8\xD6\xC3]\r\nA=3\r\n; note\r\nB=2\r\n\r\n"
            "[End]\r\nz=9\r\n");
  EXPECT_EQ(ReadIniString("end", "Z", "0", file), "9");
  EXPECT_EQ(IniKeys("设置", file), QStringList({"A", "B"}));
}

TEST_F(IniFileTest, LineBreaksInAValueBecomeBlanks) {
  EXPECT_TRUE(SaveSetting("TestPhoneCode", "138\r\n[设置]\nX=1"));
  EXPECT_EQ(Bytes(), kSection + "TestPhoneCode=138  [\xC9\xE8\xD6\xC3] X=1\r\n");
  EXPECT_EQ(Setting("X", "0"), "0");
}

TEST_F(IniFileTest, FileWithBareLineFeedsIsRead) {
  Put("[\xC9\xE8\xD6\xC3]\nGsmUseCheck=1\n");
  EXPECT_EQ(Setting("GsmUseCheck", "0"), "1");
}

TEST_F(IniFileTest, LinesThatAreNotChangedKeepTheirBytes) {
  // Saved by an editor: "[设置]" and a value in UTF-8, a stray byte in a comment, bare LF ends,
  // and a last line without an end.
  Put("; \xFF stray\n[\xE8\xAE\xBE\xE7\xBD\xAE]\nFwGsmCode=\xE6\x89\x8B\xE6\x9C\xBA\nGSM_Port=1\n\n[End]\r\nz=9");
  EXPECT_EQ(Setting("FwGsmCode", ""), "手机");
  EXPECT_TRUE(SaveSetting("GSM_Port", 3));
  EXPECT_EQ(Bytes(),
            "; \xFF stray\n[\xE8\xAE\xBE\xE7\xBD\xAE]\nFwGsmCode=\xE6\x89\x8B\xE6\x9C\xBA\nGSM_Port=3\n\n[End]\r\nz=9");
  // A new key joins the UTF-8 section: no second "[设置]" appears.
  EXPECT_TRUE(SaveSetting("CSCA", "短信中心"));
  EXPECT_EQ(Bytes(),
            "; \xFF stray\n[\xE8\xAE\xBE\xE7\xBD\xAE]\nFwGsmCode=\xE6\x89\x8B\xE6\x9C\xBA\nGSM_Port=3\n"
            "CSCA=\xB6\xCC\xD0\xC5\xD6\xD0\xD0\xC4\r\n\n[End]\r\nz=9");
  EXPECT_EQ(Setting("CSCA", ""), "短信中心");
  // A key added after a last line without an end gives that line one.
  EXPECT_TRUE(WriteIniString("End", "y", "8", file));
  EXPECT_EQ(Bytes(),
            "; \xFF stray\n[\xE8\xAE\xBE\xE7\xBD\xAE]\nFwGsmCode=\xE6\x89\x8B\xE6\x9C\xBA\nGSM_Port=3\n"
            "CSCA=\xB6\xCC\xD0\xC5\xD6\xD0\xD0\xC4\r\n\n[End]\r\nz=9\r\ny=8\r\n");
}

TEST_F(IniFileTest, AUtf8FileWithAByteOrderMarkIsTheSameSection) {
  Put("\xEF\xBB\xBF[\xE8\xAE\xBE\xE7\xBD\xAE]\r\nGsmUseCheck=1\r\n");
  EXPECT_EQ(Setting("GsmUseCheck", "0"), "1");
  EXPECT_TRUE(SaveSetting("GsmUseCheck", 0));
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[\xE8\xAE\xBE\xE7\xBD\xAE]\r\nGsmUseCheck=0\r\n");
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenStoresNothingAndIsTold) {
  // The one message of every place whose settings could not be stored.
  const MessageBoxRequest plain = SettingsNotSavedMessage();
  EXPECT_EQ(plain.text, "设置没有保存：无法写入文件“AppSetting.ini”。");  // nothing in the way is seen
  EXPECT_EQ(plain.title, "错误发生：");
  EXPECT_EQ(plain.buttons, Buttons::Ok);
  EXPECT_EQ(plain.icon, Icon::Critical);

  EXPECT_TRUE(SaveSetting("GSM_Port", 3));
  ASSERT_TRUE(testing::BlockSettingsFile());
  EXPECT_FALSE(SaveSetting("GSM_Port", 4));
  EXPECT_FALSE(SaveIniSetting("Qvne_QZ", "设置", "GsmUseCheck", 1));
  EXPECT_FALSE(WriteIniString("设置", "CSCA", "+8613800999000", file));
  // A read answers with its default, though the default cannot be stored.
  EXPECT_EQ(Setting("GSM_Port", 1), "1");
  EXPECT_TRUE(QFileInfo(file).isDir());
  EXPECT_EQ(SettingsNotSavedMessage().text, testing::kSettingsNotSavedText);
}

}  // namespace
}  // namespace qz
