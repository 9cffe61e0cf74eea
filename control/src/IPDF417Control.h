// The control's dual interface: its properties and methods after the seven members of IDispatch,
// in the order of the type library.
#pragma once

#include "QuarryWidgetIds.h"

#include <quarry/com/OleControl.h>

struct IPDF417Control : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR clr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* pclr) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR clr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* pclr) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR strText) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* pstrText) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AspectRatio(double* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AspectRatio(double newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cols(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Cols(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CompactPDF(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CompactPDF(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ModuleWidth(BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ModuleWidth(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Rows(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Rows(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SecurityLevel(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SecurityLevel(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetDPI(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetDPI(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_YHeight(double* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_YHeight(double newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetActualAttributes(LONG* Rows, LONG* Cols, LONG* SecurityLevel,
                                                          double* AspectRatio) = 0;
    // The outputs below return S_OK only when the picture is on the clipboard (and on the desktop's
    // clipboard where the process forwards to one) or the file written whole; otherwise a failing
    // HRESULT with error information: CLIPBRD_E_CANT_OPEN (another owner holds the clipboard, which
    // keeps its content), CLIPBRD_E_CANT_CLOSE (the picture, on the process's clipboard, could not
    // be placed on the desktop's, which keeps what it held), STG_E_WRITEFAULT (the file could not be
    // created, written whole or closed, whatever its type), E_INVALIDARG (a pixelsPerModule that
    // makes no image: a module or row under one pixel, or beyond the writers' limit of 1,000,000
    // pixels a PNG side and 1,073,741,823 pixels or a 4 GiB file a BMP; no file touched), E_FAIL (an
    // unknown vector type, before any file is opened; an image or picture that could not be made),
    // E_ACCESSDENIED for untrusted callers, E_OUTOFMEMORY when memory ran out (an existing file
    // that a raster export could not replace keeps its bytes; a picture that did not reach the
    // desktop's clipboard for want of memory), or the encode failure.
    virtual HRESULT STDMETHODCALLTYPE CopyToClipboard() = 0;
    // imageType 0 writes PNG, any other value BMP.
    virtual HRESULT STDMETHODCALLTYPE ExportImageRaster(BSTR filename, LONG pixelsPerModule,
                                                        LONG imageType) = 0;
    // imageType 1 SVG, 2 enhanced metafile, 3 EPS.
    virtual HRESULT STDMETHODCALLTYPE ExportImageVector(BSTR filename, LONG imageType) = 0;
};

// Dispatch identifiers of the members that are not stock properties.
inline constexpr DISPID kDispIdAspectRatio = 200;
inline constexpr DISPID kDispIdCols = 210;
inline constexpr DISPID kDispIdCompactPDF = 211;
inline constexpr DISPID kDispIdModuleWidth = 300;
inline constexpr DISPID kDispIdRows = 301;
inline constexpr DISPID kDispIdSecurityLevel = 302;
inline constexpr DISPID kDispIdTargetDPI = 303;
inline constexpr DISPID kDispIdYHeight = 304;
inline constexpr DISPID kDispIdGetActualAttributes = 1;
inline constexpr DISPID kDispIdCopyToClipboard = 2;
inline constexpr DISPID kDispIdExportImageRaster = 3;
inline constexpr DISPID kDispIdExportImageVector = 4;
