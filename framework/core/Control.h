#pragma once
// The node of the GUI tree. Every screen element (images, labels, buttons, dialogs, scenes,
// mini-games, particle emitters) is a Control or derives from one.
//
// A control has a name, a rectangle in its parent (pos, size), a 2-D transform (origin, scale and
// rotation about a transform centre), an alpha, flags, an ordered list of owned children (first
// at the bottom, last on top: drawn last, hit first), and owned lists of modifiers and effects
// that animate it. It is a state machine, and a message sender: listeners hear its events
// (ControlMsg codes below; widgets send codes from 10 up).
//
// Writing a widget
//   class StaticImage : public Control, public ImageProperty {
//       LLF_OBJECT2(StaticImage, Control, ImageProperty)
//   public:
//       StaticImage() { SetTypeName(u"staticimage"); SetOwner(this); }
//       std::unique_ptr<Control> CreateDefault() const override {
//           return std::make_unique<StaticImage>(); }
//       bool LoadFromXml(LLF::XmlElement* e) override {
//           return Control::LoadFromXml(e) && LoadImageProperty(e); }
//       LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const override;  // Control's, then
//                                                                            // the property's
//       void Draw(LLF::IRenderSystem* r, const DrawState* parent) override {
//           if (!IsDrawable()) return;
//           DrawState state = MakeDrawState(parent);
//           { TransformScope scope(r, *this); DrawImage(r, state); }
//           DrawChilds(r, state);
//       }
//   };
// and register a prototype with the control factory (ControlFactory::Register) in the module's
// registration function. Every subclass overrides IsKindOf (LLF_OBJECT/LLF_OBJECT2), the
// destructor when it owns anything, and CreateDefault; it sets its type name (the XML element
// name) in its constructor. The operations most often overridden are Update, DoState, HitTest,
// SetSize, SetVisible, SetEnabled, Draw, ProcessMessage, the mouse and drag hooks, LoadFromXml,
// SaveToXml, the two editor operations, ProcessMessageChilds and IsValid (called by the factory
// after the children exist: look named children up there).
//
// Frame. The game calls ResetUpdateFlags on the root, then Update(dt) on it, then Draw(renderer,
// nullptr). Update runs, in this order: the modifiers, the effects (finished ones are deleted
// right after their pass), the children (UpdateChilds: each child at most once per frame; a child
// added meanwhile is updated in the same frame, a removed one is not) and the state machine.
//
// Drawing. When Draw is called the renderer's transform stack holds the parent's transform.
// A control draws its own pixels inside a TransformScope (which pushes GetLocalTransform) and then
// calls DrawChilds, which pushes the transform again around the children. DrawState carries the
// absolute matrix and the alpha multiplied down the tree.
//
// Lifetime. A control owns its children, modifiers and effects: they come in as std::unique_ptr
// and the accessors hand out observing pointers. Build a child in place with Add:
//   auto* ok = dialog->Add<Button>();   // or AddChild(std::move(ptr)) for one made elsewhere
// Remove a child with RemoveChild (or Control::Dispose from the child itself) rather than
// deleting it: while any control is updating, routing a message or sending one, the child is
// unlinked at once and deleted from the game's delete-later queue at the start of the next frame.
// DetachChild hands a child back to the caller (to move it to another parent).
// The destructor tells the game to forget the control (hover and drag references).
//
// Threads: the main thread only.
#include "engine/core/Message.h"
#include "engine/graphics/Matrix.h"
#include "framework/core/EditorProperties.h"
#include "framework/core/StateMachine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LLF {
class IRenderSystem;
class XmlElement;
} // namespace LLF

namespace HLF {

class Modifier;
class Effect;
template <typename S> class PropertyTable;

// Events a control sends (sender = the control, numbers 0 and empty text unless stated).
enum class ControlMsg {
    DragBegin = 2,
    Drag = 3,
    DragEnd = 4,
    MouseEnter = 5,
    MouseLeave = 6,
    // param, dataPrimary (x), dataSecondary (y) and text copied from the mouse message.
    MouseUp = 7,
    TopLost = 8,
    TopGained = 9,
};
// The former unscoped names of these codes, kept for code that has not moved to ControlMsg yet.
enum ControlMessage {
    CONTROL_MSG_DRAG_BEGIN = int(ControlMsg::DragBegin),
    CONTROL_MSG_DRAG = int(ControlMsg::Drag),
    CONTROL_MSG_DRAG_END = int(ControlMsg::DragEnd),
    CONTROL_MSG_MOUSE_ENTER = int(ControlMsg::MouseEnter),
    CONTROL_MSG_MOUSE_LEAVE = int(ControlMsg::MouseLeave),
    CONTROL_MSG_MOUSE_UP = int(ControlMsg::MouseUp),
    CONTROL_MSG_TOP_LOST = int(ControlMsg::TopLost),
    CONTROL_MSG_TOP_GAINED = int(ControlMsg::TopGained),
};

// Insets of the rectangle used for mouse hits ("sidesOffset" = "left,top,right,bottom").
struct Sides {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const Sides&, const Sides&) = default;
};

// What Draw passes down the tree: the absolute transform and the alpha multiplied down.
struct DrawState {
    LLF::Matrix4 matrix;
    uint8_t alpha = 255;
};

class Control : public StateMachine {
    LLF_OBJECT(Control, StateMachine)
public:
    Control();
    explicit Control(const LLF::WString& name);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    // Deletes the modifiers, the effects and the children (first to last), unlinks itself from a
    // parent that still lists it, and tells the game to forget it.
    ~Control() override;
    // "Control: Name: " + name.
    LLF::WString Dump() const override;
    // Modifiers, effects, children, then the state machine (see the frame above).
    void Update(uint32_t dt) override;
    // Counts as sending for the delete-later rule.
    void Send(const LLF::Message& msg) override;

    // -- lookup
    // A kind check the compiler sees: true when this control is a T (a widget class or a property
    // mixed in), e.g. target->Is<ImageProperty>().
    template <typename T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
    virtual const LLF::WString& GetName() const { return name_; }
    virtual size_t GetEffectsCount() const { return effects_.size(); }
    // Null past the end (also for the index of an effect removed during its own pass).
    virtual Effect* GetEffect(size_t index) const;
    virtual size_t GetModifiersCount() const { return modifiers_.size(); }
    virtual Modifier* GetModifier(size_t index) const;
    virtual size_t GetChildsCount() const { return children_.size(); }
    virtual Control* GetChild(size_t index) const;
    // Direct children only, from the topmost down; the first exact match.
    virtual Control* FindChild(const LLF::WString& name) const;
    // Depth-first from the topmost child: a child is matched before its own descendants.
    virtual Control* FindControl(const LLF::WString& name) const;

    // -- geometry
    // Own pos plus the parent's absolute position (transforms are not applied).
    virtual LLF::PointF GetAbsolutePos() const;
    virtual LLF::PointF GetPos() const { return pos_; }
    virtual LLF::PointF GetOrigin() const { return origin_; }
    virtual LLF::Point GetSize() const { return size_; }
    // The control's rectangle in window coordinates (absolute position, size): what DrawChilds
    // clips a child with useClipping to.
    virtual LLF::Rect GetAbsoluteRect() const;
    virtual LLF::RectF GetRect() const;
    virtual Control* GetParent() const { return parent_; }
    // The deepest visible, hittable control under `point` (in this control's coordinates),
    // searching the children from the topmost down; this control itself is never returned.
    virtual Control* GetControlAt(LLF::PointF point) const;
    // Every visible, not actionsInvisible control under `point`, topmost first, without HitTest
    // or hit clipping.
    virtual std::vector<Control*> GetControlsAt(LLF::PointF point) const;
    virtual uint8_t GetAlpha() const { return alpha_; }
    virtual LLF::PointF GetScale() const { return scale_; }
    virtual float GetRotation() const { return rotation_; }

    // -- flags
    virtual bool IsActionsInvisible() const;
    virtual LLF::PointF GetTransformCenter() const { return transformCenter_; }
    virtual LLF::PointF GetTransformCenterRelative() const { return transformCenterRelative_; }
    virtual bool IsVisible() const;
    virtual bool IsRenderable() const { return renderable_; }
    virtual bool IsEnabled() const { return enabled_; }
    virtual bool IsDraggable() const;
    virtual bool IsDragging() const { return dragging_; }
    virtual bool IsPressed() const { return pressed_; }
    virtual bool IsMouseOver() const { return mouseOver_; }
    virtual LLF::RectF GetDragBounds() const { return dragBounds_; }
    virtual bool IsUseClipping() const { return useClipping_; }
    virtual bool IsPassDragToParent() const;
    virtual bool IsBringToFrontOnClick() const { return bringToFrontOnClick_; }
    virtual bool IsHitClipping() const { return hitClipping_; }
    virtual LLF::Color GetDefCtrlColor() const { return defCtrlColor_; }
    virtual const LLF::WString& GetTypeName() const { return typeName_; }
    virtual bool IsOnTop() const { return onTop_; }
    virtual Sides GetSidesOffset() const { return sidesOffset_; }
    virtual void GetStartEffect(LLF::WString& file, LLF::WString& name) const;

    // -- hit test: `local` is in the control's own pixels; the base accepts every point.
    virtual bool HitTest(LLF::Point local) const;

    // -- setters
    virtual void SetName(const LLF::WString& name);
    virtual void SetPos(float x, float y);
    virtual void SetPos(LLF::PointF pos);
    virtual void SetOrigin(LLF::PointF origin);
    virtual void SetSize(int width, int height);
    virtual void SetSize(LLF::Point size);
    virtual void SetVisible(bool visible);
    virtual void SetRenderable(bool renderable);
    virtual void SetEnabled(bool enabled);
    virtual void SetParent(Control* parent);
    // Also sets every child's alpha.
    virtual void SetAlpha(uint8_t alpha);
    virtual void SetScale(LLF::PointF scale);
    virtual void SetRotation(float degrees);
    // Stores `relative` and sets the centre to (width * x, height * y) with the current size.
    virtual void SetTransformCenterRelative(LLF::PointF relative);
    virtual void SetTransformCenter(LLF::PointF centre);
    virtual void SetDragBounds(const LLF::RectF& bounds);
    virtual void SetUseClipping(bool use);
    virtual void SetActionsInvisible(bool invisible);
    virtual void SetPassDragToParent(bool pass);
    virtual void SetBringToFrontOnClick(bool bring);

    // -- child list
    // Takes the child and appends it on top (the previous top child gets OnTopLost). Returns the
    // child; null for null. A child that already has a parent, or is this control or one of its
    // ancestors, is owned elsewhere: it is refused with a log line and left alone (null).
    template <typename T> T* AddChild(std::unique_ptr<T> child) {
        return static_cast<T*>(LinkChild(std::unique_ptr<Control>(std::move(child)), true));
    }
    // As AddChild, inserting at the bottom.
    template <typename T> T* AddChildToBack(std::unique_ptr<T> child) {
        return static_cast<T*>(LinkChild(std::unique_ptr<Control>(std::move(child)), false));
    }
    // Creates a T from the arguments and adds it on top.
    template <typename T, typename... Args> T* Add(Args&&... args) {
        return AddChild(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Unlinks the child and deletes it (see Lifetime). When the top child goes, the new top child
    // gets OnTopGained. False when nothing matches.
    virtual bool RemoveChild(int index);
    // The first child of that name from the bottom.
    virtual bool RemoveChild(const LLF::WString& name);
    virtual bool RemoveChild(Control* child);
    // Unlinks the child (OnTopGained as for RemoveChild) and gives it to the caller; null when
    // nothing matches.
    virtual std::unique_ptr<Control> DetachChild(Control* child);
    virtual void SetDraggable(bool draggable);
    virtual void SetHitClipping(bool clipping);

    // -- modifiers and effects (owned; see framework/animation)
    // Takes the modifier; unless keepTarget, its target becomes this control. Returns it (null
    // for null).
    virtual Modifier* AddModifier(std::unique_ptr<Modifier> modifier, bool keepTarget = false);
    virtual Modifier* AddAndStartModifier(std::unique_ptr<Modifier> modifier, bool keepTarget = false);
    // Deletes the modifier (during this control's modifier pass it is stopped and deleted right
    // after the pass). False when it is not attached.
    virtual bool DeleteModifier(Modifier* modifier);
    // Takes the effect and makes this control its target. Returns it (null for null).
    virtual Effect* AddEffect(std::unique_ptr<Effect> effect);
    virtual Effect* AddAndStartEffect(std::unique_ptr<Effect> effect);
    // Detaches without deleting and gives the effect back; null when it is not attached.
    virtual std::unique_ptr<Effect> RemoveEffect(Effect* effect);
    virtual void SetDefCtrlColor(LLF::Color colour);
    virtual void SetSidesOffset(const Sides& sides);
    virtual void SetStartEffect(const LLF::WString& file, const LLF::WString& name);

    // -- drawing and routing
    // Nothing unless IsDrawable; a renderable base control fills its rectangle with
    // defCtrlColor; then the children.
    virtual void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState);
    // Nothing unless IsActive; otherwise ProcessMessageChilds.
    virtual bool ProcessMessage(const LLF::Message& msg);
    virtual void BringToFront();
    virtual void SendToBack();
    // Centres in the parent (or the window's client area) on the chosen axes.
    virtual void CenterInParent(bool vertically, bool horizontally);
    // Called by the game when this control is its open popup and the popup is closed (a click
    // elsewhere, or another popup opened). The base hides the control; a popup menu closes itself
    // as if its choice were confirmed, telling its listeners and leaving the tree.
    virtual void ClosePopup();

    // -- event hooks (called by the game and by ProcessMessageChilds)
    virtual void OnTopGained();
    virtual void OnTopLost();
    virtual void OnMouseEnter();
    virtual void OnMouseHover();
    virtual void OnMouseLeave();
    // Raises this control when bring-to-front-on-click is set, else the nearest window ancestor.
    virtual void OnMouseDown(const LLF::Message& msg);
    // A window (a dialog) is raised when anything inside it is clicked. False for plain controls.
    virtual bool IsWindow() const { return false; }
    virtual void OnMouseMove(const LLF::Message& msg);
    virtual void OnMouseUp(const LLF::Message& msg);
    virtual void OnMouseDblClick(const LLF::Message& msg);
    virtual void OnMouseWheel(const LLF::Message& msg);
    virtual void OnDragBegin(LLF::Point mouse);
    // With drag bounds the control follows the mouse only once it passes the grab point again,
    // and stays inside the bounds.
    virtual void OnDrag(LLF::Point mouse, LLF::PointF delta);
    virtual void OnDragEnd();

    // -- XML
    // A new instance (CreateDefault + LoadFromXml) when the element's name is the type name.
    virtual std::unique_ptr<Control> CreateFromXml(LLF::XmlElement* element) const;
    virtual std::unique_ptr<Control> CreateFromText(const LLF::WString& text) const;
    // The common attributes (the style first); children are created by the factory.
    virtual bool LoadFromXml(LLF::XmlElement* element);
    [[nodiscard]] virtual bool LoadFromText(const LLF::WString& text);
    // Writes a new element named by the type name into `parent`, with the attributes that
    // differ from a default instance ("size" and "pos" always) and the children. Returns it.
    virtual LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const;
    // The attribute table that LoadFromXml, SaveToXml and the editor operations walk (see
    // PropertyTable.h). A class with attributes of its own returns its own Properties().
    virtual const PropertyTable<Control>& GetPropertyTable() const;
    // The control's own attributes, in the order they are written.
    static const PropertyTable<Control>& Properties();

    // -- frame passes
    // Clears the per-frame marks of this control and its descendants.
    virtual void ResetUpdateFlags();
    // The editor groups of the class's attribute table, "Control properties" last. Setting an
    // entry parses its text as the attribute's XML value; false when no entry of that group and
    // name exists or the setter refuses the value.
    virtual EditorProperties GetEditorProperties();
    virtual bool SetEditorProperty(const LLF::WString& group, const LLF::WString& property,
                                   const LLF::WString& value);
    virtual void RemoveFinishedEffects();
    virtual void RemoveFinishedModifiers();
    virtual void DrawChilds(LLF::IRenderSystem* renderer, const DrawState& state);
    virtual void UpdateChilds(uint32_t dt);
    virtual bool ProcessMessageChilds(const LLF::Message& msg);
    // Copies the attributes of the element's "style" from the game's styles document into it
    // (the element's own attributes win) and marks the style applied.
    virtual void ApplyStyle(LLF::XmlElement* element);
    // Enabled, visible and not actionsInvisible.
    virtual bool IsActive() const;
    virtual bool IsDrawable() const;
    virtual std::unique_ptr<Control> CreateDefault() const;
    virtual bool IsValid();

    // -- helpers for subclasses and the game
    // Maps the control's pixels into its parent's: about the transform centre scale, then
    // rotate, then move by pos - origin.
    LLF::Matrix4 GetLocalTransform() const;
    // (local transform, alpha), combined with the parent's state when there is one.
    DrawState MakeDrawState(const DrawState* parentState) const;
    // The rectangle used for mouse hits, in the parent's coordinates (sidesOffset applied).
    LLF::RectF GetHitRect() const;
    // Removes a control from its parent and deletes it; while any control is busy the deletion
    // goes through the delete-later queue. A control without parent belongs to whoever holds it:
    // nothing happens.
    static void Dispose(Control* control);
    // True while some control is updating, routing or sending.
    static bool IsAnyBusy() { return busyDepth_ > 0; }

    // Pushes the control's local transform on the renderer for the duration of a scope.
    class TransformScope {
    public:
        TransformScope(LLF::IRenderSystem* renderer, const Control& control);
        ~TransformScope();
        TransformScope(const TransformScope&) = delete;
        TransformScope& operator=(const TransformScope&) = delete;

    private:
        LLF::IRenderSystem* renderer_;
    };

protected:
    void SetTypeName(const LLF::WString& name) { typeName_ = name; }
    // Calls the mouse hook of the message's code (down, move, up, wheel, double click) on this
    // control; other codes are ignored.
    void DispatchMouse(const LLF::Message& msg);
    bool IsUpdatedThisFrame() const { return updatedThisFrame_; }
    // Marks a busy section (update, routing, sending) for the delete-later rule.
    class BusyScope {
    public:
        BusyScope() { ++busyDepth_; }
        ~BusyScope() { --busyDepth_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };
    // Deletes (or queues) a child that is no longer in the list.
    static void DeleteChild(std::unique_ptr<Control> child);

private:
    void InitDefaults();
    bool ProcessMouseOnSelf(const LLF::Message& msg);
    void CompactModifiers();
    void CompactEffects();
    void UnlinkFromParent();
    Control* LinkChild(std::unique_ptr<Control> child, bool onTop);
    size_t IndexOfChild(const Control* child) const;

    static int busyDepth_;

    LLF::WString typeName_;
    LLF::WString startEffectFile_;
    LLF::WString startEffectName_;
    LLF::WString name_;
    LLF::PointF pos_;
    LLF::Point size_;
    LLF::Point dragGrab_;
    LLF::PointF origin_;
    bool mouseOver_ = false;
    bool pressed_ = false;
    bool visible_ = true;
    bool renderable_ = true;
    bool enabled_ = true;
    bool draggable_ = false;
    bool dragging_ = false;
    bool useClipping_ = false;
    bool passDragToParent_ = false;
    bool bringToFrontOnClick_ = false;
    bool onTop_ = true;
    bool hitClipping_ = true;
    bool actionsInvisible_ = false;
    bool workspaceElement_ = false; // the name contains "WSELEMENT_"
    uint8_t alpha_ = 255;
    LLF::Color defCtrlColor_;
    LLF::RectF dragBounds_;
    Sides sidesOffset_;
    std::vector<std::unique_ptr<Effect>> effects_;
    std::vector<std::unique_ptr<Modifier>> modifiers_;
    Control* parent_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
    float rotation_ = 0;
    LLF::PointF scale_{1, 1};
    LLF::PointF transformCenter_;
    LLF::PointF transformCenterRelative_;
    bool updatedThisFrame_ = false;
    bool childrenChanged_ = false;
    // Set while the modifier or effect list is being walked: removals then leave a gap (null)
    // that is closed after the pass.
    bool walkingModifiers_ = false;
    bool walkingEffects_ = false;
};

} // namespace HLF
