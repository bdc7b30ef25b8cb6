#pragma once
// Where a player would click next in the scene being played: a visible pixel of an object still
// to be found. The driver clicks there through real mouse messages, so a script can play a scene
// whose list is random without knowing it.
#include "engine/core/Types.h"

#include <optional>

namespace RR {
class Scene;
}

namespace Driver {

enum class Half { Any, Left, Right };

struct SceneTarget {
    LLF::PointF point; // window pixels
    int remaining = 0; // objects still to be found, this one included
};

// The next listed object of a hidden-object scene, or the next difference of a difference scene
// (on the half asked for), at a pixel where a click finds it. Nothing when no scene is being
// played, everything is found, or no pixel of the object can be clicked.
std::optional<SceneTarget> NextSceneTarget(const RR::Scene& scene, Half half);

// Objects still to be found (0 when the scene is neither kind).
int RemainingTargets(const RR::Scene& scene);

} // namespace Driver
