/*
 * Builds the tip window. LoadTutorial finds one "tutorial" element by id and turns its "text" and
 * "image" children into template labels and static images stacked from the top. It then sizes the
 * dialog, puts the checkbox and OK button along the bottom edge, positions the dialog and starts
 * its show effect. IsValid must run first: it fetches the checkbox that LoadTutorial measures and
 * places and that ReceiveMsg watches. A click on that checkbox becomes the "showTips" attribute of
 * the game configuration and is saved at once.
 */
#include "game/shell/GameTutorialDialog.h"

#include "engine/core/Log.h"
#include "engine/graphics/DrawParams.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Effect.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/XmlDocEx.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RR {

using HLF::Control;
using LLF::WString;
using LLF::XmlElement;

namespace {

// Pixel sizes. 400 is the side for a missing or "Auto" width or height. Text starts 32 below the
// top, and labels are 64 narrower than the dialog. 50 is only the height a label has before its
// text is measured. 30 is the gap above the bottom edge, 5 the gap between OK button and checkbox,
// and 32 the room added under the OK button when the height is automatic.
constexpr int kDefaultSide = 400;
constexpr int kTop = 32;
constexpr int kTextMargin = 64;
constexpr int kTextHeight = 50;
constexpr int kBottomGap = 30;
constexpr int kButtonGap = 5;
constexpr int kOkBottomMargin = 32;

LLF::Log& TheLog() {
    return LLF::Log::GetInstance();
}

// "Auto" and a missing attribute give 400.
int Side(const XmlElement* tip, const char16_t* name, bool& automatic) {
    // Any other text goes through ToInt and is clamped at 0, so "-20" gives 0; `automatic` tells
    // the caller which case applied.
    const WString value(tip->GetAttribute(name, u"400").GetValue());
    automatic = value == u"Auto";
    return automatic ? kDefaultSide : std::max(0, LLF::ToInt(value));
}

// The element of the game configuration at `path`, created as needed.
XmlElement* ConfigElement(HLF::Game& game, const WString& path) {
    // Walks the path one '/'-separated part at a time from the configuration root, taking the
    // existing child of that name or adding it; for "config/game/help" that is root, config, game,
    // help. The loop ends once `start` has passed the end of the path, after the last part.
    XmlElement* at = game.GetGameConfig().GetRoot();
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t end = std::min(path.find(u'/', start), path.size());
        const WString part = path.substr(start, end - start);
        XmlElement* next = at->FindChild(part);
        at = next ? next : at->AddChild(part);
        start = end + 1;
    }
    return at;
}

// The first child of `parent` whose "name" is `name`.
XmlElement* NamedChild(XmlElement* parent, const char16_t* name) {
    // Comment elements are skipped, only the first match counts, and a null parent gives null.
    if (parent)
        for (XmlElement* e : parent->Children())
            if (const LLF::XmlAttribute* n = e->FindAttribute(u"name");
                !e->IsComment() && n && n->GetValue() == name)
                return e;
    return nullptr;
}

// The widest line the label shows, in pixels at scale 1 (0 without a font).
int WidestLine(const HLF::Label& label) {
    const LLF::Font* font = label.GetFont();
    if (!font)
        return 0;
    LLF::TextParams params;
    params.scale = LLF::PointF(1, 1);
    const std::vector<WString>& lines = label.GetLines();
    int widest = 0;
    const auto measure = [&](const WString& line) {
        params.text = LLF::Trim(line, u" \r\n");
        widest = std::max(widest, font->GetTextWidth(params));
    };
    // A label that has not split its text into lines is measured on its whole text; every line is
    // trimmed of spaces and line breaks first, so trailing blanks do not widen the result.
    if (lines.empty())
        measure(label.GetText());
    for (const WString& line : lines)
        measure(line);
    return widest;
}

} // namespace

GameTutorialDialog::GameTutorialDialog() {
    SetTypeName(u"gametutorialdlg");
    SetName(u"GameTutorialDialog");
}

bool GameTutorialDialog::IsValid() {
    const char* cls = "GameTutorialDialog";
    // The checkbox pointer is stored inside the check, so it stays null when "OkButton" is missing
    // or the checkbox has another type; ListenTo then makes its clicks reach ReceiveMsg.
    if (!RequireChild(cls, u"OkButton", "Button") ||
        !(showTips_ = Require<HLF::Checkbox>(cls, u"ShowTutorsCheckbox", "Checkbox")))
        return false;
    ListenTo({showTips_});
    return Dialog::IsValid();
}

bool GameTutorialDialog::ReceiveMsg(const LLF::Message& msg) {
    // Only clicks of the stored checkbox are handled here; everything else, the OK button
    // included, goes to the base dialog.
    if (showTips_ && msg.GetSender() == showTips_ && msg.GetCode() == HLF::BUTTON_MSG_CLICKED) {
        if (HLF::Game* game = HLF::GetGame()) {
            XmlElement* help = ConfigElement(*game, u"config/game/help");
            // The checked state becomes the attribute's text through ToString; an existing
            // "showTips" is overwritten, otherwise one is added, so the element holds at most one.
            const WString value = LLF::ToString(showTips_->IsChecked());
            if (LLF::XmlAttribute* a = help->FindAttribute(u"showTips"))
                a->SetValue(value);
            else
                help->AddAttribute(u"showTips", value);
            if (!game->SaveConfig())
                TheLog().PrintLine(u"Error: GameTutorialDialog can't save the show-tips setting.");
        }
        // The click counts as handled even without a game or after a failed save, which only logs.
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

bool GameTutorialDialog::LoadTutorial(const WString& file, const WString& id) {
    HLF::XmlDocEx doc;
    if (!doc.Load(file))
        return false;
    // Nothing is added to the dialog before the tip is found, so every early false leaves it
    // unchanged; once the tip exists the method returns true, whatever children were left out.
    XmlElement* game = doc.GetRoot()->FindChild(u"game");
    XmlElement* tutorials = game ? game->FindChild(u"tutorials") : nullptr;
    if (!tutorials)
        return false;
    XmlElement* tip = nullptr;
    // The first non-comment "tutorial" whose "id" equals `id` is taken; later ones with the same
    // id are ignored.
    for (XmlElement* e : tutorials->Children())
        if (const LLF::XmlAttribute* a = e->FindAttribute(u"id");
            !e->IsComment() && e->GetName() == u"tutorial" && a && a->GetValue() == id) {
            tip = e;
            break;
        }
    if (!tip)
        return false;

    bool autoWidth = false, autoHeight = false;
    const int maxWidth = Side(tip, u"width", autoWidth);
    int height = Side(tip, u"height", autoHeight);
    const WString position(tip->GetAttribute(u"position", u"Auto").GetValue());
    // "allowSkip" defaults to true and "position" to "Auto".
    const bool allowSkip = tip->GetAttribute(u"allowSkip", true).GetBool();

    // The text template is read once, on the first text.
    HLF::XmlDocEx layout;
    XmlElement* templateLabel = nullptr;
    bool templateRead = false;
    // Loads the layout file only on the first call and remembers a missing template, so a tip with
    // many texts logs the missing "TemplateLabel" once. Each call makes a fresh label from the
    // template, or null when the made control is not a Label.
    const auto makeLabel = [&]() -> std::unique_ptr<HLF::Label> {
        if (!templateRead) {
            templateRead = true;
            if (layout.Load(kLayoutFile))
                templateLabel = NamedChild(layout.GetRoot()->FindChild(u"game"), u"TemplateLabel");
            if (!templateLabel)
                TheLog().PrintLine(u"Error: Can't find control TemplateLabel in " + WString(kLayoutFile) +
                                   u"; the texts of tutorial " + id + u" are left out.");
        }
        std::unique_ptr<Control> made =
            templateLabel ? HLF::ControlFactory::GetInstance().Create(templateLabel) : nullptr;
        if (!made || !made->Is<HLF::Label>())
            return nullptr;
        return std::unique_ptr<HLF::Label>(static_cast<HLF::Label*>(made.release()));
    };

    std::vector<Control*> content;
    std::vector<HLF::Label*> texts;
    int widest = 0;
    int y = kTop;
    for (XmlElement* e : tip->Children()) {
        if (e->IsComment())
            continue;
        // Both intervals default to 0 and are read for every element; elements other than "text"
        // and "image" add nothing to y.
        const int before = e->GetAttribute(u"intervalBefore", 0).GetInt();
        const int after = e->GetAttribute(u"intervalAfter", 0).GetInt();
        if (e->GetName() == u"text") {
            const LLF::XmlAttribute* value = e->FindAttribute(u"value");
            if (!value) {
                TheLog().PrintLine(u"Warning: Tutorial " + id +
                                   u" has a text without value; it is left out.");
                continue;
            }
            std::unique_ptr<HLF::Label> made = makeLabel();
            if (!made)
                continue;
            HLF::Label* label = AddChild(std::move(made));
            // The width is set before the text so the label wraps at width - 64 (a width of 440
            // gives 376-pixel labels); the height 50 is replaced right after by the measured text
            // height.
            label->SetSize(std::max(0, maxWidth - kTextMargin), kTextHeight);
            label->SetText(WString(value->GetValue()));
            // as tall as its wrapped text, so that no text reaches into what follows
            label->SetSize(label->GetSize().x, label->GetTextHeight());
            // Worked: with y at 32, intervalBefore 0, a 40-pixel text and intervalAfter 6, the
            // label sits at y 32 and the next element starts at 78.
            y += before;
            label->SetPos(0, float(y));
            y += label->GetTextHeight() + after;
            widest = std::max(widest, WidestLine(*label));
            content.push_back(label);
            texts.push_back(label);
        } else if (e->GetName() == u"image") {
            const LLF::XmlAttribute* source = e->FindAttribute(u"source");
            if (!source) {
                TheLog().PrintLine(u"Warning: Tutorial " + id +
                                   u" has an image without source; it is left out.");
                continue;
            }
            auto image = std::make_unique<HLF::StaticImage>();
            image->SetName(u"TutorImage");
            // An unknown image is reported by the image property.
            if (!image->SetImageByName(WString(source->GetValue())))
                continue;
            y += before;
            image->SetPos(0, float(y));
            y += image->GetSize().y + after;
            // Pictures count toward the widest content with their full width, texts with their
            // widest measured line.
            widest = std::max(widest, image->GetSize().x);
            content.push_back(AddChild(std::move(image)));
        }
    }

    HLF::Checkbox* box = showTips_;
    HLF::Button* ok = GetOkButton();
    // The "show tips" box is as wide as its text needs, in whatever language, and never narrower
    // than the layout made it.
    if (const LLF::Font* font = box ? box->GetFont() : nullptr) {
        LLF::TextParams params;
        params.scale = LLF::PointF(1, 1);
        params.text = box->GetText();
        // The needed width is the text's start offset, rounded up, plus the text width at scale 1,
        // plus 4 pixels; the box only ever grows.
        const int needed = int(std::ceil(box->GetTextPermanentOffset().x)) + font->GetTextWidth(params) + 4;
        if (needed > box->GetSize().x)
            box->SetSize(needed, box->GetSize().y);
    }
    // With a fixed height the width stays as given and the labels keep width - 64.
    int width = maxWidth;
    if (autoHeight) {
        // As narrow as the widest line or picture allows, but room for the buttons under it; the
        // texts keep their lines (they are no wider than before).
        int least = ok ? ok->GetSize().x : 0;
        if (allowSkip && box)
            least = std::max(least, box->GetSize().x);
        width = std::min(maxWidth, std::max(widest + 1, least) + kTextMargin);
        for (HLF::Label* label : texts)
            label->SetSize(std::max(0, width - kTextMargin), label->GetSize().y);
        // The height is where the stacked content ended, plus the checkbox and its 5-pixel gap
        // when it shows, plus the OK button and 32.
        height = y;
        if (allowSkip && box)
            height += box->GetSize().y + kButtonGap;
        if (ok)
            height += ok->GetSize().y + kOkBottomMargin;
    }
    SetSize(width, height);
    // The show effect scales about the centre the layout asked for, at the new size.
    SetTransformCenterRelative(GetTransformCenterRelative());
    // Content is centred horizontally only, so the y set while stacking stays.
    for (Control* c : content)
        c->CenterInParent(false, true);
    if (box) {
        // The checkbox is hidden for tips that cannot be skipped; when shown it always starts
        // checked.
        box->SetVisible(allowSkip);
        if (allowSkip) {
            box->SetChecked(true);
            box->CenterInParent(false, true);
            // The checkbox's bottom lands 30 pixels above the dialog's bottom edge.
            box->SetPos(box->GetPos().x, float(height - box->GetSize().y - kBottomGap));
        }
    }
    if (ok) {
        ok->CenterInParent(false, true);
        // With a shown checkbox the OK button ends 5 pixels above the checkbox's top; without it,
        // 30 pixels above the dialog's bottom edge.
        const float bottom =
            allowSkip && box ? box->GetPos().y - float(kButtonGap) : float(height - kBottomGap);
        ok->SetPos(ok->GetPos().x, bottom - float(ok->GetSize().y));
    }
    // Positioned only after the final size is known, so "Auto" centres the real window; any other
    // value is parsed by ToPointF.
    if (position == u"Auto")
        CenterInParent(true, true);
    else
        SetPos(LLF::ToPointF(position));
    // The show effect starts last, on the finished layout, and has no receiver.
    AddAndStartEffect(std::make_unique<HLF::Effect>(kEffectsFile, u"DialogShow", nullptr, 0));
    return true;
}

} // namespace RR
