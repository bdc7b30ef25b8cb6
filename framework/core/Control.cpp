/*
 * A control is a node of the UI tree that owns its children, modifiers and effects through
 * unique_ptr; the order of the child list is the stacking order, with the last child on top. Each
 * frame, Update runs modifiers, then effects, then children, then the state machine. Draw composes
 * transforms and alpha into a DrawState that is passed down, and ProcessMessage routes messages
 * from the top child down with hit tests before handling mouse input itself. DeleteChild hands
 * removed children to GameServices().DeleteLater while busyDepth_ is above zero, and properties
 * load from and save to XML through one static PropertyTable.
 */
#include "framework/core/Control.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifier.h"
#include "framework/core/ErrorPolicy.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"
#include "framework/core/XmlDocEx.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

namespace HLF {

using LLF::Color;
using LLF::Message;
using LLF::Point;
using LLF::PointF;
using LLF::Rect;
using LLF::RectF;
using LLF::WString;
using LLF::XmlAttribute;
using LLF::XmlElement;

// Shared by all controls; DeleteChild reads it to choose between deferred and immediate deletion.
int Control::busyDepth_ = 0;

namespace {

// A name containing this prefix anywhere marks a workspace element, which an open editor shows and
// lets drag; the prefix is stripped when the name is saved.
constexpr char16_t kWorkspacePrefix[] = u"WSELEMENT_";
// Marks a style attribute whose style is applied or absent; ApplyStyle returns at once for this
// value.
constexpr char16_t kNoStyle[] = u"NoStyleNameDefined";

// Copies of child lists for routing, one per nesting level, reused so that routing a message
// does not allocate once the levels exist.
class ChildListCopy {
public:
    // Each live copy takes the next slot of the shared pool, and nested routing (a child routing
    // to its own children) takes deeper slots. The walk therefore goes over a list that does not
    // change while children add or remove siblings. Copies must end in reverse order of creation,
    // as scoped objects do, because the destructor frees the deepest slot.
    explicit ChildListCopy(const std::vector<std::unique_ptr<Control>>& children) {
        if (depth_ == pool_.size())
            pool_.emplace_back();
        list_ = &pool_[depth_++];
        for (const auto& c : children)
            list_->push_back(c.get());
    }
    // Clears the slot but keeps its capacity, so the next message routed at this depth reuses the
    // storage.
    ~ChildListCopy() {
        list_->clear();
        --depth_;
    }
    ChildListCopy(const ChildListCopy&) = delete;
    ChildListCopy& operator=(const ChildListCopy&) = delete;
    const std::vector<Control*>& Get() const { return *list_; }

private:
    static inline std::deque<std::vector<Control*>> pool_; // a deque keeps references stable
    static inline size_t depth_ = 0;
    std::vector<Control*>* list_;
};

bool IsMouseCode(int code) {
    return code == LLF::MSG_MOUSE_DOWN || code == LLF::MSG_MOUSE_MOVE || code == LLF::MSG_MOUSE_UP ||
           code == LLF::MSG_MOUSE_WHEEL || code == LLF::MSG_MOUSE_DBLCLICK;
}

// True only for workspace elements while the editor is open; the flag getters below then override
// the stored flags.
bool EditorShowsWorkspace(bool workspaceElement) {
    return workspaceElement && GameServices().IsEditorOpen();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

Control::Control() {
    InitDefaults();
}

Control::Control(const WString& name) {
    InitDefaults();
    SetName(name);
}

void Control::InitDefaults() {
    typeName_ = u"control";
    size_ = Point(100, 100);
    defCtrlColor_ = Color(164, 164, 164, 255);
}

// Children are moved to a local list, and each has parent_ cleared before it is destroyed, so its
// own UnlinkFromParent returns at once instead of searching a list being torn down. Afterwards the
// control unlinks itself from a parent that still lists it and is forgotten by GameServices.
Control::~Control() {
    modifiers_.clear();
    effects_.clear();
    std::vector<std::unique_ptr<Control>> children;
    children.swap(children_);
    for (auto& c : children) {
        c->parent_ = nullptr;
        c.reset();
    }
    UnlinkFromParent();
    GameServices().ForgetControl(this);
}

void Control::UnlinkFromParent() {
    if (!parent_)
        return;
    // Only reached when a control is destroyed while still listed (its owner is the list): the
    // entry is dropped without deleting twice.
    const size_t index = parent_->IndexOfChild(this);
    // release() gives up the parent's unique_ptr without deleting, because this object is already
    // being destroyed; erasing the emptied slot keeps no dangling entry in the list.
    if (index < parent_->children_.size()) {
        [[maybe_unused]] Control* self = parent_->children_[index].release();
        parent_->children_.erase(parent_->children_.begin() + std::ptrdiff_t(index));
        parent_->childrenChanged_ = true;
    }
    parent_ = nullptr;
}

// Returns children_.size() for a pointer not in the list, so callers compare the result with the
// size.
size_t Control::IndexOfChild(const Control* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return i;
    return children_.size();
}

WString Control::Dump() const {
    return u"Control: Name: " + name_;
}

// While busyDepth_ is above zero the child goes to GameServices().DeleteLater. Otherwise the
// unique_ptr goes out of scope at return and the child is destroyed at once; a null child does
// nothing.
void Control::DeleteChild(std::unique_ptr<Control> child) {
    if (child && busyDepth_ > 0)
        GameServices().DeleteLater(std::move(child));
}

// A control without a parent is left untouched; one with a parent is removed, and deleted or
// queued, through RemoveChild.
void Control::Dispose(Control* control) {
    if (control && control->parent_)
        control->parent_->RemoveChild(control);
}

void Control::Send(const Message& msg) {
    BusyScope busy;
    StateMachine::Send(msg);
}

// ---------------------------------------------------------------------------------------------
// Frame update

void Control::Update(uint32_t dt) {
    BusyScope busy;
    try {
        // Modifiers and effects added during a pass wait for the next frame; removals leave a gap.
        walkingModifiers_ = true;
        // Both bounds are checked at each step. With 3 modifiers at the start, a fourth appended
        // during the pass does not run, and the loop ends early if an entry is erased.
        const size_t modifierCount = modifiers_.size();
        for (size_t i = 0; i < modifierCount && i < modifiers_.size(); ++i)
            modifiers_[i]->Update(dt);
        walkingModifiers_ = false;
        RemoveFinishedModifiers();

        walkingEffects_ = true;
        const size_t effectCount = effects_.size();
        for (size_t i = 0; i < effectCount && i < effects_.size(); ++i)
            if (Effect* e = effects_[i].get())
                e->Update(dt);
        walkingEffects_ = false;
        RemoveFinishedEffects();

        UpdateChilds(dt);
        StateMachine::Update(dt);
    } catch (...) {
        // Clears both flags so that a throw inside a pass does not leave later removals disabled.
        walkingModifiers_ = walkingEffects_ = false;
        ReportInnerException(u"Warning: Exception caught in Control::Update.", this);
    }
}

// Runs each child at most once per frame even when the list changes. updatedThisFrame_ marks
// children already updated, and any change restarts the scan at index 0. Example: with children A,
// B and C, A's Update removes B, so the size drops from 3 to 2 and i resets to 0; A is skipped by
// its flag and C runs next. ResetUpdateFlags must run on the tree before the next frame's update,
// or every child stays marked and is skipped.
void Control::UpdateChilds(uint32_t dt) {
    BusyScope busy;
    Control* child = nullptr;
    try {
        size_t count = children_.size();
        size_t i = 0;
        while (i < children_.size()) {
            child = children_[i].get();
            if (child->updatedThisFrame_) {
                ++i;
                continue;
            }
            child->updatedThisFrame_ = true;
            child->Update(dt);
            // childrenChanged_ catches reorders that keep the size, such as BringToFront, which
            // detaches and relinks.
            if (children_.size() != count || childrenChanged_) {
                childrenChanged_ = false;
                count = children_.size();
                i = 0;
            } else {
                ++i;
            }
        }
    } catch (...) {
        ReportInnerException(u"Warning: Exception caught in Control::UpdateChilds.", child);
    }
}

// Clears both flags down the whole subtree.
void Control::ResetUpdateFlags() {
    updatedThisFrame_ = false;
    childrenChanged_ = false;
    for (const auto& c : children_)
        c->ResetUpdateFlags();
}

void Control::RemoveFinishedModifiers() {
    if (walkingModifiers_)
        return;
    CompactModifiers();
}

void Control::CompactModifiers() {
    std::erase_if(modifiers_, [](const std::unique_ptr<Modifier>& m) { return m->IsFinished(); });
}

void Control::RemoveFinishedEffects() {
    if (walkingEffects_)
        return;
    CompactEffects();
}

// Also drops the null slots that RemoveEffect leaves during a pass.
void Control::CompactEffects() {
    std::erase_if(effects_, [](const std::unique_ptr<Effect>& e) { return !e || e->IsFinished(); });
}

// ---------------------------------------------------------------------------------------------
// Lookup

Effect* Control::GetEffect(size_t index) const {
    return index < effects_.size() ? effects_[index].get() : nullptr;
}

Modifier* Control::GetModifier(size_t index) const {
    return index < modifiers_.size() ? modifiers_[index].get() : nullptr;
}

Control* Control::GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Searches direct children from the last one, so among siblings with the same name the topmost is
// returned.
Control* Control::FindChild(const WString& name) const {
    for (size_t i = children_.size(); i-- > 0;)
        if (children_[i]->GetName() == name)
            return children_[i].get();
    return nullptr;
}

// Depth-first from the top child: a child is checked before its own subtree, and that subtree is
// searched before the next lower sibling.
Control* Control::FindControl(const WString& name) const {
    for (size_t i = children_.size(); i-- > 0;) {
        Control* c = children_[i].get();
        if (c->GetName() == name)
            return c;
        if (Control* found = c->FindControl(name))
            return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Geometry

PointF Control::GetAbsolutePos() const {
    // Sums pos_ of this control and every ancestor; scale, rotation and origin are not applied.
    if (!parent_)
        return pos_;
    const PointF p = parent_->GetAbsolutePos();
    return PointF(p.x + pos_.x, p.y + pos_.y);
}

Rect Control::GetAbsoluteRect() const {
    const PointF p = GetAbsolutePos();
    // The float position is truncated toward zero when converted to int.
    return Rect(int(p.x), int(p.y), size_.x, size_.y);
}

RectF Control::GetRect() const {
    return RectF(pos_.x, pos_.y, float(size_.x), float(size_.y));
}

RectF Control::GetHitRect() const {
    // The result is in parent coordinates. Example: pos (10,10), size 100x40 and sides of 5 on
    // each side give (15,15,90,30); width and height stop at 0.
    RectF r = GetRect();
    if (!sidesOffset_.IsZero()) {
        r.x += float(sidesOffset_.left);
        r.y += float(sidesOffset_.top);
        r.width = std::max(0.0f, r.width - float(sidesOffset_.left + sidesOffset_.right));
        r.height = std::max(0.0f, r.height - float(sidesOffset_.top + sidesOffset_.bottom));
    }
    return r;
}

// The point is in this control's local coordinates, and each child gets it shifted by that child's
// pos_. A non-renderable child acts as a container: its subtree is searched, but the child itself
// is never returned. With hit clipping, a miss on a child hides its whole subtree; without it,
// descendants outside the child can still be found. On a hit, a deeper match wins over the child
// itself, and the first match from the top ends the search.
Control* Control::GetControlAt(PointF point) const {
    for (size_t i = children_.size(); i-- > 0;) {
        Control* c = children_[i].get();
        if (!c->IsVisible() || c->IsActionsInvisible())
            continue;
        const PointF local(point.x - c->pos_.x, point.y - c->pos_.y);
        if (!c->IsRenderable()) {
            if (Control* found = c->GetControlAt(local))
                return found;
            continue;
        }
        const RectF hit = c->GetHitRect();
        const bool inside = point.x >= hit.x && point.x < hit.x + hit.width && point.y >= hit.y &&
                            point.y < hit.y + hit.height && c->HitTest(Point(int(local.x), int(local.y)));
        if (!inside && c->IsHitClipping())
            continue;
        if (Control* found = c->GetControlAt(local))
            return found;
        if (inside)
            return c;
    }
    return nullptr;
}

// Collects every visible, renderable control that is reachable by actions and whose hit rect holds
// the point, listing the topmost sibling first and each control before its descendants. Unlike
// GetControlAt, it ignores HitTest and hit clipping and also descends into action-invisible
// controls.
std::vector<Control*> Control::GetControlsAt(PointF point) const {
    std::vector<Control*> out;
    for (size_t i = children_.size(); i-- > 0;) {
        Control* c = children_[i].get();
        if (!c->IsVisible())
            continue;
        if (c->IsRenderable() && !c->IsActionsInvisible() && c->GetHitRect().Contains(point.x, point.y))
            out.push_back(c);
        const std::vector<Control*> inner =
            c->GetControlsAt(PointF(point.x - c->pos_.x, point.y - c->pos_.y));
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// Example: rotation 90, scale 1, centre (50,50) and origin (0,0) give cs 0, sn 1 and ax = ay =
// -50, so the translation is (100 + pos.x, pos.y). That is where the corner (0,0) lands when
// turned 90 degrees about (50,50) and moved by pos. With no rotation and scale 1, the translation
// reduces to pos - origin.
LLF::Matrix4 Control::GetLocalTransform() const {
    // About the centre: scale, then rotate; then move by pos - origin (row vectors).
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        const float rad = rotation_ * 3.1415927f / 180.0f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    LLF::Matrix4 m;
    m.m[0][0] = scale_.x * cs;
    m.m[0][1] = scale_.x * sn;
    m.m[1][0] = -scale_.y * sn;
    m.m[1][1] = scale_.y * cs;
    const float ax = -transformCenter_.x * scale_.x, ay = -transformCenter_.y * scale_.y;
    m.m[3][0] = ax * cs - ay * sn + transformCenter_.x - origin_.x + pos_.x;
    m.m[3][1] = ax * sn + ay * cs + transformCenter_.y - origin_.y + pos_.y;
    return m;
}

DrawState Control::MakeDrawState(const DrawState* parentState) const {
    DrawState state;
    state.matrix = GetLocalTransform();
    state.alpha = alpha_;
    if (parentState) {
        // Alpha multiplies down the tree: 128 under a parent at 128 gives 128*128/255 = 64. The
        // local matrix is applied before the parent's.
        state.alpha = uint8_t(unsigned(alpha_) * parentState->alpha / 255);
        state.matrix = state.matrix * parentState->matrix;
    }
    return state;
}

// ---------------------------------------------------------------------------------------------
// Flags

bool Control::IsActionsInvisible() const {
    // While the editor is open, workspace elements ignore their stored flags in these four
    // getters; the setters still change the stored values.
    return EditorShowsWorkspace(workspaceElement_) ? false : actionsInvisible_;
}
bool Control::IsVisible() const {
    return EditorShowsWorkspace(workspaceElement_) ? true : visible_;
}
bool Control::IsDraggable() const {
    return EditorShowsWorkspace(workspaceElement_) ? true : draggable_;
}
bool Control::IsPassDragToParent() const {
    return EditorShowsWorkspace(workspaceElement_) ? false : passDragToParent_;
}

void Control::GetStartEffect(WString& file, WString& name) const {
    file = startEffectFile_;
    name = startEffectName_;
}

// Receives a point relative to the control's absolute position. The base accepts every point, and
// the callers in this file check the hit rectangle before or alongside it.
bool Control::HitTest(Point) const {
    return true;
}

// ProcessMessage returns false for an inactive control without routing anything to its children.
bool Control::IsActive() const {
    return IsEnabled() && IsVisible() && !IsActionsInvisible();
}
bool Control::IsDrawable() const {
    return IsVisible();
}
std::unique_ptr<Control> Control::CreateDefault() const {
    return std::make_unique<Control>();
}
bool Control::IsValid() {
    return true;
}

// ---------------------------------------------------------------------------------------------
// Setters

void Control::SetName(const WString& name) {
    name_ = name;
    // Recomputed on each rename, so adding or removing the prefix changes editor behaviour at
    // once.
    workspaceElement_ = name_.find(kWorkspacePrefix) != WString::npos;
}
void Control::SetPos(float x, float y) {
    SetPos(PointF(x, y));
}
void Control::SetPos(PointF pos) {
    pos_ = pos;
}
void Control::SetOrigin(PointF origin) {
    origin_ = origin;
}
void Control::SetSize(int width, int height) {
    SetSize(Point(width, height));
}
void Control::SetSize(Point size) {
    size_ = size;
}
void Control::SetVisible(bool visible) {
    visible_ = visible;
}
void Control::SetRenderable(bool renderable) {
    renderable_ = renderable;
}
void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
}
void Control::SetParent(Control* parent) {
    parent_ = parent;
}
// Overwrites alpha_ on every descendant with the same value.
void Control::SetAlpha(uint8_t alpha) {
    alpha_ = alpha;
    for (const auto& c : children_)
        c->SetAlpha(alpha);
}
void Control::SetScale(PointF scale) {
    scale_ = scale;
}
void Control::SetRotation(float degrees) {
    rotation_ = degrees;
}
// Uses the current size: size 200x100 with relative (0.5,0.5) gives a centre of (100,50). A later
// SetSize does not move the centre, so the size has to be set first.
void Control::SetTransformCenterRelative(PointF relative) {
    transformCenterRelative_ = relative;
    transformCenter_ = PointF(float(size_.x) * relative.x, float(size_.y) * relative.y);
}
void Control::SetTransformCenter(PointF centre) {
    transformCenter_ = centre;
}
void Control::SetDragBounds(const RectF& bounds) {
    dragBounds_ = bounds;
}
void Control::SetUseClipping(bool use) {
    useClipping_ = use;
}
void Control::SetActionsInvisible(bool invisible) {
    actionsInvisible_ = invisible;
}
void Control::SetPassDragToParent(bool pass) {
    passDragToParent_ = pass;
}
void Control::SetBringToFrontOnClick(bool bring) {
    bringToFrontOnClick_ = bring;
}
void Control::SetDraggable(bool draggable) {
    draggable_ = draggable;
}
void Control::SetHitClipping(bool clipping) {
    hitClipping_ = clipping;
}
void Control::SetDefCtrlColor(Color colour) {
    defCtrlColor_ = colour;
}
void Control::SetSidesOffset(const Sides& sides) {
    sidesOffset_ = sides;
}
void Control::SetStartEffect(const WString& file, const WString& name) {
    startEffectFile_ = file;
    startEffectName_ = name;
}

// ---------------------------------------------------------------------------------------------
// Child list

Control* Control::LinkChild(std::unique_ptr<Control> child, bool onTop) {
    // Refuses a child that already has a parent, is this control, or is one of its ancestors. The
    // refused pointer is released rather than deleted because its current owner still holds it.
    // Adding on top moves top status from the old last child to the new one. Adding at the bottom
    // takes top status from the added child when it had it and other children exist.
    HLF_MAIN_THREAD_ONLY();
    if (!child)
        return nullptr;
    bool ownedElsewhere = child->parent_ || child.get() == this;
    for (const Control* p = parent_; p && !ownedElsewhere; p = p->parent_)
        ownedElsewhere = p == child.get(); // an ancestor cannot become a child
    if (ownedElsewhere) {
        LLF::Log::GetInstance().PrintLine(u"Error: Control " + child->GetName() + u" can't be added to " +
                                          name_ + u": it already has an owner.");
        [[maybe_unused]] Control* owned = child.release();
        return nullptr;
    }
    Control* added = child.get();
    added->SetParent(this);
    if (onTop) {
        if (!children_.empty())
            children_.back()->OnTopLost();
        children_.push_back(std::move(child));
        childrenChanged_ = true;
        if (!added->onTop_)
            added->OnTopGained();
    } else {
        children_.insert(children_.begin(), std::move(child));
        childrenChanged_ = true;
        if (children_.size() > 1 && added->onTop_)
            added->OnTopLost();
    }
    return added;
}

// Returns ownership with parent_ cleared, or null when the child is not listed. When the detached
// child was on top, the new last child gets OnTopGained, while the detached child keeps its onTop_
// flag.
std::unique_ptr<Control> Control::DetachChild(Control* child) {
    HLF_MAIN_THREAD_ONLY();
    const size_t index = IndexOfChild(child);
    if (index >= children_.size())
        return nullptr;
    const bool wasTop = index + 1 == children_.size();
    std::unique_ptr<Control> out = std::move(children_[index]);
    children_.erase(children_.begin() + std::ptrdiff_t(index));
    out->parent_ = nullptr;
    childrenChanged_ = true;
    if (wasTop && !children_.empty())
        children_.back()->OnTopGained();
    return out;
}

// An out-of-range index returns false. parent_ is cleared before DeleteChild so that a destructor
// run there skips the list search in UnlinkFromParent. When the removed child was on top, top
// status passes to the new last child.
bool Control::RemoveChild(int index) {
    HLF_MAIN_THREAD_ONLY();
    if (index < 0 || size_t(index) >= children_.size())
        return false;
    Control* child = children_[size_t(index)].get();
    const bool wasTop = size_t(index) + 1 == children_.size();
    std::unique_ptr<Control> owned = std::move(children_[size_t(index)]);
    children_.erase(children_.begin() + index);
    child->parent_ = nullptr;
    DeleteChild(std::move(owned));
    childrenChanged_ = true;
    if (wasTop && !children_.empty())
        children_.back()->OnTopGained();
    return true;
}

// Removes the first match counted from the bottom of the list, whereas FindChild returns the
// topmost of equal names.
bool Control::RemoveChild(const WString& name) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->GetName() == name)
            return RemoveChild(int(i));
    return false;
}

bool Control::RemoveChild(Control* child) {
    const size_t index = IndexOfChild(child);
    return index < children_.size() && RemoveChild(int(index));
}

// Example: if this control is already on top, the sibling below gets TopGained on detach and then
// TopLost on relink. This control, still flagged onTop_, gets no new TopGained.
void Control::BringToFront() {
    if (Control* p = parent_)
        p->LinkChild(p->DetachChild(this), true);
}

// The detached control is reinserted at index 0, the bottom of the stacking order.
void Control::SendToBack() {
    if (Control* p = parent_)
        p->LinkChild(p->DetachChild(this), false);
}

void Control::ClosePopup() {
    SetVisible(false);
}

// Centres with integer division against the parent's size, or against the client size when there
// is no parent. Example: a parent 800 wide and a width of 101 give x = (800-101)/2 = 349. An axis
// not centred keeps its position, truncated to int.
void Control::CenterInParent(bool vertically, bool horizontally) {
    const Point area = parent_ ? parent_->GetSize() : GameServices().GetClientSize();
    const int x = horizontally ? (area.x - size_.x) / 2 : int(pos_.x);
    const int y = vertically ? (area.y - size_.y) / 2 : int(pos_.y);
    SetPos(float(x), float(y));
}

// ---------------------------------------------------------------------------------------------
// Modifiers and effects

Modifier* Control::AddModifier(std::unique_ptr<Modifier> modifier, bool keepTarget) {
    if (!modifier)
        return nullptr;
    Modifier* added = modifier.get();
    modifiers_.push_back(std::move(modifier));
    // keepTarget true leaves whatever target the caller set; otherwise this control becomes the
    // target.
    if (!keepTarget)
        added->SetTarget(this);
    return added;
}

Modifier* Control::AddAndStartModifier(std::unique_ptr<Modifier> modifier, bool keepTarget) {
    Modifier* added = AddModifier(std::move(modifier), keepTarget);
    if (added)
        added->Start();
    return added;
}

// A null or unknown modifier returns false. Outside a pass, the erase destroys the modifier at
// once.
bool Control::DeleteModifier(Modifier* modifier) {
    auto it = std::find_if(modifiers_.begin(), modifiers_.end(),
                           [modifier](const std::unique_ptr<Modifier>& m) { return m.get() == modifier; });
    if (!modifier || it == modifiers_.end())
        return false;
    if (walkingModifiers_) {
        modifier->Stop(true); // deleted with the finished ones right after the pass
        return true;
    }
    modifiers_.erase(it);
    return true;
}

Effect* Control::AddEffect(std::unique_ptr<Effect> effect) {
    if (!effect)
        return nullptr;
    Effect* added = effect.get();
    effects_.push_back(std::move(effect));
    added->SetTarget(this);
    return added;
}

Effect* Control::AddAndStartEffect(std::unique_ptr<Effect> effect) {
    Effect* added = AddEffect(std::move(effect));
    if (added)
        added->Start();
    return added;
}

// Hands ownership back to the caller and returns null for an unknown effect. Outside a pass the
// slot is erased; inside one it stays null until CompactEffects removes it after the pass.
std::unique_ptr<Effect> Control::RemoveEffect(Effect* effect) {
    auto it = std::find_if(effects_.begin(), effects_.end(),
                           [effect](const std::unique_ptr<Effect>& e) { return e.get() == effect; });
    if (!effect || it == effects_.end())
        return nullptr;
    std::unique_ptr<Effect> out = std::move(*it); // leaves a gap while the list is walked
    if (!walkingEffects_)
        effects_.erase(it);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Drawing

Control::TransformScope::TransformScope(LLF::IRenderSystem* renderer, const Control& control)
    : renderer_(renderer) {
    // Pushes this control's local transform for the scope's lifetime and pops it in the
    // destructor; a null renderer makes both steps do nothing.
    if (renderer_)
        renderer_->PushTransform(control.GetLocalTransform());
}

Control::TransformScope::~TransformScope() {
    if (renderer_)
        renderer_->PopTransform();
}

// A hidden control draws nothing, children included. A non-renderable control skips its own fill
// but still draws its children.
void Control::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        Color fill = defCtrlColor_;
        // Example: alpha_ 128 with a colour alpha of 255 gives a fill alpha of 128; a result of 0
        // skips the fill.
        fill.a = uint8_t(unsigned(alpha_) * defCtrlColor_.a / 255);
        if (fill.a != 0) {
            TransformScope scope(renderer, *this);
            renderer->FillRect(RectF(0, 0, float(size_.x), float(size_.y)), fill);
        }
    }
    DrawChilds(renderer, state);
}

void Control::DrawChilds(LLF::IRenderSystem* renderer, const DrawState& state) {
    if (!renderer || children_.empty())
        return;
    // The control's transform is pushed once around all the children, so each child's own
    // transform is applied inside it.
    TransformScope scope(renderer, *this);
    for (size_t i = 0; i < children_.size(); ++i) {
        Control* child = children_[i].get();
        const bool clip = child->IsUseClipping();
        if (clip) {
            // The clip uses the child's absolute rectangle, built from positions and size only,
            // and the clip is cleared again after that child.
            const Rect r = child->GetAbsoluteRect();
            renderer->SetClipRect(&r);
        }
        child->Draw(renderer, &state);
        if (clip)
            renderer->SetClipRect(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Message routing

bool Control::ProcessMessage(const Message& msg) {
    // Inactive controls pass nothing on and report the message as not handled.
    if (!IsActive())
        return false;
    BusyScope busy;
    return ProcessMessageChilds(msg);
}

// Routes over a copy of the child list, top child first. Non-input messages, and input for
// non-renderable or action-invisible children, reach every child whatever they return. Other input
// skips disabled or hidden children, and non-mouse input reaches all the rest. The result is false
// for non-input, true for other non-mouse input, and for mouse input the decision of
// ProcessMouseOnSelf unless a child took it. An exception counts as handled.
bool Control::ProcessMessageChilds(const Message& msg) {
    BusyScope busy;
    const bool input = GameServices().IsInputMessage(msg);
    const bool mouse = input && IsMouseCode(msg.GetCode());
    try {
        const ChildListCopy copy(children_);
        const PointF absolute = mouse ? GetAbsolutePos() : PointF();
        for (size_t i = copy.Get().size(); i-- > 0;) {
            Control* child = copy.Get()[i];
            if (!input || !child->IsRenderable() || child->IsActionsInvisible()) {
                child->ProcessMessage(msg);
                continue;
            }
            if (!child->IsEnabled() || !child->IsVisible())
                continue;
            if (!mouse) {
                child->ProcessMessage(msg);
                continue;
            }
            // Subtracting this control's absolute position puts the mouse in the space of the
            // children's pos_ and hit rects. Example: with this control at (100,50), a mouse at
            // (130,70) gives (30,20).
            const PointF p(float(msg.GetDataPrimary()) - absolute.x,
                           float(msg.GetDataSecondary()) - absolute.y);
            const RectF hit = child->GetHitRect();
            const bool inside =
                p.x >= hit.x && p.x < hit.x + hit.width && p.y >= hit.y && p.y < hit.y + hit.height;
            if (!inside && child->IsHitClipping())
                continue;
            // HitTest gets the point relative to the child's own top-left corner.
            if (!child->HitTest(Point(int(p.x - child->pos_.x), int(p.y - child->pos_.y))))
                continue;
            // A hit child with hit clipping takes the message whatever it returns; other hit
            // children take it only by returning true.
            if (child->IsHitClipping()) {
                child->ProcessMessage(msg);
                return true;
            }
            if (child->ProcessMessage(msg))
                return true;
        }
    } catch (...) {
        LLF::Log::GetInstance().PrintLine(u"Warning: Exception caught in Control::ProcessMessageChilds");
        return true;
    }
    if (!input)
        return false;
    if (!mouse)
        return true;
    return ProcessMouseOnSelf(msg);
}

// Tests the mouse against this control's own rectangle in screen space, shrunk by the sides
// offset, and dispatches the event only on a hit. Example: left 0 and width 100 accept x = 100
// here, while the child test in ProcessMessageChilds rejects it.
bool Control::ProcessMouseOnSelf(const Message& msg) {
    const PointF absolute = GetAbsolutePos();
    float left = absolute.x, top = absolute.y, width = float(size_.x), height = float(size_.y);
    if (!sidesOffset_.IsZero()) {
        left += float(sidesOffset_.left);
        top += float(sidesOffset_.top);
        width = std::max(0.0f, width - float(sidesOffset_.left + sidesOffset_.right));
        height = std::max(0.0f, height - float(sidesOffset_.top + sidesOffset_.bottom));
    }
    const float x = float(msg.GetDataPrimary()), y = float(msg.GetDataSecondary());
    // The control's own right and bottom edges count as inside.
    if (x < left || x > left + width || y < top || y > top + height)
        return false;
    if (!HitTest(Point(int(x - absolute.x), int(y - absolute.y))))
        return false;
    DispatchMouse(msg);
    return true;
}

void Control::DispatchMouse(const Message& msg) {
    switch (msg.GetCode()) {
    case LLF::MSG_MOUSE_DOWN:
        OnMouseDown(msg);
        break;
    case LLF::MSG_MOUSE_MOVE:
        OnMouseMove(msg);
        break;
    case LLF::MSG_MOUSE_UP:
        OnMouseUp(msg);
        break;
    case LLF::MSG_MOUSE_WHEEL:
        OnMouseWheel(msg);
        break;
    case LLF::MSG_MOUSE_DBLCLICK:
        OnMouseDblClick(msg);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Event hooks

void Control::OnTopGained() {
    onTop_ = true;
    Send(Message(this, ControlMsg::TopGained));
}

void Control::OnTopLost() {
    onTop_ = false;
    Send(Message(this, ControlMsg::TopLost));
}

void Control::OnMouseEnter() {
    mouseOver_ = true;
    Send(Message(this, ControlMsg::MouseEnter));
}

void Control::OnMouseHover() {}

// pressed_ is cleared so that leaving while the button is held ends the press.
void Control::OnMouseLeave() {
    mouseOver_ = false;
    pressed_ = false;
    Send(Message(this, ControlMsg::MouseLeave));
}

// With bring-to-front-on-click the control raises itself and stops. Otherwise the nearest ancestor
// that is a window is raised, and no other.
void Control::OnMouseDown(const Message&) {
    pressed_ = true;
    if (bringToFrontOnClick_) {
        BringToFront();
        return;
    }
    for (Control* p = parent_; p; p = p->parent_)
        if (p->IsWindow()) {
            p->BringToFront();
            break;
        }
}

void Control::OnMouseMove(const Message&) {
    mouseOver_ = true;
}

void Control::OnMouseUp(const Message& msg) {
    pressed_ = false;
    Send(Message(this, ControlMsg::MouseUp, msg.GetParam(), msg.GetDataPrimary(), msg.GetDataSecondary(),
                 msg.GetText()));
}

void Control::OnMouseDblClick(const Message&) {}
void Control::OnMouseWheel(const Message&) {}

void Control::OnDragBegin(Point mouse) {
    dragging_ = true;
    const PointF a = GetAbsolutePos();
    // Offset of the grab point within the control; OnDrag compares later mouse positions with it.
    dragGrab_ = Point(int(float(mouse.x) - a.x), int(float(mouse.y) - a.y));
    Send(Message(this, ControlMsg::DragBegin));
}

// An empty bounds rect means free dragging by delta. Otherwise the control follows the mouse
// relative to the grab point and is clamped inside the bounds. Example: bounds (0,0,300,200),
// width 100, pos.x 190 and grab x 20; the mouse moves right to local x 30, so pos.x becomes 200. A
// further move would put the right edge past 300 and is clamped back to 200.
void Control::OnDrag(Point mouse, PointF delta) {
    PointF pos = pos_;
    if (dragBounds_ == RectF()) {
        pos.x += delta.x;
        pos.y += delta.y;
    } else {
        const PointF a = GetAbsolutePos();
        const Point m(int(float(mouse.x) - a.x), int(float(mouse.y) - a.y));
        // Follow the mouse only once it has passed the grab point again.
        if (delta.y > 0 && dragGrab_.y < m.y)
            pos.y += float(m.y - dragGrab_.y);
        if (delta.y < 0 && m.y < dragGrab_.y)
            pos.y -= float(dragGrab_.y - m.y);
        if (delta.x > 0 && dragGrab_.x < m.x)
            pos.x += float(m.x - dragGrab_.x);
        if (delta.x < 0 && m.x < dragGrab_.x)
            pos.x -= float(dragGrab_.x - m.x);
        if (dragBounds_.x > pos.x)
            pos.x = dragBounds_.x;
        else if (dragBounds_.x + dragBounds_.width < pos.x + float(size_.x))
            pos.x = dragBounds_.x + dragBounds_.width - float(size_.x);
        if (dragBounds_.y > pos.y)
            pos.y = dragBounds_.y;
        else if (dragBounds_.y + dragBounds_.height < pos.y + float(size_.y))
            pos.y = dragBounds_.y + dragBounds_.height - float(size_.y);
    }
    SetPos(pos);
    Send(Message(this, ControlMsg::Drag));
}

void Control::OnDragEnd() {
    dragging_ = false;
    Send(Message(this, ControlMsg::DragEnd));
}

// ---------------------------------------------------------------------------------------------
// XML

std::unique_ptr<Control> Control::CreateFromXml(XmlElement* element) const {
    // Builds through CreateDefault, so a subclass that overrides it and typeName_ produces its own
    // type. An element named for another type, or a failed load, gives null.
    if (!element || element->GetName() != typeName_)
        return nullptr;
    std::unique_ptr<Control> control = CreateDefault();
    if (control && control->LoadFromXml(element))
        return control;
    return nullptr;
}

// Only the document's first root element is used.
std::unique_ptr<Control> Control::CreateFromText(const WString& text) const {
    XmlDocEx doc;
    if (!doc.Parse(text))
        return nullptr;
    XmlElement* root = doc.GetFirstRootElement();
    return root ? CreateFromXml(root) : nullptr;
}

bool Control::LoadFromText(const WString& text) {
    XmlDocEx doc;
    if (!doc.Parse(text))
        return false;
    XmlElement* root = doc.GetFirstRootElement();
    return root && LoadFromXml(root);
}

bool Control::LoadFromXml(XmlElement* element) {
    if (!element)
        return false;
    // The style is merged into the element before the properties are read, so styled values load
    // like written ones; the element is changed in place.
    ApplyStyle(element);
    return GetPropertyTable().Load(*this, *element);
}

XmlElement* Control::SaveToXml(XmlElement* parent) const {
    if (!parent)
        return nullptr;
    // A fresh default instance is passed to the table for comparison, as the name row does when it
    // skips an unchanged name. Children are saved nested inside this element, in list order.
    std::unique_ptr<Control> def(CreateDefault());
    XmlElement* e = parent->AddChild(typeName_);
    GetPropertyTable().Save(*this, *def, *e);
    for (const auto& c : children_)
        c->SaveToXml(e);
    return e;
}

const PropertyTable<Control>& Control::GetPropertyTable() const {
    return Properties();
}

const PropertyTable<Control>& Control::Properties() {
    using Row = PropertyRow<Control>;
    // The rows are built on every call, but the table is a function-local static built from the
    // first call's rows and shared by every Control.
    const WString group = u"Control properties";
    // Editor ranks keep the editor's order: the geometry, clipping, the look, the start effect,
    // then the dragging and hit flags.
    auto name = ValueRow<Control, WString>(u"name", group, u"Name", &Control::name_, &Control::SetName);
    name.save = [](const Control& c, const Control* def, XmlElement& e) {
        if (def && c.name_ == def->name_)
            return;
        WString text = c.name_;
        // Example: "WSELEMENT_Panel" is saved as "Panel".
        const size_t at = text.find(kWorkspacePrefix);
        if (at != WString::npos)
            text.erase(at, std::char_traits<char16_t>::length(kWorkspacePrefix));
        e.AddAttribute(u"name", text);
    };
    // "transformCenterRelative" is read after "transformCenter" (and after the size, read
    // earlier) and wins over it; the relative centre is written when set, else the centre.
    Row centre;
    centre.xmlName = u"transformCenter";
    centre.load = [](Control& c, XmlElement& e) {
        if (const XmlAttribute* a = e.FindAttribute(u"transformCenter"))
            c.SetTransformCenter(a->GetPointF());
        if (const XmlAttribute* a = e.FindAttribute(u"transformCenterRelative"))
            c.SetTransformCenterRelative(a->GetPointF());
        return true;
    };
    centre.save = [](const Control& c, const Control* def, XmlElement& e) {
        if (c.transformCenterRelative_ != def->transformCenterRelative_)
            e.AddAttribute(u"transformCenterRelative", c.transformCenterRelative_);
        else if (c.transformCenter_ != def->transformCenter_)
            e.AddAttribute(u"transformCenter", c.transformCenter_);
    };
    // The start effect is started only when both attributes are given; both are kept, so that
    // saving the layout writes them back.
    Row effect;
    effect.load = [](Control& c, XmlElement& e) {
        const XmlAttribute* file = e.FindAttribute(u"startEffectFile");
        const XmlAttribute* effectName = e.FindAttribute(u"startEffectName");
        if (file && effectName) {
            c.SetStartEffect(WString(file->GetValue()), WString(effectName->GetValue()));
            c.AddAndStartEffect(std::make_unique<Effect>(c.startEffectFile_, c.startEffectName_, nullptr, 0));
        }
        return true;
    };
    auto effectFile = ValueRow<Control, WString>(
        u"startEffectFile", group, u"Start effect file", &Control::startEffectFile_,
        [](Control& c, const WString& file) { c.SetStartEffect(file, c.startEffectName_); });
    auto effectName = ValueRow<Control, WString>(
        u"startEffectName", group, u"Start effect name", &Control::startEffectName_,
        [](Control& c, const WString& text) { c.SetStartEffect(c.startEffectFile_, text); });
    // With their load steps cleared, loading is left to the effect row, which needs both
    // attributes; these rows keep showing, editing and saving.
    effectFile.load = effectName.load = nullptr;

    static const PropertyTable<Control> table(
        {
            name,
            SavedAlways(ValueRow<Control, Point>(u"size", group, u"Size", &Control::size_,
                                                 [](Control& c, Point size) { c.SetSize(size); })),
            SavedAlways(ValueRow<Control, PointF>(u"pos", group, u"Position", &Control::pos_,
                                                  [](Control& c, PointF pos) { c.SetPos(pos); })),
            ValueRow<Control, PointF>(u"scale", group, u"Scale", &Control::scale_, &Control::SetScale),
            Ranked(ValueRow<Control, bool>(u"draggable", group, u"Draggable", &Control::draggable_,
                                           &Control::SetDraggable),
                   3),
            Ranked(ValueRow<Control, bool>(u"actionsInvisible", group, u"Actions invisible",
                                           &Control::actionsInvisible_, &Control::SetActionsInvisible),
                   3),
            Ranked(ValueRow<Control, bool>(u"passDragToParent", group, u"Drag transparent",
                                           &Control::passDragToParent_, &Control::SetPassDragToParent),
                   3),
            ValueRow<Control, bool>(u"visible", {}, {}, &Control::visible_, &Control::SetVisible),
            Ranked(ValueRow<Control, bool>(u"renderable", group, u"Renderable", &Control::renderable_,
                                           &Control::SetRenderable),
                   2),
            Ranked(ValueRow<Control, bool>(u"enabled", group, u"Enabled", &Control::enabled_,
                                           &Control::SetEnabled),
                   2),
            Ranked(ValueRow<Control, bool>(u"useClipping", group, u"Clipping", &Control::useClipping_,
                                           &Control::SetUseClipping),
                   1),
            centre,
            Ranked(ValueRow<Control, PointF>({}, group, u"Transform center", &Control::transformCenter_,
                                             &Control::SetTransformCenter),
                   2),
            Ranked(ValueRow<Control, PointF>(
                       {}, group, u"Transform center rel",
                       [](const Control& c) {
                           // Example: a width of 200 with a centre x of 50 shows 0.25; a zero size
                           // shows 0 instead of dividing.
                           return PointF(c.size_.x ? c.transformCenter_.x / float(c.size_.x) : 0,
                                         c.size_.y ? c.transformCenter_.y / float(c.size_.y) : 0);
                       },
                       &Control::SetTransformCenterRelative),
                   2),
            Ranked(ValueRow<Control, PointF>(u"origin", group, u"Origin", &Control::origin_,
                                             &Control::SetOrigin),
                   2),
            Ranked(ValueRow<Control, int>(
                       u"alpha", group, u"Alpha", [](const Control& c) { return int(c.alpha_); },
                       [](Control& c, int alpha) { c.SetAlpha(uint8_t(std::clamp(alpha, 0, 255))); }),
                   2),
            Ranked(ValueRow<Control, Color>(u"defCtrlColor", group, u"Default color", &Control::defCtrlColor_,
                                            &Control::SetDefCtrlColor),
                   2),
            Ranked(ValueRow<Control, float>(u"rotation", group, u"Rotation", &Control::rotation_,
                                            &Control::SetRotation),
                   2),
            Ranked(ValueRow<Control, Rect>(
                       u"sidesOffset", group, u"Sides offset",
                       [](const Control& c) {
                           const Sides& s = c.sidesOffset_;
                           // The four sides travel in a Rect: x is left, y top, width right and
                           // height bottom.
                           return Rect(s.left, s.top, s.right, s.bottom);
                       },
                       [](Control& c, const Rect& r) {
                           c.SetSidesOffset(Sides{r.x, r.y, r.width, r.height});
                       }),
                   2),
            Ranked(effectFile, 2),
            Ranked(effectName, 2),
            effect,
        },
        {group});
    return table;
}

// Takes the style named by the element's "style" attribute from the children of "game/styles" in
// the styles document. Every attribute the element lacks is copied in, except styleName, so the
// element's own values win. The style attribute is then set to kNoStyle, so loading the same
// element again does not merge twice. A style entry without styleName compares as kNoStyle, which
// no lookup can match because of the early return. An unknown style logs a warning and leaves the
// element unchanged.
void Control::ApplyStyle(XmlElement* element) {
    if (!element)
        return;
    const XmlAttribute* styleAttr = element->FindAttribute(u"style");
    if (!styleAttr)
        return;
    const WString styleName(styleAttr->GetValue());
    if (styleName == kNoStyle)
        return;
    const LLF::XmlDoc* doc = GameServices().GetStylesDoc();
    const XmlElement* styles = doc ? doc->GetRoot()->FindElement(u"game/styles") : nullptr;
    const XmlElement* style = nullptr;
    if (styles)
        for (const XmlElement* s : styles->Children()) {
            const XmlAttribute* n = s->FindAttribute(u"styleName");
            if ((n ? WString(n->GetValue()) : WString(kNoStyle)) == styleName) {
                style = s;
                break;
            }
        }
    if (!style) {
        LLF::Log::GetInstance().Print("Warning: Style \"%s\" not found.", LLF::ToUtf8(styleName).c_str());
        return;
    }
    for (const XmlAttribute* a : style->Attributes()) {
        if (a->NameIs(u"styleName") || element->FindAttribute(a->GetName()))
            continue;
        element->AddAttribute(*a);
    }
    if (XmlAttribute* mark = element->FindAttribute(u"style"))
        mark->SetValue(kNoStyle);
}

// Both go through the virtual GetPropertyTable, so a subclass that overrides it shows and accepts
// its own rows.
EditorProperties Control::GetEditorProperties() {
    return GetPropertyTable().Show(*this);
}

bool Control::SetEditorProperty(const WString& group, const WString& property, const WString& value) {
    return GetPropertyTable().Set(*this, group, property, value);
}

} // namespace HLF
