#pragma once
// The text property of labels and buttons: the text as set is kept raw and laid out again (see
// TextLayout.h) whenever the text, the font, the multiline switch, the interval or the owner's
// width changes. The owner calls Relayout after it resizes.
#include "framework/core/TextProperty.h"
#include "framework/widgets/TextLayout.h"

namespace HLF {

class WrappedTextProperty : public TextProperty {
public:
    // Stores the text as both the raw and the display text, then lays it out.
    void SetText(const LLF::WString& text) override;
    // The base setter, then a relayout when it succeeded.
    bool SetFontByName(const LLF::WString& name) override;
    bool SetFont(LLF::Font* font) override;

    virtual bool GetMultiline() const { return layout_.multiline; }
    virtual int GetInterval() const { return layout_.interval; }
    // The height of the laid-out text (0 without a font).
    virtual int GetTextHeight() const;
    virtual void SetMultiline(bool multiline);
    virtual void SetInterval(int interval);
    // Wraps the raw text to the owner's width.
    virtual void Relayout();

    // The raw text of multiline text (the display text may be one wrapped line).
    const LLF::WString& GetSourceText() const override;

    const LLF::WString& GetRawText() const { return layout_.rawText; }
    const std::vector<LLF::WString>& GetLines() const { return layout_.lines; }

    // "multiline" and "interval", shown as "Multiline" and "Interval" in the owner's own group.
    static PropertyTable<WrappedTextProperty> LayoutProperties(const LLF::WString& group);

protected:
    TextLayout layout_;
};

} // namespace HLF
