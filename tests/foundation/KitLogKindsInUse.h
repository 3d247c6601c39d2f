#pragma once
// The kit's log kinds registered for one test and unregistered after it, as a manager's life
// would do, so that no test sees kinds another one left behind.

#include "foundation/LogKindRegistry.h"

struct KitLogKindsInUse
{
    KitLogKindsInUse() { kit::RegisterKitLogKinds(); }
    ~KitLogKindsInUse() { kit::UnregisterKitLogKinds(); }
    KitLogKindsInUse(const KitLogKindsInUse&) = delete;
    KitLogKindsInUse& operator=(const KitLogKindsInUse&) = delete;
};
