// Forwards what the program places on the platform clipboard to the desktop clipboard through Qt:
// plain text as text/plain, "Rich Text Format" as text/rtf, an enhanced metafile as image/emf and
// image/x-emf with the EMF file bytes. A symbol picture goes as image/png as well, for the many
// programs that read no EMF: the same module array, each module whole dots of the picture's target
// resolution, with that resolution recorded in the PNG. Content that the desktop clipboard did not
// take, or that memory did not suffice to convert, makes the CloseClipboard that forwarded it fail.
#pragma once

#include <quarry/clipboard/Clipboard.h>

#include <vector>

class QMimeData;

// The resolution a picture is taken at until the program says otherwise: the settings' default.
constexpr int kDefaultPictureResolution = 600;

// Installs the forwarding hook; the application object must exist while it is installed.
void InstallClipboardBridge();
// Removes it again.
void RemoveClipboardBridge();
// While it lives, the pictures the program places on the clipboard reach the desktop drawn at this
// target resolution, in dots per inch (the one their module sizes were snapped to); the bridge as
// it was comes back when it ends. Nothing is forwarded when no bridge is installed.
class ClipboardPictureResolution {
public:
    explicit ClipboardPictureResolution(int dotsPerInch);
    ~ClipboardPictureResolution();
    ClipboardPictureResolution(const ClipboardPictureResolution&) = delete;
    ClipboardPictureResolution& operator=(const ClipboardPictureResolution&) = delete;

private:
    quarry::ClipboardForwardHook m_previous;
};
// The desktop form of a clipboard content (owned by the caller), symbol pictures taken at
// pictureResolution dots per inch.
QMimeData* ClipboardMimeData(const std::vector<quarry::ClipboardItem>& content,
                             int pictureResolution = kDefaultPictureResolution);
