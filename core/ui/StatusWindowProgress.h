#pragma once
// The one adapter between operations without windows and the shared status window: the lines go
// to "操作状态显示：" (Label1, Label2), End() unloads it, messages go through Ui().
#include "core/OperationStatus.h"

namespace qz {

OperationStatus& StatusWindowProgress();

}  // namespace qz
