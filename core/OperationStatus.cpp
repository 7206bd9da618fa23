/*
 * Hands out one shared base-class object, built on the first call.
 */
#include "core/OperationStatus.h"

namespace qz {

OperationStatus& NoStatus() {
  static OperationStatus none;
  return none;
}

}  // namespace qz
