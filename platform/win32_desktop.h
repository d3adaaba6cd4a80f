#pragma once
// Windows only: whether this session has a desktop to show windows on.

namespace platform {

/// True when a top-level window can be made here; false under Wine when its desktop has
/// no X display, where every window and box fails at once.
bool WindowsCanBeShown();

}  // namespace platform
