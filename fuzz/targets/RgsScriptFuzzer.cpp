// The platform's registrar: a hostile registry script (the input, as UTF-8 text) registered and
// removed again, through the narrow and the wide entry, against a registry kept in memory.
#include "FuzzInput.h"

#include <quarry/TestText.h>
#include <quarry/com/Registrar.h>
#include <quarry/com/Registry.h>

#include <cstdlib>
#include <string>

namespace {

void ClearRegistry() {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        RegDeleteTreeW(root, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No file location at all: the store lives in memory only.
    unsetenv("QUARRY_REGISTRY_FILE");
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    Registrar registrar;
    registrar.AddReplacement(u"MODULE", u"/opt/quarry/libQuarryWidget.so");
    registrar.AddReplacement(u"APPID", u"{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}");
    // A replacement that looks like script syntax must stay text.
    registrar.AddReplacement(u"OLEMISC", u"'} = s {%%");
    registrar.StringRegister(script.c_str());
    registrar.StringUnregister(script.c_str());
    // The same bytes as Latin-1 characters for the wide entry.
    const std::u16string wide = quarry::testsupport::Wide(script);
    registrar.StringRegister(wide.c_str());
    registrar.ClearReplacements();
    registrar.StringUnregister(wide.c_str());
    ClearRegistry();
    return 0;
}
