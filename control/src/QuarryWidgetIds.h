// Identifiers of the control's COM surface: the class, its dual interface, its event interface,
// its type library and its application identifier.
#pragma once

#include <quarry/system/WinTypes.h>

// {89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}
inline constexpr CLSID CLSID_PDF417Control = {
    0x89C50E31, 0xCBFE, 0x4AF3, {0xB3, 0x6F, 0xDF, 0xD8, 0xFE, 0x60, 0xAC, 0xD0}};
// {F6FC2671-7888-4DDB-8DAF-A6544C205546}
inline constexpr IID IID_IPDF417Control = {
    0xF6FC2671, 0x7888, 0x4DDB, {0x8D, 0xAF, 0xA6, 0x54, 0x4C, 0x20, 0x55, 0x46}};
// {F7CCD0BF-1B20-474B-8BF7-72D44D909B90}
inline constexpr IID DIID__IBarcodeEvents = {
    0xF7CCD0BF, 0x1B20, 0x474B, {0x8B, 0xF7, 0x72, 0xD4, 0x4D, 0x90, 0x9B, 0x90}};
// {AED63BD7-6DB9-4C8F-AB5A-A853CAFDD4CD}
inline constexpr GUID LIBID_QuarryWidgetLib = {
    0xAED63BD7, 0x6DB9, 0x4C8F, {0xAB, 0x5A, 0xA8, 0x53, 0xCA, 0xFD, 0xD4, 0xCD}};
// {2F71FC0E-C53C-4629-8E68-64F1F8174177}
inline constexpr GUID APPID_QuarryWidget = {
    0x2F71FC0E, 0xC53C, 0x4629, {0x8E, 0x68, 0x64, 0xF1, 0xF8, 0x17, 0x41, 0x77}};

// Miscellaneous status of the control: OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE |
// OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE.
inline constexpr DWORD kQuarryWidgetMiscStatus = 131473;
