// Resources carried inside the control's library: the two registry scripts, by their resource
// numbers.
#pragma once

namespace quarrywidget {

constexpr int kRegistryScriptAppId = 101; // the application identifier's script
constexpr int kRegistryScriptClass = 103; // the control class's script
constexpr int kToolboxBitmap = 102;
constexpr int kTypeLibraryResource = 1;

// The text of registry script `resourceId` (101 or 103); null for any other number.
const char* FindRegistryScript(int resourceId);

} // namespace quarrywidget
