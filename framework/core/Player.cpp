/*
 * Wraps a pointer to one profile element taken from GameServices and reads or writes saved values
 * under it. Each value method splits its path into parts and walks child elements from the profile
 * element. SetVar creates missing elements, while the readers return false or an empty list on a
 * miss. Every value method needs a successful SetPlayer first, otherwise it logs an error and does
 * nothing. Save hands writing to GameServices.
 */
#include "framework/core/Player.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/GameServices.h"

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

namespace {

// The path's parts; empty parts (doubled or trailing separators) are skipped.
LLF::WStringList SplitPath(const WString& path) {
    // Both separators split the path; for example, "save//player\\" gives "save" and "player".
    LLF::WStringList parts;
    WString part;
    for (char16_t c : path) {
        if (c == u'/' || c == u'\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// An empty parts list returns `from` itself, so an empty path addresses the profile element. The
// walk stops with null at the first part that has no child.
const XmlElement* Walk(const XmlElement* from, const LLF::WStringList& parts) {
    for (const WString& p : parts) {
        from = from->FindChild(p);
        if (!from)
            return nullptr;
    }
    return from;
}

} // namespace

Player::Player(const WString& name) {
    SetPlayer(name);
}

bool Player::SetPlayer(const WString& name) {
    // An empty name takes the current profile; any other name is looked up among the profiles.
    profile_ = name.empty() ? GameServices().GetCurrentProfileElement() : GameServices().FindProfile(name);
    // Only an empty name while no current profile name is set fails without a log line.
    if (!profile_ && name.empty() && GameServices().GetCurrentProfileName().empty())
        return false; // no player is selected: a normal state, not an error
    if (!profile_) {
        LLF::Log::GetInstance().Print("Error: Player::SetPlayer - there is no player with name \"%s\"",
                                      LLF::ToUtf8(name).c_str());
        return false;
    }
    return true;
}

bool Player::SetVar(const WString& path, const WString& attribute, const WString& value) {
    if (!profile_) {
        LLF::Log::GetInstance().PrintLine(
            u"Error: Player::SetVar - Player is not selected to change his vars.");
        return false;
    }
    const LLF::WStringList parts = SplitPath(path);
    // Every part is checked before anything is created, so a bad part leaves the document
    // unchanged.
    for (const WString& p : parts)
        if (!LLF::IsValidXmlName(p)) {
            LLF::Log::GetInstance().Print(
                "Error: Player::SetVar - \"%s\" in path \"%s\" is not a valid XML name.",
                LLF::ToUtf8(p).c_str(), LLF::ToUtf8(path).c_str());
            return false;
        }
    // An empty attribute means the element's text, so it is not checked.
    if (!attribute.empty() && !LLF::IsValidXmlName(attribute)) {
        LLF::Log::GetInstance().Print(
            "Error: Player::SetVar - attribute name \"%s\" is not a valid XML name.",
            LLF::ToUtf8(attribute).c_str());
        return false;
    }
    XmlElement* e = profile_;
    // Missing elements are added on the way; for example, "a/b" with "a" present but not "b" adds
    // "b" under "a".
    for (const WString& p : parts) {
        XmlElement* next = e->FindChild(p);
        e = next ? next : e->AddChild(p);
    }
    if (attribute.empty()) {
        e->SetText(value);
    } else if (LLF::XmlAttribute* a = e->FindAttribute(attribute)) {
        a->SetValue(value);
    } else {
        e->AddAttribute(attribute, value);
    }
    return true;
}

bool Player::GetVar(const WString& path, const WString& attribute, WString& value) const {
    if (!profile_) {
        LLF::Log::GetInstance().PrintLine(u"Error: Player::GetVar - Player is not selected to get his vars.");
        return false;
    }
    // A missing element returns false without a log line.
    const XmlElement* e = Walk(profile_, SplitPath(path));
    if (!e)
        return false;
    // An empty attribute name reads the element's text, which mirrors SetVar.
    if (attribute.empty()) {
        value = WString(e->GetText());
        return true;
    }
    const LLF::XmlAttribute* a = e->FindAttribute(attribute);
    if (!a)
        return false;
    value = WString(a->GetValue());
    return true;
}

void Player::DelChildNodes(const WString& path) {
    if (!profile_) {
        LLF::Log::GetInstance().PrintLine(
            u"Error: Player::DelChildNodes - Player is not selected to change his vars.");
        return;
    }
    // Walk returns const; profile_ itself is not const, so the element may be changed.
    XmlElement* e = const_cast<XmlElement*>(Walk(profile_, SplitPath(path)));
    if (!e)
        return;
    // Removes children from the last to the first until none are left.
    while (e->GetChildCount() > 0)
        e->RemoveChildAt(e->GetChildCount() - 1);
}

LLF::WStringList Player::GetPathChilds(const WString& path) const {
    LLF::WStringList names;
    if (!profile_) {
        LLF::Log::GetInstance().PrintLine(
            u"Error: Player::GetPathChilds - Player is not selected to get his vars.");
        return names;
    }
    // A missing path gives an empty list, the same as an element with no children.
    if (const XmlElement* e = Walk(profile_, SplitPath(path)))
        for (const XmlElement* c : e->Children())
            if (!c->IsComment())
                names.emplace_back(c->GetName());
    return names;
}

LLF::WStringList Player::GetPathAttributes(const WString& path) const {
    LLF::WStringList names;
    if (!profile_) {
        LLF::Log::GetInstance().PrintLine(
            u"Error: Player::GetPathAttributes - Player is not selected to get his vars.");
        return names;
    }
    if (const XmlElement* e = Walk(profile_, SplitPath(path)))
        for (const LLF::XmlAttribute* a : e->Attributes())
            names.emplace_back(a->GetName());
    return names;
}

// Its result reports whether the game's configuration and profiles were written.
bool Player::Save() {
    return GameServices().SaveConfig();
}

} // namespace HLF
