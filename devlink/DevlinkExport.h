#pragma once

// Symbols of libdevlink.so are hidden unless marked: DEVLINK_API marks what the library exports.
#if defined(DEVLINK_BUILDING)
#define DEVLINK_API __attribute__((visibility("default")))
#else
#define DEVLINK_API
#endif
