#pragma once
// Numbers, points, colours and rectangles to wide text and back, in the forms the XML attribute
// values use; case mapping, trimming and file path splitting. Numbers are always written and read
// in the classic "C" form (a full stop as decimal point, no grouping), whatever the process locale.
#include "engine/core/Types.h"

#include <string_view>

namespace LLF {

using WStringView = std::u16string_view;

// Decimal digits with a leading "-" for negative values.
WString ToString(int value);
WString ToString(unsigned value);
WString ToString(long long value);
WString ToString(unsigned long long value);
// Up to six significant digits in the shorter of fixed or exponent notation, no trailing zeros
// ("0.5", "100", "1e+07").
WString ToString(float value);
WString ToString(double value);
// "true" or "false".
WString ToString(bool value);
// "x,y".
WString ToString(const Point& value);
WString ToString(const PointF& value);
// "r,g,b,a".
WString ToString(const Color& value);
// "x,y,width,height".
WString ToString(const Rect& value);
WString ToString(const RectF& value);

// Decimal digits with `separator` between groups of three counted from the right
// (1234567 and ',' give "1,234,567"). Negative values keep their "-" in front.
WString FormatGrouped(unsigned value, WChar separator);
WString FormatGrouped(int value, WChar separator);
WString FormatGrouped(unsigned long long value, WChar separator);
WString FormatGrouped(long long value, WChar separator);

// Leading white space is skipped and the longest numeric prefix is read; 0 when there is none.
// Values beyond the type's range are clamped to its limits; ToUnsigned reads negative values as 0.
int ToInt(WStringView text);
unsigned ToUnsigned(WStringView text);
long long ToInt64(WStringView text);
float ToFloat(WStringView text);
double ToDouble(WStringView text);
// True exactly for "true" (case-sensitive).
bool ToBool(WStringView text);
// "x,y"; (0, 0) when there is no comma. The text after the first comma gives y.
Point ToPoint(WStringView text);
PointF ToPointF(WStringView text);
// "r,g,b[,a]"; needs two commas, else (0, 0, 0, 255). Alpha is 255 when there is no third comma
// or nothing after it. Each component is read as an integer and keeps its low eight bits.
Color ToColor(WStringView text);
// "x,y,width,height"; needs three commas, else all zeros.
Rect ToRect(WStringView text);
RectF ToRectF(WStringView text);

// Each character mapped with the platform's Unicode case tables (independent of the process locale).
WString ToLower(WStringView text);
WString ToUpper(WStringView text);
WChar ToLowerChar(WChar c);
WChar ToUpperChar(WChar c);

// `text` without the leading and trailing characters that occur in `characters`.
WString Trim(WStringView text, WStringView characters);

// The text up to and including the last '\' or '/'; empty when there is neither.
WString GetFolderPart(WStringView path);
// The text after the last '\' or '/'; the whole path when there is neither.
WString GetFileNamePart(WStringView path);

// Appends the forms above to `out` without building a temporary string.
void AppendNumber(WString& out, long long value);
void AppendNumber(WString& out, unsigned long long value);
void AppendNumber(WString& out, double value);

} // namespace LLF
