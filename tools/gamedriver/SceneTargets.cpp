/*
 * Works out where a player would click next in the scene being played. It scans the wanted
 * object's control on a 2-pixel grid, asking the scene which controls lie under each point.
 * Hidden-object scenes take objects in search-list order, and the point must have this object as
 * the first unfound, non-scenery hit. Difference scenes take any unfound object whose text holds a
 * dash, and may move the click to the twin point on the other half. Points are tested in
 * scene-local coordinates and returned in window pixels, with the count still to find.
 */
#include "tools/gamedriver/SceneTargets.h"

#include "framework/core/Control.h"
#include "game/scenes/SceneMirror.h"
#include "game/scenes/SceneSeek.h"

#include <algorithm>

namespace Driver {

namespace {

// Background and static objects are skipped in hit tests, so they never hide a wanted object.
bool IsScenery(const RR::SceneObject& object) {
    return object.type == u"background" || object.type == u"staticobj";
}

// The first pixel (on a grid of 2) of the control for which `finds` holds.
template <typename Finds>
std::optional<LLF::PointF> FindPixel(const RR::Scene& scene, const HLF::Control& control, Finds finds) {
    // Subtracting the scene's position makes the point scene-local, and the added 0.5 centres it
    // in its pixel: a control at (300,200) in a scene at (100,0) tries (201.5,201.5) first.
    const LLF::PointF origin = scene.GetAbsolutePos();
    const LLF::PointF pos = control.GetAbsolutePos();
    const LLF::Point size = control.GetSize();
    for (int y = 1; y < size.y; y += 2)
        for (int x = 1; x < size.x; x += 2) {
            const LLF::PointF local(pos.x - origin.x + float(x) + 0.5f, pos.y - origin.y + float(y) + 0.5f);
            if (finds(local))
                return local;
        }
    return std::nullopt;
}

std::optional<SceneTarget> NextSeekTarget(const RR::SceneSeek& scene) {
    const int remaining = RemainingTargets(scene);
    for (const RR::SearchGroup& group : scene.GetSearchList())
        for (const LLF::WString& id : group.ids) {
            const RR::SceneObject* object = scene.GetObject(id);
            HLF::Control* control = scene.FindSceneControl(id);
            if (!object || object->IsFound() || !control)
                continue;
            // The scene takes the front-most object that is still to be found: nothing else
            // may lie over this one there.
            auto finds = [&](LLF::PointF at) {
                // A point outside these bounds is never chosen, even where the object shows.
                if (at.x < 12 || at.x > 603 || at.y < 12 || at.y > 588)
                    return false;
                for (HLF::Control* hit : scene.GetHitControls(at)) {
                    const RR::SceneObject* other = scene.GetObject(hit->GetName());
                    if (!other || IsScenery(*other) || other->IsFound())
                        continue;
                    // The first hit that is a wanted, unfound object decides: the point counts
                    // only when that hit is this object's own control.
                    return hit == control;
                }
                return false;
            };
            if (std::optional<LLF::PointF> at = FindPixel(scene, *control, finds)) {
                const LLF::PointF origin = scene.GetAbsolutePos();
                return SceneTarget{LLF::PointF(at->x + origin.x, at->y + origin.y), remaining};
            }
        }
    return std::nullopt;
}

std::optional<SceneTarget> NextMirrorTarget(const RR::SceneMirror& scene, Half half) {
    const int remaining = RemainingTargets(scene);
    for (const RR::SceneObject& object : scene.GetObjects()) {
        // Found objects and objects whose text has no dash are passed over.
        if (object.IsFound() || object.text.find(u'-') == LLF::WString::npos)
            continue;
        HLF::Control* control = scene.FindSceneControl(object.id);
        if (!control)
            continue;
        auto finds = [&](LLF::PointF at) {
            const auto hits = scene.GetHitControls(at);
            return std::find(hits.begin(), hits.end(), control) != hits.end();
        };
        // The point clicked for a pixel: itself, or its twin when the other half is asked for.
        auto clicked = [&](LLF::PointF at) {
            // x below 400 is the left half; when the other half is asked for, the click goes to
            // TwinPoint of the pixel.
            const bool left = at.x < 400;
            return (half == Half::Left && !left) || (half == Half::Right && left) ? scene.TwinPoint(at) : at;
        };
        // A player clicks a difference where it shows on the picture, not where the screen's panel,
        // its buttons or the divider lie over it (or over its twin).
        auto onPicture = [&](LLF::PointF at) {
            const auto hits = scene.GetHitControls(at);
            return std::none_of(hits.begin(), hits.end(), [](const HLF::Control* c) {
                return c->GetName().starts_with(u"scenemirror_ui_");
            });
        };
        std::optional<LLF::PointF> at =
            FindPixel(scene, *control, [&](LLF::PointF p) { return finds(p) && onPicture(clicked(p)); });
        if (!at)
            continue;
        at = clicked(*at);
        const LLF::PointF origin = scene.GetAbsolutePos();
        return SceneTarget{LLF::PointF(at->x + origin.x, at->y + origin.y), remaining};
    }
    return std::nullopt;
}

} // namespace

int RemainingTargets(const RR::Scene& scene) {
    if (const auto* seek = dynamic_cast<const RR::SceneSeek*>(&scene)) {
        int count = 0;
        for (const RR::SearchGroup& group : seek->GetSearchList())
            for (const LLF::WString& id : group.ids) {
                const RR::SceneObject* object = seek->GetObject(id);
                // The bool adds 0 or 1, and a listed id with no object counts as nothing.
                count += object && !object->IsFound();
            }
        return count;
    }
    if (const auto* mirror = dynamic_cast<const RR::SceneMirror*>(&scene))
        return mirror->CountDifferences() - mirror->CountFoundDifferences();
    // A scene of neither kind reports nothing left, which ends a findall at once.
    return 0;
}

std::optional<SceneTarget> NextSceneTarget(const RR::Scene& scene, Half half) {
    if (const auto* seek = dynamic_cast<const RR::SceneSeek*>(&scene))
        return NextSeekTarget(*seek);
    if (const auto* mirror = dynamic_cast<const RR::SceneMirror*>(&scene))
        return NextMirrorTarget(*mirror, half);
    return std::nullopt;
}

} // namespace Driver
