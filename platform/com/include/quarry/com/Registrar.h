// The registrar: runs registry scripts in the usual .rgs syntax against the registry store.
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {GUID} = s 'Text'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Roots: HKCR / HKEY_CLASSES_ROOT, HKCU / HKEY_CURRENT_USER, HKLM / HKEY_LOCAL_MACHINE. Key names
// are bare words or 'quoted' ('' stands for one quote). A key may carry a default value
// (= type 'data') and a block of subkeys and named values (val Name = type 'data'). Types: s
// (REG_SZ), e (REG_EXPAND_SZ), d (REG_DWORD, decimal or 0x hex), b (REG_BINARY, hex digits).
// Flags before a key: NoRemove (kept on removal; its subkeys are still processed), ForceRemove
// (deleted with its subkeys before it is written, and on removal), Delete (deleted on
// registration, nothing on removal). Plain keys are removed on removal when nothing is left
// under them. Keywords compare without case.
//
// %NAME% is replaced by the item added for NAME (names compare without case; %% is one %). The
// item's text is inserted literally, so a replacement can never change the script's structure.
// The whole script is parsed before anything is written: a syntax error or an unknown
// replacement writes nothing and gives DISP_E_EXCEPTION. The caller adds MODULE (the server's
// full path) like any other replacement.
#pragma once

#include <quarry/com/ComTypes.h>

#include <string>
#include <utility>
#include <vector>

class QUARRY_PLATFORM_API Registrar {
public:
    // Adds (or replaces) the replacement for %key%.
    HRESULT AddReplacement(const OLECHAR* key, const OLECHAR* item);
    HRESULT ClearReplacements();

    // Registers / removes what the script describes. S_OK, DISP_E_EXCEPTION for a script that
    // does not parse, or the registry failure as an HRESULT (the first one met). S_OK means that
    // all of it is in the file. The script's changes are saved together: when memory runs out on
    // the way (E_OUTOFMEMORY, or ERROR_NOT_ENOUGH_MEMORY as an HRESULT) or the save fails, none of
    // them stays; a script that fails partway for another reason keeps the keys written before.
    HRESULT StringRegister(const OLECHAR* script);
    HRESULT StringUnregister(const OLECHAR* script);

    // The same for a script held as UTF-8 text (a resource file read as it is).
    HRESULT StringRegister(const char* utf8Script);
    HRESULT StringUnregister(const char* utf8Script);

private:
    HRESULT Run(const std::u16string& script, bool doRegister);

    std::vector<std::pair<std::u16string, std::u16string>> m_replacements;
};
