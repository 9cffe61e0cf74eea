// The encoder's result: the symbol's size and settings and its module matrix, one bit per module,
// handed out as an IPdf417Result handle and read through I2DBitPattern.
#pragma once

#include "minicom-helper.h"

namespace vantrel2 {

// {B574D7E9-3F68-43F3-B858-4BE18851A25F}
inline constexpr IID IID_I2DBitPattern = {
    0xB574D7E9, 0x3F68, 0x43F3, {0xB8, 0x58, 0x4B, 0xE1, 0x88, 0x51, 0xA2, 0x5F}};
// {6CA35F4C-C47A-4AE6-8B5F-C25707BD8118}
inline constexpr IID IID_IPdf417Result = {
    0x6CA35F4C, 0xC47A, 0x4AE6, {0x8B, 0x5F, 0xC2, 0x57, 0x07, 0xBD, 0x81, 0x18}};
// {A87388BF-1306-4953-A615-5894D4C9CAC6}
inline constexpr IID IID_IUserData = {
    0xA87388BF, 0x1306, 0x4953, {0xA6, 0x15, 0x58, 0x94, 0xD4, 0xC9, 0xCA, 0xC6}};

// The module grid of a symbol.
class I2DBitPattern : public IObjectBase {
public:
    virtual int GetHeight() = 0; // module rows
    virtual int GetWidth() = 0;  // modules per row
    // True for a dark module. row must lie in 0..GetHeight()-1 and column in 0..GetWidth()-1;
    // they are not checked.
    virtual bool GetModule(int row, int column) = 0;

protected:
    ~I2DBitPattern() = default;
};

// The result handle that crosses the encoder library's boundary.
class IPdf417Result : public IObjectBase {
public:
    virtual int GetSecurityLevel() = 0;  // 0 to 8
    virtual double GetAspectRatio() = 0; // actual height / width, cut to hundredths
    virtual int GetNumRows() = 0;        // 3 to 90
    virtual int GetNumCols() = 0;        // data columns, 1 to 30
    virtual bool IsCompact() = 0;
    virtual double GetYHeight() = 0; // module height / module width

protected:
    ~IPdf417Result() = default;
};

// One caller pointer attached to a result. The result never frees it.
class IUserData : public IObjectBase {
public:
    virtual void SetUserData(void* data) = 0; // replaces the previous pointer without freeing it
    virtual void* GetUserData() = 0;          // null until set

protected:
    ~IUserData() = default;
};

template <> struct InterfaceId<I2DBitPattern> { static constexpr const IID& kIid = IID_I2DBitPattern; };
template <> struct InterfaceId<IPdf417Result> { static constexpr const IID& kIid = IID_IPdf417Result; };
template <> struct InterfaceId<IUserData> { static constexpr const IID& kIid = IID_IUserData; };

} // namespace vantrel2

namespace vantrel2::pdf417encode {

// Made by the symbol layout with the count 0, built at once with BuildModuleMatrix and handed out
// by a query for IPdf417Result (which takes the first reference). Read only afterwards, except for
// the user data.
class Pdf417Result final : public ComObject<Pdf417Result, I2DBitPattern, IPdf417Result, IUserData> {
public:
    Pdf417Result(int securityLevel, int numRows, int numCols, double aspectRatio, bool compact,
                 double yHeight);
    ~Pdf417Result() override;

    // Fills the module matrix from numRows × numCols codewords (0 to 928 each) in their final
    // order: start pattern, left row indicator, data, right row indicator and stop pattern (or
    // the single dark module of a compact symbol) per row.
    void BuildModuleMatrix(const int* codewords);

    int GetHeight() override { return numRows; }
    int GetWidth() override { return width; }
    bool GetModule(int row, int column) override;

    int GetSecurityLevel() override { return securityLevel; }
    double GetAspectRatio() override { return aspectRatio; }
    int GetNumRows() override { return numRows; }
    int GetNumCols() override { return numCols; }
    bool IsCompact() override { return compact; }
    double GetYHeight() override { return yHeight; }

    void SetUserData(void* data) override { userData = data; }
    void* GetUserData() override { return userData; }

    // Bytes per matrix row: (width - 1) / 8 + 1.
    int BytesPerRow() const { return (width - 1) / 8 + 1; }
    // The packed matrix (null before BuildModuleMatrix).
    const unsigned char* Matrix() const { return matrix; }

    // Modules per row of a symbol with numCols data columns.
    static int SymbolWidth(int numCols, bool compact) { return 17 * numCols + (compact ? 35 : 69); }

private:
    void WritePattern(std::uint32_t pattern, int modules);
    int LeftIndicator(int row) const;
    int RightIndicator(int row) const;

    int securityLevel;
    int numRows;
    int numCols;
    unsigned char* matrix = nullptr;
    double aspectRatio;
    bool compact;
    int width = 0;
    double yHeight;
    int cursor = 0;
    void* userData = nullptr;
};

} // namespace vantrel2::pdf417encode
