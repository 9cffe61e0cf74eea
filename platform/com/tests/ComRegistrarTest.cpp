// The registrar: registry scripts with replacements, registration and removal.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

using quarry::comtest::ClassesKeyExists;
using quarry::comtest::ReadClassesString;
using quarry::comtest::TemporaryRegistry;

namespace {

// NoRemove keeps AppID itself when the script is removed, while the keys below it go. %APPID% is
// replaced from the registrar's table.
const char* const kAppIdScript = R"(HKCR
{
	NoRemove AppID
	{
		'%APPID%' = s 'QuarryWidget'
		'QuarryWidget.DLL'
		{
			val AppID = s '%APPID%'
		}
	}
}
)";

// ForceRemove deletes a key's whole tree when the script is removed. When the script is
// registered, it replaces an existing key, as the third test shows. A val line sets a named value
// instead of making a subkey; s writes a string and d writes a DWORD.
const char* const kClassScript = R"(HKCR
{
	Zentrik.PDF417Control.1 = s 'Zentrik PDF417Control'
	{
		CLSID = s '{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}'
	}
	Zentrik.PDF417Control = s 'Zentrik PDF417Control'
	{
		CLSID = s '{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}'
		CurVer = s 'Zentrik.PDF417Control.1'
	}
	NoRemove CLSID
	{
		ForceRemove {89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0} = s 'Zentrik PDF417Control'
		{
			ProgID = s 'Zentrik.PDF417Control.1'
			VersionIndependentProgID = s 'Zentrik.PDF417Control'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			val AppID = s '%APPID%'
			ForceRemove 'Control'
			ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 102'
			'MiscStatus' = s '0'
			{
			    '1' = s '%OLEMISC%'
			}
			'TypeLib' = s '{AED63BD7-6DB9-4C8F-AB5A-A853CAFDD4CD}'
			'Version' = s '1.0'
			val Flags = d '0x20191'
		}
	}
}
)";

const char* const kClass = "CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}";

// Each replacement is named between percent signs in a script, as in %MODULE%. The module path
// holds a quote and a space, which shows a replacement is inserted as it stands and never parsed
// as script text.
Registrar MakeRegistrar() {
    Registrar registrar;
    registrar.AddReplacement(u"APPID", u"{2F71FC0E-C53C-4629-8E68-64F1F8174177}");
    registrar.AddReplacement(u"MODULE", u"/opt/it's here/libQuarryWidget.so");
    registrar.AddReplacement(u"OLEMISC", u"131473");
    return registrar;
}

TEST(ComRegistrar, RegistersTheScriptsWithTheirReplacements) {
    TemporaryRegistry registry;
    Registrar registrar = MakeRegistrar();
    ASSERT_EQ(registrar.StringRegister(kAppIdScript), S_OK);
    ASSERT_EQ(registrar.StringRegister(kClassScript), S_OK);

    struct Case {
        std::string path;
        const char* name;
        const char* expected;
    };
    const std::string cls = kClass;
    // Each row gives a key path, a value name ("" for the default value) and the expected text.
    // Programmable is made with no value, so its default reads "<missing>" while the key itself
    // exists, as checked after the loop.
    const Case cases[] = {
        // script 101
        {"AppID\\{2F71FC0E-C53C-4629-8E68-64F1F8174177}", "", "QuarryWidget"},
        {"AppID\\QuarryWidget.DLL", "AppID", "{2F71FC0E-C53C-4629-8E68-64F1F8174177}"},
        // ProgIDs
        {"Zentrik.PDF417Control.1\\CLSID", "", "{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}"},
        {"Zentrik.PDF417Control\\CurVer", "", "Zentrik.PDF417Control.1"},
        // the class key; a quote in a replacement is inserted literally
        {cls, "", "Zentrik PDF417Control"},
        {cls, "AppID", "{2F71FC0E-C53C-4629-8E68-64F1F8174177}"},
        {cls + "\\InprocServer32", "", "/opt/it's here/libQuarryWidget.so"},
        {cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cls + "\\ToolboxBitmap32", "", "/opt/it's here/libQuarryWidget.so, 102"},
        {cls + "\\MiscStatus\\1", "", "131473"},
        {cls + "\\Version", "", "1.0"},
        {cls + "\\Programmable", "", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.name);
        EXPECT_EQ(ReadClassesString(c.path, c.name), c.expected);
    }
    EXPECT_TRUE(ClassesKeyExists(cls + "\\Programmable"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, kClass, 0, KEY_READ, &key), ERROR_SUCCESS);
    // size 4 is the byte size of the DWORD buffer. The d line stores a REG_DWORD, which is checked
    // below, not a text.
    DWORD flags = 0, size = 4, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Flags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(flags, 0x20191u);
    RegCloseKey(key);
}

TEST(ComRegistrar, RemovalKeepsNoRemoveKeysAndDropsForceRemoveTrees) {
    TemporaryRegistry registry;
    Registrar registrar = MakeRegistrar();
    // Keys of others under the NoRemove parents, and a stray subkey under the ForceRemove key.
    ASSERT_EQ(registrar.StringRegister("HKCR { CLSID { {00000000-0000-0000-0000-000000000001} = s 'other' } "
                                       "AppID { Other = s 'x' } }"),
              S_OK);
    ASSERT_EQ(registrar.StringRegister(kAppIdScript), S_OK);
    ASSERT_EQ(registrar.StringRegister(kClassScript), S_OK);
    HKEY stray = nullptr;
    // Makes a subkey two levels deep that no script names. Removing the class key must take it
    // too, because ForceRemove drops the whole tree.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kClass) + "\\Stray\\Deeper").c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &stray, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stray);

    // Unregistration goes through the same scripts and deletes the keys they name, except those
    // marked NoRemove.
    ASSERT_EQ(registrar.StringUnregister(kClassScript), S_OK);
    ASSERT_EQ(registrar.StringUnregister(kAppIdScript), S_OK);

    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {"CLSID", true},                                         // NoRemove
        {"CLSID\\{00000000-0000-0000-0000-000000000001}", true}, // someone else's class
        {"AppID", true},                                         // NoRemove
        {"AppID\\Other", true},
        {kClass, false}, // ForceRemove, with its stray subkey
        {"AppID\\{2F71FC0E-C53C-4629-8E68-64F1F8174177}", false},
        {"AppID\\QuarryWidget.DLL", false},
        {"Zentrik.PDF417Control", false},
        {"Zentrik.PDF417Control.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ClassesKeyExists(c.path), c.exists);
    }
}

TEST(ComRegistrar, ForceRemoveReplacesAnOldKeyAndBadScriptsWriteNothing) {
    TemporaryRegistry registry;
    Registrar registrar = MakeRegistrar();
    // Thing first gets a subkey Old. Registering Thing again with ForceRemove deletes its tree
    // before New is written, so Old is gone.
    ASSERT_EQ(registrar.StringRegister("HKCR { Thing { Old = s 'stale' } }"), S_OK);
    ASSERT_EQ(registrar.StringRegister("HKCR { ForceRemove Thing { New = s 'fresh' } }"), S_OK);
    EXPECT_FALSE(ClassesKeyExists("Thing\\Old"));
    EXPECT_EQ(ReadClassesString("Thing\\New"), "fresh");
    // Delete removes the key while the script is being registered.
    ASSERT_EQ(registrar.StringRegister("HKCR { Delete Thing }"), S_OK);
    EXPECT_FALSE(ClassesKeyExists("Thing"));

    struct Case {
        const char* what;
        const char* script;
    };
    // Every script but the unknown root names Written before its fault. Each must fail with
    // DISP_E_EXCEPTION and leave no Written key, so a bad script writes nothing, not even the keys
    // before its fault.
    const Case cases[] = {
        {"unknown replacement", "HKCR { Written = s 'x' Other = s '%NOSUCH%' }"},
        {"unterminated quote", "HKCR { Written = s 'x' Other = s 'open }"},
        {"missing brace", "HKCR { Written = s 'x' { }"},
        {"unknown root", "HKEY_NOWHERE { Written }"},
        {"bad dword", "HKCR { Written = d 'twelve' }"},
        {"val outside a key", "HKCR { val Written = s 'x' }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(registrar.StringRegister(c.script), DISP_E_EXCEPTION);
        EXPECT_FALSE(ClassesKeyExists("Written"));
    }
    // A doubled percent sign stands for one literal percent and is not read as a replacement name.
    ASSERT_EQ(registrar.StringRegister("HKCR { Percent = s '100%%' }"), S_OK);
    EXPECT_EQ(ReadClassesString("Percent"), "100%");
}

} // namespace
