/*
 * Plain value types with defaulted member-wise equality: an RGBA colour, and point and rectangle
 * templates with int and float aliases.
 */
#pragma once
// Basic value types shared by the whole engine.
#include <cstdint>
#include <string>
#include <vector>

namespace LLF {

// Strings in memory are UTF-16 code units; conversion to UTF-8 happens only at the edges.
using WString = std::u16string;
using WChar = char16_t;

struct Color {
    // A default-constructed colour is opaque black.
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color() = default;
    constexpr Color(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

template <typename T> struct TPoint {
    T x{}, y{};
    constexpr TPoint() = default;
    constexpr TPoint(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};
using Point = TPoint<int>;
using PointF = TPoint<float>;

template <typename T> struct TRect {
    T x{}, y{}, width{}, height{};
    constexpr TRect() = default;
    constexpr TRect(T x_, T y_, T w_, T h_) : x(x_), y(y_), width(w_), height(h_) {}
    // Negative sizes count as empty too, so a rect of width -3 is empty.
    constexpr bool IsEmpty() const { return width <= T{} || height <= T{}; }
    // Half-open on the far edges: Rect(0, 0, 2, 2) contains (1, 1) but not (2, 1).
    constexpr bool Contains(T px, T py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
using Rect = TRect<int>;
using RectF = TRect<float>;

using WStringList = std::vector<WString>;

} // namespace LLF
