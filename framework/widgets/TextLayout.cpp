/*
 * Lays out a text property's string on one line or, when multiline, wraps it into lines that fit a
 * pixel width, then draws those lines and reports their height. RelayoutText has to run before
 * DrawTextLayout and TextLayoutHeight, since both read the lines it stores in the layout.
 */
#include "framework/widgets/TextLayout.h"

#include "engine/graphics/DrawParams.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/xml/Conversions.h"
#include "framework/core/TextProperty.h"

namespace HLF {

using LLF::WString;

namespace {

int MeasureTrimmed(const LLF::Font& font, const WString& text, LLF::TextParams& params) {
    // Spaces and line breaks are trimmed before measuring, so trailing gaps don't count toward the
    // width; params.text is overwritten on every call.
    params.text = LLF::Trim(text, u" \r\n");
    return font.GetTextWidth(params);
}

} // namespace

std::vector<WString> WrapText(const LLF::Font& font, const WString& text, int width) {
    std::vector<WString> lines;
    LLF::TextParams params;
    params.scale = LLF::PointF(1, 1);
    WString rest = text;
    // Each pass takes one line off the front of rest.
    while (!rest.empty()) {
        // boundary is the index of the first character of the last word that still fit; 0 means no
        // such word yet.
        size_t boundary = 0;
        bool inGap = false;
        bool lineEnded = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            const char16_t c = rest[i];
            // A newline ends the line at once, taking all the text before it.
            if (c == u'\n') {
                lines.push_back(rest.substr(0, i));
                rest.erase(0, i + 1);
                lineEnded = true;
                break;
            }
            if (c == u' ') {
                inGap = true;
                continue;
            }
            if (!inGap)
                continue;
            // The first character of a new word: does the text before it still fit?
            if (MeasureTrimmed(font, rest.substr(0, i), params) >= width) {
                if (boundary == 0)
                    boundary = i;
                // For "aaa bbb ccc" where "aaa bbb" is too wide, boundary is 4, so the line is
                // "aaa" and rest keeps " bbb ccc". A first word wider than the limit is kept
                // whole, because boundary then becomes the next word's start.
                lines.push_back(rest.substr(0, boundary - 1));
                rest.erase(0, boundary - 1);
                lineEnded = true;
                break;
            }
            boundary = i;
            inGap = false;
        }
        if (!lineEnded) {
            // The last word is measured too, so that it does not reach past the width.
            if (boundary == 0 || MeasureTrimmed(font, rest, params) < width) {
                lines.push_back(rest);
                break;
            }
            lines.push_back(rest.substr(0, boundary - 1));
            rest.erase(0, boundary - 1);
        }
        // Leading spaces of the next line are dropped; a rest made only of spaces is emptied,
        // which ends the loop, so empty text yields no lines.
        const size_t start = rest.find_first_not_of(u' ');
        rest.erase(0, start == WString::npos ? rest.size() : start);
    }
    return lines;
}

void RelayoutText(TextProperty& text, TextLayout& layout, int width) {
    layout.lines.clear();
    if (!layout.multiline) {
        // The qualified call bypasses any override of SetText.
        text.TextProperty::SetText(layout.rawText);
        return;
    }
    if (const LLF::Font* font = text.GetFont())
        layout.lines = WrapText(*font, layout.rawText, width);
}

void DrawTextLayout(TextProperty& text, TextLayout& layout, LLF::IRenderSystem* renderer,
                    const DrawState& state) {
    if (!layout.multiline) {
        text.DrawText(renderer, state);
        return;
    }
    // A single line is drawn as ordinary text, and the text is set only when it differs.
    if (layout.lines.size() == 1) {
        if (text.GetText() != layout.lines[0])
            text.TextProperty::SetText(layout.lines[0]);
        text.DrawText(renderer, state);
        return;
    }
    text.DrawTextLines(renderer, state, layout.lines, layout.interval);
}

int TextLayoutHeight(const TextProperty& text, const TextLayout& layout) {
    const LLF::Font* font = text.GetFont();
    if (!font)
        return 0;
    LLF::TextParams params;
    params.scale = LLF::PointF(1, 1);
    const int h = font->GetHeight(params);
    if (!layout.multiline)
        return h;
    const int n = int(layout.lines.size());
    // Three lines with a height of 16 and an interval of 4 give 2 × 4 + 3 × 16 = 56; a single line
    // has no interval.
    return n == 0 ? 0 : (n - 1) * layout.interval + n * h;
}

} // namespace HLF
