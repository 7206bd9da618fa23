-- The log database ("Log.mdb"): device checks, read-out history and copies of SMS records.
CREATE TABLE [settinglog] (
  [ID] INTEGER PRIMARY KEY AUTOINCREMENT,
  [日期时间] TEXT, [设备类型] TEXT, [序列号] TEXT, [开始巡检时间] TEXT, [自动巡检间隔] TEXT,
  [采样分辨率] TEXT, [FAT指针] TEXT, [储存空间] TEXT, [设备时钟] TEXT, [计算机时钟] TEXT,
  [短信中心] TEXT, [目标手机号] TEXT, [短信发送启用设置] TEXT
);
CREATE TABLE [gettinglog] (
  [ID] INTEGER PRIMARY KEY AUTOINCREMENT,
  [日期时间] TEXT, [设备类型] TEXT, [序列号] TEXT, [开始巡检时间] TEXT, [自动巡检间隔] TEXT,
  [采样分辨率] TEXT, [FAT指针] TEXT, [储存空间] TEXT, [设备时钟] TEXT, [计算机时钟] TEXT,
  [设备固件版本] TEXT
);
CREATE TABLE [测量数据] (
  [Id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [MyId] TEXT, [站点编号] TEXT, [接收日期] TEXT, [接收时间] TEXT, [主地址] TEXT,
  [t1] TEXT, [t2] TEXT, [t3] TEXT, [t4] TEXT, [t5] TEXT, [t6] TEXT, [t7] TEXT, [t8] TEXT,
  [t9] TEXT, [t10] TEXT, [t11] TEXT, [t12] TEXT, [t13] TEXT, [t14] TEXT, [t15] TEXT, [t16] TEXT,
  [短信转发次数] TEXT DEFAULT '0'
);
