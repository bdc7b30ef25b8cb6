#pragma once
// A handle on one player profile: reads and writes the profile's saved data as attributes (or
// text) of elements addressed by a path relative to the profile's element in the profiles
// document. Paths separate their parts with "/" or "\". Nothing is written to disk until Save.
//
// The handle keeps a raw pointer into the profiles document: it is valid while that profile
// element exists (re-create handles after deleting a profile or reloading the document).
//
// Names that would become element or attribute names are checked: a name that is not a valid
// XML name is refused with an error line, so the profiles file always stays readable.
#include "engine/core/Object.h"

namespace LLF {
class XmlElement;
}

namespace HLF {

// Where a player's own choices live in the profile (one attribute each, "true" or "false"); the
// settings checkboxes of the options and new-player dialogs write them (Checkbox "playerSetting").
inline constexpr const char16_t* kPlayerSettingsPath = u"save/player/settings";

class Player : public LLF::Object {
    LLF_OBJECT(Player, LLF::Object)
public:
    // SetPlayer(name).
    explicit Player(const LLF::WString& name = {});
    LLF::WString Dump() const override { return u"Player"; }

    // The profile of that name, or the current profile for an empty name. False with an error
    // line when there is none; false without a line for an empty name while no player is
    // selected (no player is a normal state).
    virtual bool SetPlayer(const LLF::WString& name);
    // Creates the path as needed and sets the attribute (or, for an empty attribute name, the
    // element's text).
    virtual bool SetVar(const LLF::WString& path, const LLF::WString& attribute, const LLF::WString& value);
    // False (without a log line) when the element or the attribute does not exist.
    virtual bool GetVar(const LLF::WString& path, const LLF::WString& attribute, LLF::WString& value) const;
    // Removes all children of the element at the path.
    virtual void DelChildNodes(const LLF::WString& path);
    // Names of the child elements (comments left out), in order.
    virtual LLF::WStringList GetPathChilds(const LLF::WString& path) const;
    virtual LLF::WStringList GetPathAttributes(const LLF::WString& path) const;
    // Writes configuration and profiles (the game's SaveConfig).
    [[nodiscard]] virtual bool Save();

    LLF::XmlElement* GetProfileElement() const { return profile_; }

private:
    LLF::XmlElement* profile_ = nullptr;
};

} // namespace HLF
