// The layout check: every shipped layout (dialogs, menus, the map, the store, the scene and
// mini-game screens, the tips, the editor's own dialogs) built on the game's data folder with its
// real fonts and pictures, placed where the game puts it on the 800 x 600 screen, and measured:
// - text that does not fit its control, with the control's font and wrapping (a button's text
//   must stay on the button's face, not only inside its box), for the layout's own texts and for
//   the texts the code writes into the control (names, rules, scene titles);
// - clickable controls on top of each other, and text running under a clickable control;
// - controls reaching off the screen;
// - on the map, marker texts under anything drawn after them (another marker, the bottom panel);
// - pictures, fonts or parts that do not load (any error or warning line while building).
// Every finding names the layout, the control and the overflow in pixels; any finding fails.
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/XmlDocEx.h"
#include "framework/editor/Editor.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/HyperLabel.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/Scroll.h"
#include "framework/widgets/Slider.h"
#include "game/minigames/MiniGame.h"
#include "game/scenes/SceneSeek.h"
#include "game/shell/GameStoreDialog.h"
#include "game/shell/GameTutorialDialog.h"
#include "game/shell/ShellDialogs.h"
#include "tests/game/BuiltDataGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

using HLF::Control;
using LLF::Rect;
using LLF::WString;

constexpr Rect kScreen{0, 0, 800, 600};

std::string U8(const WString& s) {
    return LLF::ToUtf8(s);
}

// ------------------------------------------------------------------ what a layout is made of

// One control of a layout document: the element at `path` (`name` empty), or the child element
// called `name` under the element at `path`; added to the control of the layout called `into`
// (the screen when empty) and moved by `at`.
struct Part {
    Part(WString f, WString p, WString n = {}, WString i = {}, LLF::Point a = {})
        : file(std::move(f)), path(std::move(p)), name(std::move(n)), into(std::move(i)), at(a) {}
    WString file;
    WString path;
    WString name;
    WString into;
    LLF::Point at;
};

// Texts the code writes into a control of the layout at run time.
struct Texts {
    WString control;
    std::vector<WString> texts;
};

struct Layout {
    std::string title;
    std::vector<Part> parts;
    std::vector<Texts> texts;
    // Runs after the parts are built, as the code that opens the screen would (a catalogue, a tip).
    std::function<void(Control& screen)> open;
    // Texts (by control name) that nothing drawn after them may cover.
    std::vector<WString> uncovered = {};
};

// ------------------------------------------------------------------ measuring

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

Box ToBox(const Rect& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}
Box Moved(Box b, LLF::PointF by) {
    const int dx = int(std::floor(by.x)), dy = int(std::floor(by.y));
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}
Box Intersection(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// How far `inner` reaches out of `outer`, the worst side first ("right 12"); 0 when inside.
std::pair<int, std::string> Overflow(const Box& inner, const Box& outer) {
    std::pair<int, std::string> worst{0, ""};
    for (auto [px, side] : {std::pair<int, const char*>{outer.left - inner.left, "left"},
                            {inner.right - outer.right, "right"},
                            {outer.top - inner.top, "top"},
                            {inner.bottom - outer.bottom, "bottom"}})
        if (px > worst.first)
            worst = {px, side};
    return worst;
}

Box AbsoluteBox(const Control& c) {
    const LLF::PointF p = c.GetAbsolutePos();
    const LLF::Point s = c.GetSize();
    return {int(std::floor(p.x)), int(std::floor(p.y)), int(std::floor(p.x)) + s.x,
            int(std::floor(p.y)) + s.y};
}

// Where the text is drawn in the control's own pixels, as TextProperty draws it: the lines
// aligned in the box less the sides, moved by the permanent offset and, for a button, by the
// press shift. Empty without a font or text.
Box TextBox(const Control& c, const HLF::TextProperty& text) {
    const LLF::Font* font = text.GetFont();
    if (!font)
        return {};
    std::vector<WString> lines;
    int interval = 0;
    const auto* wrapped = dynamic_cast<const HLF::WrappedTextProperty*>(&text);
    if (wrapped && wrapped->GetMultiline()) {
        lines = wrapped->GetLines();
        interval = wrapped->GetInterval();
    } else {
        lines = {text.GetText()};
    }
    if (std::all_of(lines.begin(), lines.end(), [](const WString& l) { return l.empty(); }))
        return {};
    LLF::TextParams params;
    const int lineHeight = font->GetHeight(params);
    const int n = int(lines.size());
    const int block = n * lineHeight + (n - 1) * interval;
    const LLF::Point size = c.GetSize();
    const HLF::Sides sides = c.GetSidesOffset();
    const int width = size.x - sides.left - sides.right;
    const int height = size.y - sides.top - sides.bottom;
    const int align = text.GetAlignment();
    int top = sides.top;
    if (!(align & HLF::ALIGN_TOP) && (align & HLF::ALIGN_BOTTOM))
        top += height - block;
    else if (!(align & HLF::ALIGN_TOP) && (align & HLF::ALIGN_VCENTER))
        top += int(std::trunc(float(height) / 2 - float(block) / 2));
    Box box{1 << 30, top, -(1 << 30), top + block};
    for (const WString& line : lines) {
        params.text = line;
        const int w = font->GetTextWidth(params);
        int x = sides.left;
        if (!(align & HLF::ALIGN_LEFT) && (align & HLF::ALIGN_RIGHT))
            x += width - w;
        else if (!(align & HLF::ALIGN_LEFT) && (align & HLF::ALIGN_HCENTER))
            x += int(std::trunc(float(width) / 2 - float(w) / 2));
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + w);
    }
    box = Moved(box, text.GetTextPermanentOffset());
    if (c.Is<HLF::Button>()) {
        const LLF::PointF shift = text.GetTextPressShift();
        box.right += std::max(0, int(std::ceil(shift.x)));
        box.bottom += std::max(0, int(std::ceil(shift.y)));
    }
    return box;
}

// The face of a button picture, in the button's pixels: the columns as tall as the tallest (the
// flat middle, off the rounded ends) and the rows at least 90% as wide as the widest, counting the
// pixels at least half opaque in the normal cell (not the drop shadow).
Box ButtonFace(const LLF::Image& image, LLF::PointF offset) {
    const Rect frame = image.GetFrameRect(0, 0);
    std::vector<int> columns(size_t(frame.width), 0), rows(size_t(frame.height), 0);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (image.GetPixel(frame.x + x, frame.y + y).a >= 128) {
                ++columns[size_t(x)];
                ++rows[size_t(y)];
            }
    // the first and one past the last index whose count reaches `percent` of the largest
    const auto span = [](const std::vector<int>& counts, int percent) {
        const int most = *std::max_element(counts.begin(), counts.end());
        int first = -1, last = -1;
        for (int i = 0; i < int(counts.size()); ++i)
            if (most > 0 && counts[size_t(i)] * 100 >= most * percent) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return std::pair<int, int>{first, last + 1};
    };
    const auto [left, right] = span(columns, 100);
    const auto [top, bottom] = span(rows, 90);
    return Moved(Box{left, top, right, bottom}, offset);
}

bool IsClickable(const Control& c) {
    if (c.IsActionsInvisible())
        return false;
    return c.Is<HLF::Button>() || c.Is<HLF::Slider>() || c.Is<HLF::Scroll>() || c.Is<HLF::Listbox>() ||
           c.Is<HLF::Edit>() || c.Is<HLF::HyperLabel>();
}

bool IsAncestor(const Control* maybe, const Control* of) {
    for (const Control* p = of ? of->GetParent() : nullptr; p; p = p->GetParent())
        if (p == maybe)
            return true;
    return false;
}

void Walk(Control& c, const std::function<void(Control&)>& fn) {
    fn(c);
    for (size_t i = 0; i < c.GetChildsCount(); ++i)
        Walk(*c.GetChild(i), fn);
}

// ------------------------------------------------------------------ the checker

class LayoutChecker {
public:
    LayoutChecker(std::string title, Control& screen) : title_(std::move(title)), screen_(screen) {}

    void CheckAll() {
        Walk(screen_, [&](Control& c) {
            if (&c == &screen_)
                return;
            CheckOnScreen(c);
            order_[&c] = order_.size();
            // a hidden control takes no clicks and draws over nothing
            if (IsClickable(c) && c.IsVisible())
                clickable_.push_back(&c);
        });
        // clickable controls inside clickable controls (a list's scroll bar) are parts of them
        std::erase_if(clickable_, [&](Control* c) {
            return std::any_of(clickable_.begin(), clickable_.end(),
                               [&](Control* other) { return IsAncestor(other, c); });
        });
        for (size_t i = 0; i < clickable_.size(); ++i)
            for (size_t j = i + 1; j < clickable_.size(); ++j) {
                const Box both = Intersection(HitBox(*clickable_[i]), HitBox(*clickable_[j]));
                if (!both.Empty())
                    Add(*clickable_[i], "overlaps the clickable " + Name(*clickable_[j]),
                        std::min(both.right - both.left, both.bottom - both.top));
            }
        Walk(screen_, [&](Control& c) { CheckText(c); });
    }

    // The texts of the controls called `name` under anything visible drawn after them: a picture,
    // a button or another text.
    void CheckUncovered(const WString& name) {
        std::vector<Control*> drawn;
        Walk(screen_, [&](Control& c) {
            if (&c != &screen_ && Shown(c))
                drawn.push_back(&c);
        });
        for (Control* c : drawn) {
            auto* text = dynamic_cast<HLF::TextProperty*>(c);
            if (c->GetName() != name || !text)
                continue;
            const Box mine = Moved(TextBox(*c, *text), c->GetAbsolutePos());
            if (mine.Empty())
                continue;
            for (Control* other : drawn) {
                if (other == c || order_[other] < order_[c] || IsAncestor(other, c) || IsAncestor(c, other))
                    continue;
                Box theirs = AbsoluteBox(*other);
                if (auto* words = dynamic_cast<HLF::TextProperty*>(other); words && other->Is<HLF::Label>())
                    theirs = Moved(TextBox(*other, *words), other->GetAbsolutePos());
                else if (!other->IsRenderable() || !dynamic_cast<HLF::ImageProperty*>(other))
                    continue;
                const Box both = Intersection(mine, theirs);
                if (!both.Empty())
                    Add(*c, "text \"" + U8(text->GetText()) + "\" is covered by " + Name(*other),
                        std::min(both.right - both.left, both.bottom - both.top));
            }
        }
    }

    // Writes each text into the control and checks it, then puts the layout's text back.
    // `texts.control` is a control's name, or names from the outer to the inner separated by "/".
    void CheckTexts(const Texts& texts) {
        Control* c = &screen_;
        for (size_t from = 0; c && from <= texts.control.size();) {
            const size_t end = std::min(texts.control.find(u'/', from), texts.control.size());
            c = c->FindControl(texts.control.substr(from, end - from));
            from = end + 1;
        }
        if (!c) {
            findings_.push_back(title_ + ": no control " + U8(texts.control) + " for the code's texts");
            return;
        }
        auto* text = dynamic_cast<HLF::WrappedTextProperty*>(c);
        if (!text) {
            findings_.push_back(title_ + ": " + Name(*c) + " has no text for the code to write");
            return;
        }
        const WString kept = text->GetSourceText();
        for (const WString& t : texts.texts) {
            text->SetText(t);
            CheckText(*c);
        }
        text->SetText(kept);
    }

    // In the order found, each once (the map's markers share their names).
    std::vector<std::string> Findings() const {
        std::vector<std::string> once;
        for (const std::string& f : findings_)
            if (std::find(once.begin(), once.end(), f) == once.end())
                once.push_back(f);
        return once;
    }

private:
    std::string Name(const Control& c) const {
        std::string path;
        for (const Control* p = &c; p && p != &screen_; p = p->GetParent())
            path = U8(p->GetName()) + (path.empty() ? "" : "/" + path);
        return path;
    }
    void Add(const Control& c, const std::string& what, int px) {
        std::ostringstream s;
        s << title_ << ": " << Name(c) << " " << what << " by " << px << " px";
        findings_.push_back(s.str());
    }
    // Visible itself and all the way up to the screen.
    bool Shown(const Control& c) const {
        for (const Control* p = &c; p && p != &screen_; p = p->GetParent())
            if (!p->IsVisible())
                return false;
        return true;
    }
    static Box HitBox(const Control& c) {
        const HLF::Sides s = c.GetSidesOffset();
        Box b = AbsoluteBox(c);
        return {b.left + s.left, b.top + s.top, b.right - s.right, b.bottom - s.bottom};
    }

    void CheckOnScreen(const Control& c) {
        if (c.GetSize().x <= 0 || c.GetSize().y <= 0)
            return;
        for (const Control* p = c.GetParent(); p && p != &screen_; p = p->GetParent())
            if (Overflow(AbsoluteBox(*p), ToBox(kScreen)).first > 0)
                return; // reported with its parent
        if (auto [px, side] = Overflow(AbsoluteBox(c), ToBox(kScreen)); px > 0)
            Add(c, "reaches off the screen at the " + side, px);
    }

    void CheckText(Control& c) {
        if (!c.Is<HLF::Label>() && !c.Is<HLF::Button>())
            return;
        auto& text = dynamic_cast<HLF::TextProperty&>(c);
        const std::string quoted =
            "text \"" + U8(dynamic_cast<HLF::WrappedTextProperty&>(c).GetSourceText()) + "\"";
        if (!text.GetFont()) {
            if (!text.GetText().empty())
                findings_.push_back(title_ + ": " + Name(c) + " has a " + quoted + " but no font");
            return;
        }
        const Box drawn = TextBox(c, text);
        if (drawn.Empty())
            return;
        // where the text may go: the face of a button's picture, the box of anything else (a
        // checkbox's picture is only the box beside its text)
        Box room{0, 0, c.GetSize().x, c.GetSize().y};
        std::string where = "its box";
        const auto* image = dynamic_cast<const HLF::ImageProperty*>(&c);
        if (c.Is<HLF::Button>() && !c.Is<HLF::Checkbox>() && image && image->GetImage()) {
            room = ButtonFace(*image->GetImage(), image->GetImagePermanentOffset());
            where = "the button's face";
        }
        if (auto [px, side] = Overflow(drawn, room); px > 0)
            Add(c, quoted + " runs past the " + side + " of " + where, px);
        // a label's text under a clickable control drawn after it, or over one drawn before it
        // while taking its clicks (a count on a button that lets clicks through is fine)
        if (!c.Is<HLF::Label>())
            return;
        const LLF::PointF at = c.GetAbsolutePos();
        const Box absolute = Moved(drawn, at);
        for (Control* other : clickable_) {
            if (other == &c || IsAncestor(other, &c) || IsAncestor(&c, other))
                continue;
            const bool under = order_[other] > order_[&c];
            if (!under && c.IsActionsInvisible())
                continue;
            const Box both = Intersection(absolute, HitBox(*other));
            if (!both.Empty())
                Add(c,
                    quoted + (under ? " runs under the clickable " : " covers the clickable ") + Name(*other),
                    std::min(both.right - both.left, both.bottom - both.top));
        }
    }

    std::string title_;
    Control& screen_;
    std::vector<Control*> clickable_;
    std::map<const Control*, size_t> order_; // drawing order: later is on top
    std::vector<std::string> findings_;
};

// ------------------------------------------------------------------ the shipped layouts

// The attribute values of the elements `element` anywhere in a document of the data folder.
std::vector<std::map<WString, WString>> ElementsOf(const WString& file, const WString& element) {
    std::vector<std::map<WString, WString>> found;
    HLF::XmlDocEx doc; // with the texts of the game's language
    if (!doc.Load(file))
        return found;
    std::function<void(LLF::XmlElement*)> walk = [&](LLF::XmlElement* e) {
        if (e->GetName() == element) {
            std::map<WString, WString> attrs;
            for (auto* a : e->Attributes())
                attrs[WString(a->GetName())] = WString(a->GetValue());
            found.push_back(std::move(attrs));
        }
        for (auto* c : e->Children())
            walk(c);
    };
    walk(doc.GetRoot());
    return found;
}

// Where the mover of the effect `name` in the game's effects leaves a control; null without one.
std::optional<LLF::Point> EffectEnd(const WString& name) {
    LLF::XmlDoc doc;
    LLF::XmlElement* effects =
        doc.Load(u"scripts/effects.xml") ? doc.GetRoot()->FindChild(u"effects") : nullptr;
    if (!effects)
        return std::nullopt;
    for (auto* effect : effects->Children())
        if (effect->GetName() == u"effect" && WString(effect->GetAttribute(u"name", u"").GetValue()) == name)
            if (LLF::XmlElement* mover = effect->FindChild(u"mover"))
                return mover->GetAttribute(u"endPosition", LLF::Point()).GetPoint();
    return std::nullopt;
}

class LayoutCheck : public RRTest::BuiltDataGame {
protected:
    static void SetUpTestSuite() {
        BuiltDataGame::SetUpTestSuite();
        RR::RegisterShellDialogPrototypes();
    }
    void SetUp() override {
        StartGame({{u"scripts/images.xml", u"CURSORS"},
                   {u"scripts/images.xml", u"GUI"},
                   {u"scripts/images.xml", u"MAINMENU"},
                   {u"scripts/images.xml", u"SCENES"},
                   {u"scripts/fonts.xml", u"GUI"},
                   {u"scripts/sounds.xml", u"GUI"},
                   {u"scripts/musics.xml", u"MAIN"}},
                  u"ANNA");
        ASSERT_TRUE(HLF::Editor::GetInstance().Init());
        log.Clear();
    }
    void DropTestControls() override {
        if (screen_)
            game->GetGameLayer()->RemoveChild(screen_);
        screen_ = nullptr;
        HLF::Editor::GetInstance().Release();
        game->FlushDeleteLater();
    }

    WString Str(const char16_t* key) const { return game->GetStringVar(key); }
    static WString Replaced(WString text, const WString& mark, const WString& with) {
        if (const size_t at = text.find(mark); at != WString::npos)
            text.replace(at, mark.size(), with);
        return text;
    }

    std::vector<Layout> Layouts() const {
        const WString dialogs = u"scripts/dialogs/";
        const LLF::Point inProfiles{160, 70}; // dialogs that open inside the players dialog
        std::vector<Layout> all = {
            {"options",
             {{dialogs + u"dlg_options.xml", u"", u""}},
             {{u"LanguageButton", LanguageNames()}},
             {}},
            {"players", {{dialogs + u"dlg_profiles.xml", u"", u""}}, {}, {}},
            {"new player (players)",
             {{dialogs + u"dlg_profilenew.xml", u"", u"", u"", inProfiles}},
             {{u"LimitLabel", {u"16 / 16"}}},
             {}},
            {"new player (main menu)",
             {{dialogs + u"dlg_profilenewmm.xml", u"", u""}},
             {{u"LimitLabel", {u"16 / 16"}}},
             {}},
            {"delete player",
             {{dialogs + u"dlg_message.xml", u"game/profiledelete/messagedlg", u"", u"", inProfiles}},
             // the question names the player: the longest name, in wide letters
             {{u"TextLabel", {Replaced(Str(u"dlg_profiledelete_text"), u"%s", u"WWWWWWWWWWWWWWWW")}}},
             {}},
            {"message", {{dialogs + u"dlg_message.xml", u"game/message/messagedlg", u""}}, {}, {}},
            {"quit question", {{dialogs + u"dlg_message.xml", u"game/quitconfirm/messagedlg", u""}}, {}, {}},
            {"new voyage question",
             {{dialogs + u"dlg_message.xml", u"game/newvoyage/messagedlg", u""}},
             {},
             {}},
            {"ending",
             {{dialogs + u"dlg_ending.xml", u"game", u"EndingDlg"}},
             {{u"StatsLabel",
               {Str(u"dlg_ending_stats_time") + u" 23 " + Str(u"dialog_levelcomplete_stats_time_hours") +
                u" 59 " + Str(u"dialog_levelcomplete_stats_time_mins") + u" 59 " +
                Str(u"dialog_levelcomplete_stats_time_secs") + u" " + Str(u"dlg_ending_stats_gold") +
                u" 99,999 " + Str(u"dlg_ending_stats_hints") + u" 999"}}},
             {}},
            {"enter name", {{dialogs + u"dlg_entername.xml", u"", u""}}, {}, {}},
            {"in-game menu", {{dialogs + u"dlg_ingamemenu.xml", u"game", u"InGameMenuDlg"}}, {}, {}},
            {"level complete",
             {{dialogs + u"dlg_levelcomplete.xml", u"game", u"LevelCompleteDlg"}},
             {{u"StatsLabel",
               // the longest lines, one a line as the dialog writes them: none may wrap
               {Str(u"dialog_levelcomplete_stats_fastestsearch") + u" " +
                    Str(u"dialog_levelcomplete_stats_time_undersec") + u"\n" +
                    Str(u"dialog_levelcomplete_stats_hintsused") + u" 99\n" +
                    Str(u"dialog_levelcomplete_stats_difffound") + u" 12/12\n" +
                    Str(u"dialog_levelcomplete_stats_goldearnedtotal") + u" " + game->FormatNumber(12500) +
                    u"\n" + Str(u"dialog_levelcomplete_stats_timetotal") + u" 23 " +
                    Str(u"dialog_levelcomplete_stats_time_hours") + u" 59 " +
                    Str(u"dialog_levelcomplete_stats_time_mins") + u"\n" +
                    Str(u"dialog_levelcomplete_stats_slowestsearch") + u" 59 " +
                    Str(u"dialog_levelcomplete_stats_time_mins") + u" 59 " +
                    Str(u"dialog_levelcomplete_stats_time_secs"),
                Str(u"dialog_levelcomplete_stats_leveltime") + u" 59 " +
                    Str(u"dialog_levelcomplete_stats_time_mins") + u" 59 " +
                    Str(u"dialog_levelcomplete_stats_time_secs") + u" " +
                    Str(u"dialog_levelcomplete_stats_timetotal") + u" 23 " +
                    Str(u"dialog_levelcomplete_stats_time_hours") + u" 59 " +
                    Str(u"dialog_levelcomplete_stats_time_mins") + u" " +
                    Str(u"dialog_levelcomplete_stats_goldearned") + u" " + game->FormatNumber(1250) + u" " +
                    Str(u"dialog_levelcomplete_stats_goldearnedtotal") + u" " + game->FormatNumber(12500)}}},
             {}},
            {"power-ups",
             {{dialogs + u"dlg_powerups.xml", u"game", u"PowerupsDlg"},
              {dialogs + u"dlg_powerups.xml", u"game", u"PowerupItem", u"PowerupsDlg"}},
             {{u"NameLabel", StoreNames()}},
             [](Control& screen) {
                 // with items, the dialog drops what it says when nothing is owned
                 for (const char16_t* name : {u"EmptyLabel", u"StoreButton"})
                     if (Control* part = screen.FindControl(name))
                         part->GetParent()->RemoveChild(part);
             }},
            {"power-ups, none owned", {{dialogs + u"dlg_powerups.xml", u"game", u"PowerupsDlg"}}, {}, {}},
            {"travel store",
             {{dialogs + u"dlg_gamestore.xml", u"game", u"TravelStoreDlg"}},
             {{u"InfoLabel", StoreInfos()},
              {u"GoldLabel", {Str(u"travelstore_gold") + game->FormatNumber(99999)}}},
             [](Control& screen) {
                 auto* store = dynamic_cast<RR::GameStoreDialog*>(screen.FindChild(u"TravelStoreDlg"));
                 ASSERT_NE(store, nullptr);
                 EXPECT_TRUE(store->LoadCatalogue(u"scripts/game/gamestore.xml"));
             }},
            {"main menu",
             {{dialogs + u"mainmenu.xml", u"mainmenu", u"welcome_label", u"", {0, 460}},
              {dialogs + u"mainmenu.xml", u"mainmenu", u"play_button", u"", {0, 460}},
              {dialogs + u"mainmenu.xml", u"mainmenu", u"options_button", u"", {0, 460}},
              {dialogs + u"mainmenu.xml", u"mainmenu", u"quit_button", u"", {0, 460}}},
             // the longest name the new-player dialog takes, in wide letters
             {{u"welcome_label",
               {Str(u"mainmenu_label_welcome_front") + u"WWWWWWWWWWWWWWWW" +
                Str(u"mainmenu_label_welcome_end")}}},
             {}},
            {"scene ribbon",
             {{u"scripts/game/sceneribbon.xml", u"game", u"SceneRibbon"}},
             {{u"SceneRibbonLabel", SceneNames()}},
             {}},
            {"hidden-object screen",
             {{u"scripts/game/sceneseek_ui.xml", u"game", u"SceneSeek_UIHolder"}},
             {{u"sceneseek_ui_ribbon_top_name", RibbonNames()},
              {u"sceneseek_ui_itemstextlist/sceneseek_ui_itemname_01", ObjectNames()},
              {u"sceneseek_ui_bottom_goldcoins", {game->FormatNumber(99999)}},
              {u"sceneseek_ui_yellowline_time", {u"59:59"}}},
             {}},
            {"difference screen",
             {{u"scripts/game/scenemirror_ui.xml", u"game", u"SceneMirror_UIHolder"}},
             {{u"scenemirror_ui_diffleft_label", {Str(u"scenemirror_diff_left") + u"12/12"}},
              {u"scenemirror_ui_goldcoins_label", {game->FormatNumber(99999)}}},
             [](Control& screen) {
                 // where its show effect leaves the bottom panel
                 Control* panel = screen.FindControl(u"scenemirror_ui_bottom_panel");
                 ASSERT_NE(panel, nullptr);
                 const std::optional<LLF::Point> shown = EffectEnd(u"MirrorSceneBottomPanelShow");
                 ASSERT_TRUE(shown);
                 panel->SetPos(float(shown->x), float(shown->y));
             }},
            {"mini-game screen",
             {{u"scripts/game/minigame_ui.xml", u"game", u"MiniGame_UIHolder"}},
             {{u"minigame_title_label", MiniGameTexts(u"title")},
              {u"minigame_rules_label", MiniGameTexts(u"rules")}},
             {}},
        };
        // the barrels game on each shipped board, built by the game itself in its frame
        for (const RR::MiniGame::ShippedBoard& board : RR::MiniGame::ShippedBoards()) {
            if (board.game != u"barrels")
                continue;
            all.push_back(
                {"mini-game barrels, board " + U8(board.id), {}, {}, [id = board.id](Control& screen) {
                     std::unique_ptr<RR::MiniGame> barrels = RR::CreateMiniGame(u"barrels");
                     ASSERT_NE(barrels, nullptr);
                     EXPECT_TRUE(barrels->Load(id));
                     screen.AddChild(std::move(barrels));
                 }});
        }
        // the map of each episode: its markers at their places, named, with the full progress
        for (auto& episode : Episodes()) {
            Layout map{"map, " + U8(episode.first),
                       {{u"scripts/map/map.xml", u"game", u"map_background"},
                        {u"scripts/map/map_bottompanel.xml", u"game", u"map_bottompanel", u"map_background"}},
                       {{u"label_goldcoins_value", {game->FormatNumber(99999)}},
                        {u"label_gameprogress_value", {game->FormatPercent(100)}},
                        {u"label_sceneprogress", LockedTexts()}},
                       {},
                       {u"label_scenename", u"label_sceneprogress"}};
            for (auto& scene : episode.second)
                map.parts.push_back(
                    {u"scripts/map/map_scene.xml", u"game", u"map_scene", u"map_background", scene.second});
            std::vector<std::pair<WString, LLF::Point>> scenes = episode.second;
            map.open = [scenes,
                        progress = Str(u"map_scene_progress") + game->FormatPercent(100)](Control& screen) {
                Control* background = screen.FindChild(u"map_background");
                ASSERT_NE(background, nullptr);
                size_t i = 0;
                for (size_t k = 0; k < background->GetChildsCount() && i < scenes.size(); ++k) {
                    Control* marker = background->GetChild(k);
                    if (marker->GetName() != u"map_scene")
                        continue;
                    if (auto* name = dynamic_cast<HLF::Label*>(marker->FindChild(u"label_scenename")))
                        name->SetText(scenes[i].first);
                    if (auto* done = dynamic_cast<HLF::Label*>(marker->FindChild(u"label_sceneprogress"))) {
                        done->SetText(progress);
                        done->SetVisible(true);
                    }
                    ++i;
                }
                // the game keeps the bottom panel above the markers
                if (Control* panel = background->FindChild(u"map_bottompanel"))
                    panel->BringToFront();
            };
            all.push_back(std::move(map));
        }
        // every tip in the tip window
        for (auto& tip : ElementsOf(u"scripts/dialogs/tutorials.xml", u"tutorial")) {
            const WString id = tip[u"id"];
            all.push_back({"tip " + U8(id),
                           {{dialogs + u"dlg_tutorial.xml", u"game", u"GameTutorialDialog"}},
                           {},
                           [id](Control& screen) {
                               auto* dialog = dynamic_cast<RR::GameTutorialDialog*>(
                                   screen.FindChild(u"GameTutorialDialog"));
                               ASSERT_NE(dialog, nullptr);
                               EXPECT_TRUE(dialog->LoadTutorial(u"scripts/dialogs/tutorials.xml", id));
                           }});
        }
        // the editor's own dialogs
        for (const char16_t* file :
             {u"MainEditorDlg.xml", u"GUIEditorDlg.xml", u"WorkSpace_LoadDialog.xml",
              u"WorkSpace_SaveDialog.xml", u"MessageDlg.xml", u"EnterNameDlg.xml", u"ImageFileDlg.xml",
              u"AudioFileDlg.xml", u"GameStringsDlg.xml", u"GameImagesDlg.xml", u"GameSoundsDlg.xml"})
            all.push_back({"editor " + U8(file), {{WString(u"editor/") + file, u"", u""}}, {}, {}});
        return all;
    }

    // What the store's info line says about each item, with the longer of the reasons it gives.
    std::vector<WString> StoreInfos() const {
        std::vector<WString> infos;
        for (auto& item : ElementsOf(u"scripts/game/gamestore.xml", u"item"))
            infos.push_back(item[u"name"] + Str(u"travelstore_name_end") + u" " + item[u"description"] +
                            u" " + Str(u"travelstore_locked") + Str(u"map_scene_name_cabin") + u", " +
                            Str(u"map_scene_name_temple") + u".");
        return infos;
    }
    std::vector<WString> StoreNames() const {
        std::vector<WString> names;
        for (auto& item : ElementsOf(u"scripts/game/gamestore.xml", u"item"))
            names.push_back(item[u"name"]);
        return names;
    }
    // Each episode's scenes with their map names and marker places.
    std::vector<std::pair<WString, std::vector<std::pair<WString, LLF::Point>>>> Episodes() const {
        std::vector<std::pair<WString, std::vector<std::pair<WString, LLF::Point>>>> episodes;
        HLF::XmlDocEx doc;
        if (!doc.Load(u"scripts/game/gameflow.xml"))
            return episodes;
        LLF::XmlElement* line = doc.GetRoot()->FindElement(u"game/gameline");
        if (!line)
            return episodes;
        for (auto* episode : line->Children()) {
            if (episode->GetName() != u"episode")
                continue;
            std::vector<std::pair<WString, LLF::Point>> scenes;
            for (auto* scene : episode->Children())
                if (LLF::XmlElement* info = scene->FindChild(u"mapinfo"))
                    scenes.push_back({WString(info->GetAttribute(u"name", u"").GetValue()),
                                      info->GetAttribute(u"pos", LLF::Point()).GetPoint()});
            episodes.push_back({WString(episode->GetAttribute(u"id", u"").GetValue()), scenes});
        }
        return episodes;
    }
    // What each locked marker says: the map names of the scenes that open it.
    std::vector<WString> LockedTexts() const {
        std::vector<WString> texts;
        HLF::XmlDocEx doc;
        LLF::XmlElement* line =
            doc.Load(u"scripts/game/gameflow.xml") ? doc.GetRoot()->FindElement(u"game/gameline") : nullptr;
        for (auto* episode : line ? line->Children() : std::span<LLF::XmlElement* const>()) {
            std::map<WString, WString> names;
            for (auto* scene : episode->Children())
                if (LLF::XmlElement* info = scene->FindChild(u"mapinfo"))
                    names[WString(scene->GetAttribute(u"id", u"").GetValue())] =
                        WString(info->GetAttribute(u"name", u"").GetValue());
            for (auto* scene : episode->Children()) {
                LLF::XmlElement* specials = scene->FindChild(u"specials");
                const WString ids = specials
                                        ? WString(specials->GetAttribute(u"enableOnComplete", u"").GetValue())
                                        : WString();
                WString text;
                for (size_t from = 0; from < ids.size();) {
                    const size_t end = std::min(ids.find(u',', from), ids.size());
                    if (end > from)
                        text +=
                            (text.empty() ? WString() : WString(u", ")) + names[ids.substr(from, end - from)];
                    from = end + 1;
                }
                if (!text.empty())
                    texts.push_back(Str(u"map_scene_locked") + text);
            }
        }
        return texts;
    }
    std::vector<WString> SceneNames() const {
        std::vector<WString> names;
        for (auto& episode : Episodes())
            for (auto& scene : episode.second)
                names.push_back(scene.first);
        return names;
    }
    // The top ribbon of the hidden-object screen: the map name and the scene number, two lines.
    std::vector<WString> RibbonNames() const {
        std::vector<WString> names;
        for (const WString& name : SceneNames())
            names.push_back(name + u"\n" + Str(u"sceneseek_label_levelnum") + u"12");
        return names;
    }
    // Each language by its name, as the options' language button shows it.
    std::vector<WString> LanguageNames() const {
        std::vector<WString> names;
        for (const WString& language : game->GetLanguages())
            names.push_back(Str((u"language_name_" + language).c_str()));
        return names;
    }
    // The lines of the hidden-object scenes' lists, as the scene writes them at the start: each
    // name once, with the count when the scene hides more than one.
    std::vector<WString> ObjectNames() const {
        std::vector<WString> lines;
        std::error_code ec;
        for (const auto& folder : std::filesystem::directory_iterator("scenes", ec)) {
            LLF::XmlDoc doc;
            if (!doc.Load(LLF::FromUtf8((folder.path() / "scene.xml").string())))
                continue;
            std::map<WString, size_t> counts;
            std::function<void(const LLF::XmlElement*)> walk = [&](const LLF::XmlElement* e) {
                const WString type(e->GetAttribute(u"type", u"").GetValue());
                if (e->GetName() == u"object" && type != u"gold" && type != u"background" &&
                    type != u"staticobj")
                    ++counts[WString(e->GetAttribute(u"text", u"").GetValue())];
                for (const LLF::XmlElement* c : e->Children())
                    walk(c);
            };
            walk(doc.GetRoot());
            for (const auto& [name, count] : counts)
                lines.push_back(RR::SceneSeek::ListEntryText(name, count));
        }
        EXPECT_GT(lines.size(), 20u);
        return lines;
    }
    std::vector<WString> MiniGameTexts(const WString& what) const {
        std::vector<WString> texts;
        for (const char16_t* game : {u"barrels", u"cannonball", u"hidethetreasure", u"knots", u"puzzle"})
            texts.push_back(Str((u"minigame_" + WString(game) + u"_" + what).c_str()));
        return texts;
    }

    // Builds the layout on the game layer, opens it and measures it; the findings, with the log's
    // errors and warnings from the building.
    std::vector<std::string> Check(const Layout& layout) {
        log.Clear();
        std::vector<std::string> findings;
        auto holder = std::make_unique<Control>(u"screen");
        holder->SetSize(800, 600);
        screen_ = game->GetGameLayer()->AddChild(std::move(holder));
        for (const Part& part : layout.parts) {
            HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
            std::unique_ptr<Control> made = part.name.empty()
                                                ? factory.CreateFromFile(part.file, part.path)
                                                : factory.CreateFromFile(part.file, part.path, part.name);
            const std::string what = U8(part.file) + " " + U8(part.path) + " " + U8(part.name);
            if (!made) {
                findings.push_back(layout.title + ": " + what + " is not created");
                continue;
            }
            made->SetPos(made->GetPos().x + float(part.at.x), made->GetPos().y + float(part.at.y));
            Control* into = part.into.empty() ? screen_ : screen_->FindControl(part.into);
            if (!into) {
                findings.push_back(layout.title + ": no " + U8(part.into) + " for " + what);
                continue;
            }
            into->AddChild(std::move(made));
        }
        if (layout.open)
            layout.open(*screen_);
        LayoutChecker checker(layout.title, *screen_);
        checker.CheckAll();
        for (const Texts& texts : layout.texts)
            checker.CheckTexts(texts);
        for (const WString& name : layout.uncovered)
            checker.CheckUncovered(name);
        const std::vector<std::string> found = checker.Findings();
        findings.insert(findings.end(), found.begin(), found.end());
        for (const std::string& line : log.Lines())
            if (line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0)
                findings.push_back(layout.title + ": " + line);
        game->GetGameLayer()->RemoveChild(screen_);
        screen_ = nullptr;
        game->FlushDeleteLater();
        return findings;
    }

    Control* screen_ = nullptr;
};

// One layout with one fault of each kind, and one control of each kind that is right.
TEST_F(LayoutCheck, ReportsEachKindOfFaultWithTheControlAndThePixels) {
    const WString probe = uR"(<control name="Probe" pos="0,0" size="800,600">
        <button name="LongText" style="button" imageName="button_gold_medium" pos="10,10" text="Far too long for a button"/>
        <button name="Fine" style="button_small" imageName="button_gold_medium" pos="10,110" text="OK"/>
        <button name="Atop" style="button_small" imageName="button_gold_medium" pos="100,120" text="OK"/>
        <label name="Narrow" style="caption" pos="300,10" size="60,30" text="A caption"/>
        <label name="Wrapped" style="body" pos="300,60" size="200,20" text="Two lines of body text need more room"/>
        <label name="Under" style="caption" pos="10,200" size="300,30" text="A caption under a button"/>
        <button name="Cover" style="button_small" imageName="button_gold_small" pos="150,196" text="OK"/>
        <staticimage name="Off" imageName="coin" pos="790,590"/>
        <staticimage name="Lost" imageName="no_such_picture" pos="400,300"/>
        <label name="Covered" style="caption" pos="10,400" size="300,30" text="A caption under a coin"/>
        <staticimage name="Coin" imageName="coin" pos="40,404" actionsInvisible="true"/>
    </control>)";
    const std::vector<std::string> findings = Check(
        {"probe",
         {},
         {{u"Narrow", {u"A"}}},
         [&](Control& screen) { screen.AddChild(HLF::ControlFactory::GetInstance().CreateFromText(probe)); },
         {u"Covered"}});
    std::string all;
    for (const std::string& f : findings)
        all += "\n" + f;
    const auto has = [&](const std::string& a, const std::string& b) {
        return std::any_of(findings.begin(), findings.end(), [&](const std::string& f) {
            return f.find(a) != std::string::npos && f.find(b) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("probe: Probe/LongText text \"Far too long for a button\" runs past the",
                    "of the button's face by "))
        << all;
    EXPECT_TRUE(has("Probe/Narrow text \"A caption\" runs past the", "of its box by ")) << all;
    EXPECT_TRUE(has("Probe/Wrapped text", "runs past the bottom of its box by ")) << all;
    EXPECT_TRUE(has("Probe/Fine overlaps the clickable Probe/Atop by ", "px")) << all;
    EXPECT_TRUE(
        has("Probe/Under text \"A caption under a button\" runs under the clickable Probe/Cover", "px"))
        << all;
    EXPECT_TRUE(has("Probe/Off reaches off the screen at the right by ", "px")) << all;
    EXPECT_TRUE(has("probe: Error: Can't set image no_such_picture", "")) << all;
    EXPECT_TRUE(has("Probe/Covered text \"A caption under a coin\" is covered by Probe/Coin by ", "px"))
        << all;
    // the short text the code writes into a narrow label fits, and nothing else is reported
    EXPECT_EQ(findings.size(), 8u) << all;
}

TEST_F(LayoutCheck, EveryShippedLayoutFitsTheScreenAndItsTextsInEveryLanguage) {
    std::vector<std::string> findings;
    const std::vector<WString> languages = game->GetLanguages();
    EXPECT_GE(languages.size(), 2u);
    for (const WString& language : languages) {
        ASSERT_TRUE(game->SetLanguage(language));
        const std::vector<Layout> layouts = Layouts();
        EXPECT_GT(layouts.size(), 25u);
        for (const Layout& layout : layouts)
            for (const std::string& finding : Check(layout))
                findings.push_back(U8(language) + ", " + finding);
    }
    std::string report;
    for (const std::string& f : findings)
        report += "\n  " + f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << report;
}

} // namespace
