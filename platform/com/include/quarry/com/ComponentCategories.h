// Component categories: the manager (CLSID_StdComponentCategoriesMgr, created with
// CoCreateInstance) answers ICatRegister and ICatInformation over the registry store:
// HKCR\Component Categories\{catid} with a value named by the hex locale ("409") holding the
// description, and HKCR\CLSID\{clsid}\Implemented Categories\{catid} (and Required Categories).
#pragma once

#include <quarry/com/ComBase.h>

// One category as RegisterCategories stores it: catid picks the key under Component Categories,
// and lcid, written in hex, names the value that holds szDescription, so lcid 0x409 writes the
// value "409".
struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    // Fixed buffer of 128 OLECHARs, so a NUL-terminated description holds at most 127 characters.
    OLECHAR szDescription[128];
};

// Only declared, so a pointer to it can be passed around but no member can be called through it.
struct IEnumCATEGORYINFO;

// {0002E005-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = {
    0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// {0002E012-0000-0000-C000-000000000046}
inline constexpr IID IID_ICatRegister = {
    0x0002E012, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The writing half of the category store. Each method takes a count and an array, and the count
// must equal the number of entries in that array.
struct ICatRegister : IUnknown {
    // Writes each entry's description under its catid in a value named by its lcid, so the same
    // catid registered under two locales gets a value for each.
    virtual HRESULT STDMETHODCALLTYPE RegisterCategories(ULONG cCategories,
                                                         CATEGORYINFO rgCategoryInfo[]) = 0;
    // Takes catids alone, with no locale, and undoes RegisterCategories for them.
    virtual HRESULT STDMETHODCALLTYPE UnRegisterCategories(ULONG cCategories, CATID rgcatid[]) = 0;
    // Lists each catid under HKCR\CLSID\{rclsid}\Implemented Categories; the Unregister form below
    // takes the same arguments and removes them again.
    virtual HRESULT STDMETHODCALLTYPE RegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories,
                                                                  CATID rgcatid[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnRegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories,
                                                                    CATID rgcatid[]) = 0;
    // Same as the Implemented pair, but under Required Categories.
    virtual HRESULT STDMETHODCALLTYPE RegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories,
                                                                 CATID rgcatid[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnRegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories,
                                                                   CATID rgcatid[]) = 0;
};

// {0002E013-0000-0000-C000-000000000046}. EnumCategories and EnumClassesOfCategories give
// E_NOTIMPL; the other members work.
inline constexpr IID IID_ICatInformation = {
    0x0002E013, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The reading half of the store, over the same registry keys that ICatRegister writes.
struct ICatInformation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumCategories(LCID lcid, IEnumCATEGORYINFO** ppenumCategoryInfo) = 0;
    // Reads the value named by the hex form of lcid under the catid's key and returns it through
    // pszDesc.
    virtual HRESULT STDMETHODCALLTYPE GetCategoryDesc(REFCATID rcatid, LCID lcid, LPWSTR* pszDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumClassesOfCategories(ULONG cImplemented, const CATID rgcatidImpl[],
                                                              ULONG cRequired, const CATID rgcatidReq[],
                                                              IEnumGUID** ppenumClsid) = 0;
    // Compares the class's Implemented and Required Categories keys with the two arrays; each
    // count gives the length of its own array.
    virtual HRESULT STDMETHODCALLTYPE IsClassOfCategories(REFCLSID rclsid, ULONG cImplemented,
                                                          const CATID rgcatidImpl[], ULONG cRequired,
                                                          const CATID rgcatidReq[]) = 0;
    // Hands back through ppenumCatid an IEnumGUID over the catids under the class's Implemented
    // Categories key; the next method does the same for Required Categories.
    virtual HRESULT STDMETHODCALLTYPE EnumImplCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumReqCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
};

// Categories of controls.
// {40FC6ED4-2438-11CF-A3DB-080036F12502}
inline constexpr CATID CATID_Control = {
    0x40FC6ED4, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
// {40FC6ED3-2438-11CF-A3DB-080036F12502}
inline constexpr CATID CATID_Insertable = {
    0x40FC6ED3, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
// {40FC6ED5-2438-11CF-A3DB-080036F12502}
inline constexpr CATID CATID_Programmable = {
    0x40FC6ED5, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
// {0DE86A53-2BAA-11CF-A229-00AA003D7352}
inline constexpr CATID CATID_PersistsToStreamInit = {
    0x0DE86A53, 0x2BAA, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
// {0DE86A52-2BAA-11CF-A229-00AA003D7352}
inline constexpr CATID CATID_PersistsToStorage = {
    0x0DE86A52, 0x2BAA, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
// {7DD95801-9882-11CF-9FA9-00AA006C42C4}
inline constexpr CATID CATID_SafeForScripting = {
    0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// {7DD95802-9882-11CF-9FA9-00AA006C42C4}
inline constexpr CATID CATID_SafeForInitializing = {
    0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
