// The control's outputs: drawing into the host, the data object's metafile picture, the Picture
// property, the clipboard, image files and the actual attributes of the current symbol.
#include "QuarryWidgetObj.h"

#include "AnsiText.h"
#include "SymbolPainter.h"

#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "images/ImageFile.h"
#include "images/SymbolMetafile.h"
#include "quarrycore4_texts.h"

#include <quarry/clipboard/Clipboard.h>
#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/gdi/GdiRegions.h>
#include <quarry/gdi/WinMetaFile.h>
#include <quarry/lengthunits/ModuleLength.h>

#include <cerrno>
#include <string>
#include <utility>

namespace quarrywidget {

namespace {

using vantrel2::I2DBitPattern;
using vantrel2::IPdf417Result;
namespace writers = vantrel2::pdf417encode;

constexpr UINT kGmemDdeShare = 0x2000;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// The colour reference of an OLE colour; a value the translation rejects draws in fallback.
COLORREF ColorRef(OLE_COLOR color, COLORREF fallback) {
    COLORREF translated = 0;
    return SUCCEEDED(OleTranslateColor(color, nullptr, &translated)) ? translated : fallback;
}

// The encoder library's 0xRRGGBB form of a colour reference (0x00BBGGRR).
int LibraryColor(COLORREF color) {
    return static_cast<int>(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
}

// The module array of a result (one byte per module, 1 dark, row after row from the top) with its
// size; freed with it.
struct ModuleArray {
    writers::ModuleBuffer modules;
    int rows = 0;
    int width = 0;
};

// False, with no array, when the result gives no module grid.
bool ReadModules(IPdf417Result* result, ModuleArray& array) {
    writers::BuildModuleArray(result, array.modules, array.rows, array.width);
    return array.modules.get() != nullptr;
}

// Keeps a DC's clip region, clips to a rectangle, and puts the kept region back at the end.
class BoundsClip {
public:
    BoundsClip(HDC hdc, const RECTL& bounds) : m_hdc(hdc) {
        m_kept = CreateRectRgn(0, 0, 0, 0);
        if (m_kept && GetClipRgn(hdc, m_kept) != 1) {
            DeleteObject(m_kept);
            m_kept = nullptr;
        }
        // When the region cannot be made the symbol is drawn without clipping.
        m_bounds = CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
        if (m_bounds)
            SelectClipRgn(hdc, m_bounds);
    }
    ~BoundsClip() {
        if (m_bounds) {
            SelectClipRgn(m_hdc, m_kept);
            DeleteObject(m_bounds);
        }
        if (m_kept)
            DeleteObject(m_kept);
    }
    BoundsClip(const BoundsClip&) = delete;
    BoundsClip& operator=(const BoundsClip&) = delete;

private:
    HDC m_hdc;
    HRGN m_kept = nullptr;
    HRGN m_bounds = nullptr;
};

// A Windows metafile being recorded; one that is not closed into a picture is deleted with it.
class MetafileRecording {
public:
    MetafileRecording() : m_dc(CreateMetaFileW(nullptr)) {}
    ~MetafileRecording() {
        if (m_dc)
            DeleteMetaFile(CloseMetaFile(m_dc));
    }
    MetafileRecording(const MetafileRecording&) = delete;
    MetafileRecording& operator=(const MetafileRecording&) = delete;

    HDC Dc() const { return m_dc; }
    // The picture recorded, the caller's; null when memory ran out.
    HMETAFILE Close() { return CloseMetaFile(std::exchange(m_dc, nullptr)); }

private:
    HDC m_dc;
};

} // namespace

// ---------------------------------------------------------------- shared steps

HRESULT CQuarryWidgetObj::EnsureSymbol() {
    if (m_currentResult)
        return S_OK;
    const int status = RebuildSymbol();
    return status == 0 ? S_OK : ReportEncoderError(status);
}

CQuarryWidgetObj::ModuleSize CQuarryWidgetObj::IntegerModuleSize(double ratio) const {
    const float width = ModuleWidthFromText(m_moduleWidth.c_str());
    // The height is the single-precision width times the ratio, formed in double and cut as it
    // is: 50 x 2.3 is 114.99999999999999 and gives 114, where a float in between would give 115.
    // Only a size whose product with the resolution would overflow the snap is held.
    const double height = static_cast<double>(width) * ratio;
    return {WholeModuleLength(width, m_targetDPI), WholeModuleLength(height, m_targetDPI)};
}

HENHMETAFILE CQuarryWidgetObj::MakeSymbolMetafile(int& status) const {
    status = PDF417_ERR_METAFILE;
    ModuleArray array;
    if (!ReadModules(m_currentResult.Get(), array))
        return nullptr;
    const ModuleSize size = IntegerModuleSize(m_currentResult->GetYHeight());
    if (!writers::SymbolMetafileFits(array.rows, array.width, size.width, size.height, m_targetDPI))
        return nullptr;
    HENHMETAFILE metafile = writers::CreateSymbolMetafile(
        array.modules.get(), array.rows, array.width, size.width, size.height, m_targetDPI,
        LibraryColor(ColorRef(m_foreColor, kBlack)), LibraryColor(ColorRef(m_backColor, kWhite)));
    status = metafile ? 0 : E_OUTOFMEMORY;
    return metafile;
}

// ---------------------------------------------------------------- drawing

HRESULT CQuarryWidgetObj::OnDraw(HDC hdc, const RECTL& bounds) {
    return Guard([&] {
        BoundsClip clip(hdc, bounds);
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        const ModuleSize size = IntegerModuleSize(m_yHeight);
        ComPtr<I2DBitPattern> pattern;
        if (FAILED(m_currentResult->QueryInterface(vantrel2::IID_I2DBitPattern, pattern.ReceiveVoid())) ||
            !pattern)
            return E_UNEXPECTED;
        const RECT area{bounds.left, bounds.top, bounds.right, bounds.bottom};
        // A screen or memory DC takes every rectangle; a metafile DC that cannot record one has
        // run out of memory.
        if (!PaintSymbol(size.width, size.height, area, hdc, pattern.Get(), m_targetDPI,
                         ColorRef(m_foreColor, kBlack), ColorRef(m_backColor, kWhite)))
            return ReportOutOfMemory();
        return S_OK;
    });
}

HRESULT CQuarryWidgetObj::IDataObject_GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
    return Guard([&] {
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        if (!pmedium)
            return E_POINTER;
        pmedium->tymed = TYMED_NULL;
        pmedium->hGlobal = nullptr;
        pmedium->pUnkForRelease = nullptr;
        if (!pformatetcIn || (pformatetcIn->tymed & TYMED_MFPICT) == 0)
            return DV_E_FORMATETC;

        const SIZEL extent = m_extent;
        ModuleArray array;
        ReadModules(m_currentResult.Get(), array);
        // A metafile DC is made, and takes each record, unless memory runs out: a picture that
        // lacks any part is deleted, never handed out.
        MetafileRecording recording;
        HDC recorder = recording.Dc();
        if (!recorder || !SaveDC(recorder) || !SetMapMode(recorder, MM_HIMETRIC))
            return ReportOutOfMemory();
        if (array.modules.get() != nullptr) {
            const ModuleSize size = IntegerModuleSize(m_yHeight);
            // The extent is never negative (it is checked where it enters), so -cy is an int.
            const RECT target{0, 0, extent.cx, -extent.cy};
            if (!PaintSymbolInRect(size.width, size.height, m_targetDPI, target, array.modules.get(),
                                   array.rows, array.width, ColorRef(m_foreColor, kBlack),
                                   ColorRef(m_backColor, kWhite), recorder))
                return ReportOutOfMemory();
        }
        if (!RestoreDC(recorder, -1))
            return ReportOutOfMemory();
        HMETAFILE metafile = recording.Close();
        if (!metafile)
            return ReportOutOfMemory();

        // The block holds this platform's METAFILEPICT, whose handle is pointer-sized.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | kGmemDdeShare, sizeof(METAFILEPICT));
        auto* picture = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
        if (!picture) {
            if (block)
                GlobalFree(block);
            DeleteMetaFile(metafile);
            return ReportOutOfMemory();
        }
        picture->mm = MM_HIMETRIC;
        picture->xExt = extent.cx;
        picture->yExt = extent.cy;
        picture->hMF = metafile;
        GlobalUnlock(block);
        pmedium->tymed = TYMED_MFPICT;
        pmedium->hMetaFilePict = block;
        pmedium->pUnkForRelease = nullptr;
        return S_OK;
    });
}

// ---------------------------------------------------------------- picture and clipboard

HRESULT CQuarryWidgetObj::get_Picture(IPictureDisp** pVal) {
    return Guard([&] {
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        int status = 0;
        HENHMETAFILE metafile = MakeSymbolMetafile(status);
        if (!metafile) {
            if (pVal)
                *pVal = nullptr;
            return status == E_OUTOFMEMORY ? ReportOutOfMemory() : E_FAIL;
        }
        PICTDESC description{};
        description.cbSizeofstruct = sizeof(PICTDESC);
        description.picType = static_cast<UINT>(PICTYPE_ENHMETAFILE);
        description.emf.hemf = metafile;
        // The picture owns the metafile once it exists; on failure the handle is still ours.
        const HRESULT created =
            OleCreatePictureIndirect(&description, IID_IDispatch, TRUE, reinterpret_cast<void**>(pVal));
        if (FAILED(created))
            DeleteEnhMetaFile(metafile);
        return created == E_OUTOFMEMORY ? ReportOutOfMemory() : created;
    });
}

HRESULT CQuarryWidgetObj::CopyToClipboard() {
    return Guard([&] {
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        int status = 0;
        HENHMETAFILE metafile = MakeSymbolMetafile(status);
        if (!metafile)
            return status == E_OUTOFMEMORY ? ReportOutOfMemory() : ReportImageFileStatus(status, 0);
        // A clipboard held by another owner is left as it is.
        if (!OpenClipboard(nullptr)) {
            DeleteEnhMetaFile(metafile);
            return ReportOutputFailure(CLIPBRD_E_CANT_OPEN,
                                       "The clipboard cannot be opened: another owner holds it.");
        }
        EmptyClipboard();
        const bool taken = SetClipboardData(CF_ENHMETAFILE, metafile) != nullptr;
        // Closing hands the picture on to the desktop's clipboard where there is one; a copy that
        // did not get there is no copy for the user, who would paste what was there before.
        const bool forwarded = CloseClipboard() != FALSE;
        const DWORD forwardFailure = GetLastError();
        if (!taken) {
            // The clipboard, held open here, refuses a live metafile only when memory runs out.
            DeleteEnhMetaFile(metafile);
            return ReportOutOfMemory();
        }
        if (forwarded)
            return S_OK;
        if (forwardFailure == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
            return ReportOutOfMemory();
        return ReportOutputFailure(CLIPBRD_E_CANT_CLOSE,
                                   "The picture could not be placed on the desktop's clipboard.");
    });
}

HRESULT CQuarryWidgetObj::GetActualAttributes(LONG* Rows, LONG* Cols, LONG* SecurityLevel,
                                              double* AspectRatio) {
    return Guard([&] {
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        if (!Rows || !Cols || !SecurityLevel || !AspectRatio)
            return E_POINTER;
        *Cols = m_currentResult->GetNumCols();
        *Rows = m_currentResult->GetNumRows();
        *SecurityLevel = m_currentResult->GetSecurityLevel();
        *AspectRatio = m_currentResult->GetAspectRatio();
        return S_OK;
    });
}

// ---------------------------------------------------------------- files

HRESULT CQuarryWidgetObj::ReportImageFileStatus(int status, int systemError) {
    if (status == 0)
        return S_OK;
    // The writers leave errno ENOMEM when memory ran out, whatever status they return.
    if (systemError == ENOMEM)
        return ReportOutOfMemory();
    // A file that could not be created, written whole or closed is the storage's fault; the other
    // statuses are the image's own.
    const HRESULT code = status == PDF417_ERR_FILE ? STG_E_WRITEFAULT : E_FAIL;
    const char* text = PDF417ImageFailureText(status);
    return ReportOutputFailure(code, text != nullptr ? text : PDF417GetErrorMessage(status));
}

// A host that marked the control safe for untrusted callers gets no file written, whatever the
// writers can do.
HRESULT CQuarryWidgetObj::ExportImageRaster(BSTR filename, LONG pixelsPerModule, LONG imageType) {
    if (m_safetyOptions & INTERFACESAFE_FOR_UNTRUSTED_CALLER)
        return E_ACCESSDENIED;
    return Guard([&] {
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        ModuleArray array;
        if (!ReadModules(m_currentResult.Get(), array))
            return E_UNEXPECTED;
        const writers::ImageModuleSize size =
            writers::RasterModuleSize(pixelsPerModule, m_currentResult->GetYHeight());
        const writers::ImageFileType type = writers::RasterFileType(imageType);
        // A module under one pixel, or an image beyond what the writer holds, is refused before
        // any file is touched.
        if (!writers::RasterImageFits(type, array.rows, array.width, size.widthPixels, size.heightPixels))
            return ReportOutputFailure(E_INVALIDARG, PDF417_TEXT_RASTER_SIZE);
        const std::string name = NarrowFromBstr(filename);
        const int status = writers::WriteImageFile(type, array.modules.get(), array.rows, array.width, size,
                                                   LibraryColor(ColorRef(m_foreColor, kBlack)),
                                                   LibraryColor(ColorRef(m_backColor, kWhite)), name.c_str());
        return ReportImageFileStatus(status, errno);
    });
}

HRESULT CQuarryWidgetObj::ExportImageVector(BSTR filename, LONG imageType) {
    if (m_safetyOptions & INTERFACESAFE_FOR_UNTRUSTED_CALLER)
        return E_ACCESSDENIED;
    return Guard([&] {
        const HRESULT ensured = EnsureSymbol();
        if (FAILED(ensured))
            return ensured;
        writers::ImageFileType type;
        if (!writers::VectorFileType(imageType, type))
            return ReportOutputFailure(E_FAIL, "imageType names no vector image type.");
        const ModuleSize whole = IntegerModuleSize(m_currentResult->GetYHeight());
        const writers::ImageModuleSize size =
            writers::ControlModuleSize(type, whole.width, whole.height, m_targetDPI);
        ModuleArray array;
        if (!ReadModules(m_currentResult.Get(), array))
            return E_UNEXPECTED;
        const std::string name = NarrowFromBstr(filename);
        const int status = writers::WriteImageFile(type, array.modules.get(), array.rows, array.width, size,
                                                   LibraryColor(ColorRef(m_foreColor, kBlack)),
                                                   LibraryColor(ColorRef(m_backColor, kWhite)), name.c_str());
        const int systemError = errno;
        // A metafile of a picture that fits 32-bit coordinates fails only when memory runs out.
        if (status == PDF417_ERR_METAFILE &&
            writers::SymbolMetafileFits(array.rows, array.width, size.widthHundredths, size.heightHundredths,
                                        size.dotsPerInch))
            return ReportOutOfMemory();
        return ReportImageFileStatus(status, systemError);
    });
}

} // namespace quarrywidget
