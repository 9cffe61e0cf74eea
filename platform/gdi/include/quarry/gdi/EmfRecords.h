// Record types and fixed values of the enhanced-metafile format: what the metafile recorder writes
// and what a reader of its pictures looks for.
#pragma once

#include <cstdint>

namespace quarry::gdi::emf {

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrSetViewportOrgEx = 12;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrSetMapMode = 17;
constexpr uint32_t kEmrSelectObject = 37;
constexpr uint32_t kEmrCreateBrushIndirect = 39;
constexpr uint32_t kEmrDeleteObject = 40;
constexpr uint32_t kEmrBitBlt = 76;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF", at byte 40 of the header record
constexpr uint32_t kStockWhiteBrush = 0x80000000;
constexpr uint32_t kPatCopy = 0x00F00021; // the raster operation of a brush fill
constexpr uint32_t kBitBltSize = 100;     // a block transfer record without a source bitmap

} // namespace quarry::gdi::emf
