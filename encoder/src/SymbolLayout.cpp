// Symbol layout: level and size choice, pads, Macro block, length descriptor, error correction.
#include "SymbolLayout.h"

#include "CodewordPatterns.h"
#include "EncodeOptions.h"
#include "ErrorCorrection.h"
#include "Pdf417Result.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace vantrel2::pdf417encode {

namespace {

constexpr int kMaxRows = 90;
constexpr int kMinRows = 3;
constexpr int kMaxCols = 30;
constexpr int kAutomaticLevel = 9;
constexpr int kMaxLevel = 8;
constexpr int kPadCodeword = 900;
constexpr int kNoScore = 1000; // the starting best score; a candidate must score below it
constexpr double kNoAspectPreference = 0.1;

// Height-to-width ratio of r rows and c columns in hundredths, cut toward zero.
int Actual100(double yHeight, int rows, int columns, bool compact) {
    const int width = Pdf417Result::SymbolWidth(columns, compact);
    return TruncateToInt((yHeight * 1000.0 * rows) / (10.0 * width));
}

bool IsCodeword(int value) {
    return value >= 0 && value < kPatternCodewords;
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

} // namespace

int TruncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int LayoutScore(int rows, int columns, int needed, double aspectRatio, int actual100) {
    if (needed <= 0)
        return INT_MAX;
    const double excess = (static_cast<double>(rows) * columns - needed) * 100.0 / needed;
    std::int64_t score = TruncateToInt(std::fabs(excess));
    if (std::fabs(aspectRatio) >= kNoAspectPreference) {
        const int wanted = TruncateToInt(aspectRatio * 100.0);
        const double off = (static_cast<double>(wanted) - actual100) * 100.0 / wanted;
        score += 2 * static_cast<std::int64_t>(TruncateToInt(std::fabs(off)));
    }
    return score > INT_MAX ? INT_MAX : static_cast<int>(score);
}

SymbolLayout::SymbolLayout(int securityLevel, int numCols, int numRows, double aspectRatio, double yHeight,
                           bool compact)
    : securityLevel(Clamp(securityLevel, 0, kAutomaticLevel)), numCols(Clamp(numCols, 0, kMaxCols)),
      // 0 stays automatic; 1 and 2 rows are too few for a symbol and become 3.
      numRows(numRows > 0 && numRows < kMinRows ? kMinRows : Clamp(numRows, 0, kMaxRows)),
      // A ratio that is no number is no preference; a module height ratio that is no number is
      // taken as the usual 3.0, like one of 0 or below.
      aspectRatio(std::isnan(aspectRatio) || aspectRatio < 0 ? 0 : aspectRatio),
      yHeight(std::isnan(yHeight) || yHeight <= 0 ? 3.0 : yHeight), compact(compact) {}

namespace {

// The size search: keeps the first candidate with the lowest score below 1000 among the sizes
// that hold `needed` codewords within kMaxCodewords, and notes whether any size held them at all.
struct SizeSearch {
    int needed;
    double aspectRatio;
    double yHeight;
    bool compact;
    int bestScore = kNoScore;
    bool anyFits = false;
    int bestRows = 0;
    int bestCols = 0;

    // Returns false when neither this size nor any larger one can be taken, so that a caller trying
    // sizes in ascending order may stop.
    bool Try(int rows, int columns) {
        const int size = rows * columns;
        if (size > kMaxCodewords)
            return false;
        if (size < needed)
            return true;
        anyFits = true;
        // The excess alone scores (size - needed) * 100 / needed, cut toward zero, and the aspect
        // ratio can only add to it: a size whose excess reaches the best score cannot win, nor can
        // any larger one, and their full scores need not be worked out.
        if (static_cast<std::int64_t>(size - needed) * 100 >= static_cast<std::int64_t>(bestScore) * needed)
            return false;
        const int score =
            LayoutScore(rows, columns, needed, aspectRatio, Actual100(yHeight, rows, columns, compact));
        if (score < bestScore) {
            bestScore = score;
            bestRows = rows;
            bestCols = columns;
        }
        return true;
    }
};

} // namespace

EncoderStatus SymbolLayout::Build(int* codewords, int count, const int* macro, int macroCount,
                                  IPdf417Result** encodeResult) {
    *encodeResult = nullptr;
    if (macro == nullptr || macroCount < 0)
        macroCount = 0;
    if (count < 1)
        return kStatusInvalidArg;

    // D: the data codewords with the length descriptor and the Macro block. Above 926 not even
    // the two codewords of level 0 fit.
    if (count > kMaxCodewords || macroCount > kMaxCodewords)
        return kStatusCapacity;
    const int data = count + macroCount;
    if (data > kMaxCodewords - 2)
        return kStatusCapacity;
    // A codeword outside 0..928 has no pattern; refuse it rather than draw from outside the table.
    for (int i = 1; i < count; ++i)
        if (!IsCodeword(codewords[i]))
            return kStatusInvalidArg;
    for (int i = 0; i < macroCount; ++i)
        if (!IsCodeword(macro[i]))
            return kStatusInvalidArg;

    if (securityLevel == kAutomaticLevel)
        securityLevel = data <= 40 ? 2 : (data <= 160 ? 3 : (data <= 320 ? 4 : 5));
    const int needed = data + ErrorCorrectionCount(securityLevel);
    if (needed > kMaxCodewords)
        return kStatusCapacity;

    const EncoderStatus status = ChooseSize(needed);
    if (status != kStatusOk)
        return status;

    aspectRatio = Actual100(yHeight, numRows, numCols, compact) / 100.0;

    // Fill the free room with as much error correction as fits, up to level 8.
    const int total = numRows * numCols;
    const int free = total - data;
    int level = kMaxLevel;
    while (level > 0 && ErrorCorrectionCount(level) > free)
        --level;
    securityLevel = level;

    const int dataTotal = total - ErrorCorrectionCount(level);
    const int pads = dataTotal - data;
    for (int i = 0; i < pads; ++i)
        codewords[count + i] = kPadCodeword;
    for (int i = 0; i < macroCount; ++i)
        codewords[count + pads + i] = macro[i];
    codewords[0] = dataTotal;
    ComputeErrorCorrection(codewords, dataTotal, level);

    // Until the caller's reference is taken the new result has none: it is deleted as a plain object
    // if building its matrix throws.
    auto result =
        std::make_unique<Pdf417Result>(securityLevel, numRows, numCols, aspectRatio, compact, yHeight);
    result->BuildModuleMatrix(codewords);
    result.release()->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(encodeResult));
    return kStatusOk;
}

EncoderStatus SymbolLayout::ChooseSize(int needed) {
    if (numRows > 0 && numCols > 0) {
        if (numRows * numCols < needed)
            return kStatusSizeTooSmall;
        if (numRows * numCols > kMaxCodewords)
            return kStatusSizeCombination;
        return kStatusOk;
    }

    SizeSearch search{needed, aspectRatio, yHeight, compact};
    if (numCols > 0) {
        if (numCols * kMaxRows < needed)
            return kStatusSizeTooSmall;
        for (int rows = kMinRows; rows <= kMaxRows; ++rows)
            if (!search.Try(rows, numCols))
                break;
    } else if (numRows > 0) {
        if (numRows * kMaxCols < needed)
            return kStatusSizeTooSmall;
        for (int columns = 1; columns <= kMaxCols; ++columns)
            if (!search.Try(numRows, columns))
                break;
    } else {
        for (int rows = kMinRows; rows <= kMaxRows; rows += 3)
            for (int columns = 1; columns <= kMaxCols; ++columns)
                if (!search.Try(rows, columns))
                    break;
    }

    if (search.bestRows == 0) {
        // No size was taken: either none of the tried sizes holds the codewords within kMaxCodewords
        // (capacity), or every size that does is too far from the wanted aspect ratio (the
        // ratio asked for cannot be met: an invalid parameter).
        return search.anyFits ? kStatusInvalidArg : kStatusCapacity;
    }
    numRows = search.bestRows;
    numCols = search.bestCols;
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
