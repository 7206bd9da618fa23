-- Template of every dataset database ("砼温QZ_记录2K.mdb"): one row of 测量数据 per timed record,
-- and the list's work table filelist. Measurement columns are text.
CREATE TABLE [测量数据] (
  [MyId] TEXT, [站点编号] TEXT, [接收日期] TEXT, [接收时间] TEXT, [主地址] TEXT,
  [t1] TEXT, [t2] TEXT, [t3] TEXT, [t4] TEXT, [t5] TEXT, [t6] TEXT, [t7] TEXT, [t8] TEXT,
  [t9] TEXT, [t10] TEXT, [t11] TEXT, [t12] TEXT, [t13] TEXT, [t14] TEXT, [t15] TEXT, [t16] TEXT,
  [t17] TEXT, [t18] TEXT, [t19] TEXT, [t20] TEXT, [t21] TEXT, [t22] TEXT, [t23] TEXT, [t24] TEXT,
  [t25] TEXT, [t26] TEXT, [t27] TEXT, [t28] TEXT, [t29] TEXT, [t30] TEXT, [t31] TEXT, [t32] TEXT
);
CREATE TABLE [filelist] (
  [filename] TEXT,
  [LmodifyTime] TEXT
);
