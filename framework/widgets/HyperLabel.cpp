#include "framework/widgets/HyperLabel.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::Color;
using LLF::WString;

namespace {

HyperLabel::UrlOpener& Opener() {
    // This function-local static starts out empty, so OpenUrl falls back to OS_OpenWithShell until
    // an opener is set.
    static HyperLabel::UrlOpener opener;
    return opener;
}

bool OpenUrl(const WString& address) {
    const HyperLabel::UrlOpener& opener = Opener();
    return opener ? opener(address) : LLF::OS_OpenWithShell(address);
}

bool StartsWithNoCase(const WString& text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        // Only ASCII A–Z in the text is lowered, so each prefix must be given in lowercase.
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

HyperLabel::HyperLabel() {
    SetTypeName(u"hyperlabel");
    SetTextColors(Color(0, 0, 255, 255), Color(0, 170, 255, 255), Color(155, 0, 255, 255),
                  Color(175, 175, 175, 255));
}

WString HyperLabel::Dump() const {
    return u"HyperLabel: Name: " + GetName() + u" Text: " + GetText();
}

bool HyperLabel::IsWebAddress(const WString& address) {
    if (!StartsWithNoCase(address, u"http://") && !StartsWithNoCase(address, u"https://") &&
        !StartsWithNoCase(address, u"mailto:"))
        return false;
    for (char16_t c : address)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

void HyperLabel::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

bool HyperLabel::SetUrl(const WString& url) {
    // A rejected address leaves the current URL as it was.
    if (url.empty() || !IsWebAddress(url))
        return false;
    url_ = url;
    return true;
}

void HyperLabel::OnMouseUp(const LLF::Message& msg) {
    // The pressed state is read before Control::OnMouseUp below, which handles the release.
    if (IsPressed() && IsActive()) {
        if (url_.empty())
            LLF::Log::GetInstance().Print("Warning: Hyper-label %s has no url to open.",
                                          LLF::ToUtf8(GetName()).c_str());
        else if (!OpenUrl(url_))
            LLF::Log::GetInstance().Print("Error: Can't open address \"%s\"", LLF::ToUtf8(url_).c_str());
        Color normal, over, pressed, disabled;
        GetTextColors(normal, over, pressed, disabled);
        // The normal and over colours both become the pressed colour; the disabled colour keeps
        // its value.
        SetTextColors(pressed, pressed, pressed, disabled);
        Send(LLF::Message(this, HyperLabelMsg::Clicked, 0, 0, 0, GetName()));
        PlaySound(u"soundName");
    }
    Control::OnMouseUp(msg);
}

const PropertyTable<Control>& HyperLabel::Properties() {
    const WString group = u"HyperLabel properties";
    auto url = ValueRow<HyperLabel, WString>(u"url", group, u"URL", &HyperLabel::url_, &HyperLabel::SetUrl);
    // A missing or rejected url only logs a warning; returning true lets loading go on.
    url.load = [read = url.load, name = url.xmlName](HyperLabel& h, LLF::XmlElement& e) {
        if (!e.FindAttribute(name))
            LLF::Log::GetInstance().PrintLine(u"Warning: The 'url' attribute is not set.");
        else if (!read(h, e))
            LLF::Log::GetInstance().PrintLine(u"Warning: Can't set url attribute.");
        return true;
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Label::Properties()).Rows<HyperLabel>({url}).EditorGroups({group});
    return table;
}

} // namespace HLF
