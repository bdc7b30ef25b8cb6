/*
 * GameServices resolves to the installed object or to a leaked BasicGameServices. DeleteLaterQueue
 * owns controls until Flush. BasicGameServices keeps hover, popup, editor and profile state in
 * plain fields that tests set, and holds styles and profiles in two XmlDocEx documents.
 */
#include "framework/core/GameServices.h"

#include "engine/platform/AppWindow.h"
#include "framework/core/Control.h"
#include "framework/core/XmlDocEx.h"

#include <algorithm>

namespace HLF {

namespace {
IGameServices* g_installed = nullptr;

// Never destroyed: controls that outlive static destruction (factory prototypes) still reach it.
BasicGameServices& Fallback() {
    static BasicGameServices* fallback = new BasicGameServices();
    return *fallback;
}
} // namespace

IGameServices& GameServices() {
    return g_installed ? *g_installed : Fallback();
}

void SetGameServices(IGameServices* services) {
    g_installed = services;
}

float RandomFloat(float a, float b) {
    // r = 0 gives a and r = 32767 gives b; RandomFloat(0, 10) with r = 41 gives about 0.0125.
    return a + float(GameServices().Random()) / 32767.0f * (b - a);
}

// ---------------------------------------------------------------------------------------------

DeleteLaterQueue::~DeleteLaterQueue() {
    Flush();
}

void DeleteLaterQueue::Push(std::unique_ptr<Control> control) {
    if (control)
        queue_.push_back(std::move(control));
}

void DeleteLaterQueue::Flush() {
    while (!queue_.empty()) {
        std::vector<std::unique_ptr<Control>> batch;
        // The batch is swapped out before deleting, so controls that a destructor pushes land in
        // the emptied queue_ and are picked up on the next pass.
        batch.swap(queue_);
        batch.clear(); // the deletions may queue more
    }
}

// ---------------------------------------------------------------------------------------------

BasicGameServices::BasicGameServices()
    : styles_(std::make_unique<XmlDocEx>()), profiles_(std::make_unique<XmlDocEx>()) {
    // The profiles document starts with an empty "profiles" container, so FindProfile finds it
    // before anything is loaded.
    profiles_->GetRoot()->AddChild(u"profiles");
}

void BasicGameServices::DeleteLater(std::unique_ptr<Control> control) {
    deleteLater_.Push(std::move(control));
}

BasicGameServices::~BasicGameServices() {
    // Uninstalls itself so GameServices() cannot return a destroyed object.
    if (g_installed == this)
        g_installed = nullptr;
    // Flushed in the body, before any member is destroyed, so the queued controls are deleted
    // while every field still exists.
    deleteLater_.Flush();
}

const LLF::XmlDoc* BasicGameServices::GetStylesDoc() const {
    return styles_.get();
}

void BasicGameServices::ForgetControl(Control* control) {
    if (mouseOver_ == control)
        mouseOver_ = nullptr;
    if (popup_ == control)
        popup_ = nullptr;
    // Only while recording; the stored pointers refer to controls being destroyed and are only
    // compared.
    if (recordForgotten_)
        forgotten_.push_back(control);
}

int BasicGameServices::Random() {
    // Linear congruential step with bits 16 to 30 returned; from the default seed 1: 214013 +
    // 2531011 = 2745024, >> 16 = 41, so the first value is 41.
    seed_ = seed_ * 214013u + 2531011u;
    return int((seed_ >> 16) & 0x7fff);
}

bool BasicGameServices::IsInputMessage(const LLF::Message& msg) const {
    const LLF::MessageSender* input = inputSender_ ? inputSender_ : &LLF::AppWindow::GetInstance();
    return msg.GetSender() == input;
}

LLF::XmlElement* BasicGameServices::FindProfile(const LLF::WString& name) {
    LLF::XmlElement* profiles = profiles_->GetRoot()->FindChild(u"profiles");
    if (!profiles)
        return nullptr;
    for (LLF::XmlElement* p : profiles->Children()) {
        const LLF::XmlAttribute* n = p->FindAttribute(u"name");
        // Only non-comment "profile" elements match; with duplicate names the first is returned.
        if (!p->IsComment() && p->GetName() == u"profile" && n && n->GetValue() == name)
            return p;
    }
    return nullptr;
}

LLF::XmlElement* BasicGameServices::GetCurrentProfileElement() {
    return FindProfile(currentProfile_);
}

bool BasicGameServices::SaveConfig() {
    // An empty path counts as success without writing anything.
    return profilesPath_.empty() || profiles_->Save(profilesPath_);
}

} // namespace HLF
