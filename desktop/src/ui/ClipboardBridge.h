// Forwards what the program places on the platform clipboard to the desktop clipboard through Qt:
// plain text as text/plain, "Rich Text Format" as text/rtf, an enhanced metafile as image/emf and
// image/x-emf with the EMF file bytes.
#pragma once

#include <vector>

class QMimeData;

namespace quarry {
struct ClipboardItem;
}

// Installs the forwarding hook; the application object must exist while it is installed.
void InstallClipboardBridge();
// Removes it again.
void RemoveClipboardBridge();
// The desktop form of a clipboard content (owned by the caller).
QMimeData* ClipboardMimeData(const std::vector<quarry::ClipboardItem>& content);
