#pragma once
// A label that opens a web or mail address when clicked, and from then on keeps its pressed
// ("visited") colour in every state but disabled.
//
// XML element "hyperlabel": everything a label reads, then "url". Only http, https and mailto
// addresses are accepted; the address is handed to the desktop without a shell.
#include "framework/widgets/Label.h"

#include <functional>

namespace HLF {

// A hyper-label sends the label's codes.
using HyperLabelMsg = LabelMsg;

class HyperLabel : public Label {
    LLF_OBJECT(HyperLabel, Label)
public:
    using UrlOpener = std::function<bool(const LLF::WString&)>;

    HyperLabel();

    // "HyperLabel: Name: " + name + " Text: " + display text.
    LLF::WString Dump() const override;
    // Opens the address, turns the normal, mouse-over and pressed colours into the pressed one,
    // sends HyperLabelMsg::Clicked and plays "soundName"; then the control's mouse up.
    void OnMouseUp(const LLF::Message& msg) override;
    // A missing or refused "url" is logged as a warning. Editor: "HyperLabel properties" (URL),
    // then the label's groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<HyperLabel>(); }

    virtual LLF::WString GetUrl() const { return url_; }
    // False (nothing changes) for an empty address or one that is not http, https or mailto.
    virtual bool SetUrl(const LLF::WString& url);

    // An http://, https:// or mailto: address (any case) without control characters.
    static bool IsWebAddress(const LLF::WString& address);
    // How a click hands the address on (by default LLF::OS_OpenWithShell); an empty function
    // restores the default. Tests replace it.
    static void SetUrlOpener(UrlOpener opener);

private:
    LLF::WString url_;
};

} // namespace HLF
