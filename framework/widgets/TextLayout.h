#pragma once
// The text layout labels and buttons share: the text as set (raw), the lines it wraps into when
// multiline is on, and the pixels between those lines.
#include "engine/core/Types.h"
#include "framework/core/EditorProperties.h"

#include <vector>

namespace LLF {
class Font;
class IRenderSystem;
class XmlElement;
} // namespace LLF

namespace HLF {

class TextProperty;
struct DrawState;

struct TextLayout {
    std::vector<LLF::WString> lines;
    LLF::WString rawText;
    bool multiline = false;
    int interval = 2;
};

// Words are kept whole: a line ends before the word whose addition made it reach `width`
// (measured with the font at scale 1, spaces and line breaks trimmed); a word wider than the
// width gets a line of its own; a line feed always ends a line and is dropped; leading spaces of
// a new line are dropped.
std::vector<LLF::WString> WrapText(const LLF::Font& font, const LLF::WString& text, int width);

// Lays the raw text out again: single-line text becomes the display text as it is; multiline
// text is wrapped to `width` when the text property has a font (otherwise there are no lines).
void RelayoutText(TextProperty& text, TextLayout& layout, int width);

// Single-line (or multiline with one line, which becomes the display text): the display text;
// more lines: the lines with the interval.
void DrawTextLayout(TextProperty& text, TextLayout& layout, LLF::IRenderSystem* renderer,
                    const DrawState& state);

// The font's line height at scale 1 for single-line text, n lines and n - 1 intervals for
// multiline text; 0 without a font or without lines.
int TextLayoutHeight(const TextProperty& text, const TextLayout& layout);

} // namespace HLF
