// The story cast, painted like the props: Captain Rosa (red coat, feathered hat), her rival
// Black Barnaby (dark coat, eyepatch, beard) and Pip, the captain's parrot. Every figure stands
// with its feet at the given point, faces the viewer and can be mirrored; a pose says what the
// arms do and a mood what the face shows, so one figure tells every panel of every story.
#pragma once

#include "Paint.h"

namespace art {

enum class Pose {
    Stand, // one hand on the hip
    Point, // the front arm points ahead
    Cheer, // both arms up
    Hold,  // both hands together before the chest (something held is drawn by the caller)
};

enum class Mood { Happy, Surprised, Angry, Sly };

// A person about 270 px tall at s = 1 (hat included), feet at (x, y). `flip` mirrors the figure
// (its pointing arm then points left). Returns where the hands meet in Hold, or the pointing
// hand in Point, in picture coordinates.
struct HandAt {
    double x = 0, y = 0;
};
HandAt Captain(cairo_t* cr, double x, double y, double s, Pose pose, Mood mood, bool flip = false);
HandAt Rival(cairo_t* cr, double x, double y, double s, Pose pose, Mood mood, bool flip = false);

// The parrot, about 80 px tall at s = 1 perched (feet at (x, y)), wings spread when flying.
void Parrot(cairo_t* cr, double x, double y, double s, bool flying, bool flip = false);

} // namespace art
