/*
 * Runs a named effect: loads its settings and a list of modifiers from an XML file or text, then
 * drives them each frame. Start hands every modifier the target and registers the effect as its
 * receiver; Update ticks them, deletes the ones that finish and sends Finished once none remain.
 * With infiniteLoop the modifiers are kept, and Finish or Stop restarts them all instead of
 * sending anything. The effect owns its modifiers, and a copy clones them.
 */
#include "framework/animation/Effect.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/core/XmlDocEx.h"

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

Effect::Effect() = default;

// The delay is stored before loading, so a "startDelay" attribute in the effect's XML replaces it.
Effect::Effect(const WString& file, const WString& name, LLF::MessageReceiver* listener, uint32_t startDelay)
    : startDelay_(startDelay) {
    // An unknown name leaves the effect without modifiers: it finishes on its first update.
    [[maybe_unused]] const bool known = LoadFromFile(file, name);
    if (listener)
        AddReceiver(listener);
}

Effect::~Effect() {
    DeleteModifiers();
}

void Effect::DeleteModifiers() {
    for (Modifier* m : modifiers_)
        delete m;
    modifiers_.clear();
}

Modifier* Effect::GetModifier(size_t index) const {
    return index < modifiers_.size() ? modifiers_[index] : nullptr;
}

void Effect::AddModifier(std::unique_ptr<Modifier> modifier) {
    if (modifier)
        modifiers_.push_back(modifier.release()); // deleted with the effect or when finished
}

// With a pending delay, modifiers are set up here but only started by the Update call that uses up
// the delay.
void Effect::Start() {
    for (Modifier* m : modifiers_) {
        m->SetTarget(target_);
        m->AddReceiver(this);
        if (startDelay_ == 0)
            m->Start();
    }
    ApplyInitial();
    running_ = true;
    finished_ = false;
}

void Effect::ApplyInitial() {
    for (Modifier* m : modifiers_)
        m->ApplyInitial();
}

bool Effect::Update(uint32_t dt) {
    if (!running_ || finished_)
        return false;
    // The update that ends the delay only starts the modifiers and does not tick them. Example: a
    // delay of 100 with dt 40 leaves 60; a following dt of 70 sets it to 0 and starts every
    // modifier, which first advance on the next call.
    if (startDelay_ != 0) {
        if (dt < startDelay_) {
            startDelay_ -= dt;
        } else {
            startDelay_ = 0;
            for (Modifier* m : modifiers_)
                m->Start();
        }
        return true;
    }
    for (size_t i = 0; i < modifiers_.size(); ++i)
        modifiers_[i]->Update(dt);
    // Looping effects delete no modifiers; once all report finished, Finish restarts them through
    // Start.
    if (infiniteLoop_) {
        bool allFinished = true;
        for (const Modifier* m : modifiers_)
            allFinished = allFinished && m->IsFinished();
        if (allFinished)
            Finish(false);
        return true;
    }
    // Compacts in place, keeping the order of the unfinished modifiers while deleting the finished
    // ones.
    auto out = modifiers_.begin();
    for (auto it = modifiers_.begin(); it != modifiers_.end(); ++it) {
        if ((*it)->IsFinished())
            delete *it;
        else
            *out++ = *it;
    }
    modifiers_.erase(out, modifiers_.end());
    if (modifiers_.empty())
        Finish(false);
    return true;
}

// Unlike Stop, this also calls Finish(true) on each modifier still held.
void Effect::Finish(bool silent) {
    running_ = false;
    finished_ = true;
    if (infiniteLoop_) {
        Start();
        return;
    }
    for (Modifier* m : modifiers_)
        m->Finish(true);
    if (!silent)
        Send(LLF::Message(this, EffectMsg::Finished));
}

void Effect::Stop(bool silent) {
    running_ = false;
    finished_ = true;
    if (infiniteLoop_) {
        Start();
        return;
    }
    if (!silent)
        Send(LLF::Message(this, EffectMsg::Finished));
}

bool Effect::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"name"))
        name_ = WString(a->GetValue());
    // The current delay is the default, so a missing attribute keeps what the constructor set.
    startDelay_ = Modifier::ReadMilliseconds(element, u"startDelay", startDelay_);
    if (const LLF::XmlAttribute* a = element->FindAttribute(u"infiniteLoop"))
        infiniteLoop_ = a->GetBool();
    // Each child, comments included, goes to the factory; a null result is dropped by AddModifier.
    for (XmlElement* child : element->Children())
        AddModifier(ModifierFactory::GetInstance().Create(child));
    return true;
}

bool Effect::LoadFromFile(const WString& file, const WString& name) {
    XmlDocEx doc;
    if (!doc.Load(file)) {
        LLF::Log::GetInstance().Print("Error: Can't open effects file \"%s\"", LLF::ToUtf8(file).c_str());
        return false;
    }
    XmlElement* root = doc.GetFirstRootElement();
    if (!root) {
        LLF::Log::GetInstance().Print("Error: Effects file \"%s\" don't have root item.",
                                      LLF::ToUtf8(file).c_str());
        return false;
    }
    // Only the first root's direct children are searched; the first non-comment one whose name
    // matches is loaded, and no match gives false without a log line.
    for (XmlElement* e : root->Children()) {
        const LLF::XmlAttribute* n = e->FindAttribute(u"name");
        if (!e->IsComment() && n && n->GetValue() == name)
            return LoadFromXml(e);
    }
    return false;
}

bool Effect::LoadFromText(const WString& text) {
    XmlDocEx doc;
    if (!doc.Parse(text)) {
        LLF::Log::GetInstance().PrintLine(u"Error: Can't assign effect XML text");
        return false;
    }
    XmlElement* root = doc.GetFirstRootElement();
    if (!root) {
        LLF::Log::GetInstance().PrintLine(u"Error: Effects XML doesn't have \"effect\" item.");
        return false;
    }
    return LoadFromXml(root);
}

Effect::Effect(const Effect& other)
    : LLF::MessageSender(other), LLF::MessageReceiver(other), target_(other.target_),
      finished_(other.finished_), running_(other.running_), infiniteLoop_(other.infiniteLoop_),
      name_(other.name_), startDelay_(other.startDelay_) {
    // Each modifier is cloned so the two effects never delete the same object.
    for (const Modifier* m : other.modifiers_)
        modifiers_.push_back(m->Clone());
}

} // namespace HLF
