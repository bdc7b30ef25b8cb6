// The layered scene pictures: eight hidden-object scenes and four spot-the-difference scenes
// over four episodes, one folder each under scenes_raw/, in the form the scene importer reads.
// Layer files are numbered from the top of the picture down ("01_" is nearest the viewer); the
// "LevelBase" is the background. Findable objects are "NN_Name--Weight.png", hidden coins
// "NN_Coins--gold.png", scenery "NN_Name.png". Every scene also gets its map preview.
#include "Jobs.h"
#include "Props.h"
#include "Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace art {

namespace {

// A findable object as WriteHoScene writes it: name and weight make up the layer file name
// "NN_Name--Weight.png", p is the Place handed to DrawProp, and kind, when set, chooses the
// drawing, so several names can share one drawing.
struct Obj {
    std::string name;
    int weight;
    Place p;
    std::string kind = {}; // defaults to name
};
// Hidden gold. Value goes into the file name "NN_<value>--gold.png". In a scene with picks, only
// value and size are read from the scene's list: WriteHoScene turns each spot into a "coin" pick
// of that size and then overwrites x, y and size with where PlacePicks put it.
struct CoinSpot {
    int value;
    double x, y, size;
};
// A scenery layer drawn in front of the objects; name becomes the file name "NN_Name.png", and
// draw paints on the full 800 x 600 picture, in picture coordinates.
struct Layer {
    std::string name;
    DrawFn draw;
};
// Where findable objects may rest: the bottom of an object lands on a random point of the area
// (a shelf or a sill is an area one pixel high, a floor in perspective a deeper one).
struct Surface {
    // Bounds of the point where an object's lowest pixel lands: x between x0 and x1, y between y0
    // and y1. When y0 equals y1 the object stands on a line.
    double x0, x1, y0, y1;
};
// A findable object the generator places itself: on a surface, in the scene's range of visible
// fractions. Size is the object's box before the scene's scale and a random factor of 0.85-1.15;
// rot the largest tilt either way.
struct Pick {
    // Also the layer's name in the file and the name Fairness compares: two picks with the same
    // name are never tested against each other for alike silhouettes.
    std::string name;
    // Written into the file name after "--"; the gold picks use 0.
    int weight;
    // Before scaling: PlacePicks multiplies it by the scene's scale and by a random 0.85-1.15, and
    // never goes below kLeastSize.
    double size;
    // The tilt is drawn uniformly from -rot to rot and passed on in the Place; 0 keeps the object
    // upright.
    double rot = 15;
    // Passed through the Place to DrawProp, so one kind can be drawn in several forms (the three
    // Feathers of the harbour differ only here).
    int variant = 0;
    std::string kind = {}; // defaults to name
};
// Everything WriteHoScene needs for one hidden-object scene; the factories below fill one in and
// leave the defaults wherever a scene has no reason to change them.
struct HoScene {
    std::string id;
    int episode = 1;
    // Called once, with an empty 800 x 600 image and a random stream seeded from id + ":base", so
    // the background is repeatable and does not depend on how many numbers the placing used.
    std::function<void(Img&, Rng&)> base;
    // Earlier entries get lower file numbers and lie over later ones; all of them lie over every
    // object.
    std::vector<Layer> front; // topmost first
    // Hand-placed objects. When the scene has picks they are drawn into objCover before the picks
    // are placed, so the picks count them as hiding things and end up under them.
    std::vector<Obj> objs;
    std::vector<CoinSpot> coins;
    // Returns the light for a picture point; WriteHoScene hands it to Grade for every layer and
    // the background, so all layers share one light.
    LightFn light;
    Col shadow;
    // Drop shadow offset for the objects; the front scenery uses one pixel more each way.
    double shadowDx = 2.5, shadowDy = 3.0;
    // Placed by the generator, after the hand-placed objects (so under them).
    std::vector<Surface> surfaces;
    std::vector<Pick> picks;
    // Multiplies every pick's size; scenes with more hiding and smaller objects use a lower scale
    // (the treasury 0.75, the harbour the default 1).
    double scale = 1.0;
    // Every findable object shows between these fractions of its pixels through the layers in
    // front of it; the generator fails otherwise.
    double minVisible = 0.35, maxVisible = 1.0;
    // What the placing of picks aims at: the visible fraction, and the least distance in pixels
    // between two objects' centres.
    double targetVisible = 0.8, spacing = 60;
};

// ---------------------------------------------------------------- fairness
// The generator's own check of what a player faces: how much of every findable object shows,
// how big it is, and how alike two different objects' silhouettes are. One line per scene goes
// to the fairness report (contact-sheet folder and standard output).
std::mutex gReportLock;
// Filled by Fairness, one line per scene id (writing a scene again replaces its line), read by
// FairnessReport; every access holds gReportLock.
std::map<std::string, std::string> gReport; // by scene id

// Alpha is the top byte of each 32-bit pixel; 200 of 255 counts as opaque enough to hide a pixel
// of a layer under it.
constexpr int kCovered = 200;                 // alpha from which a layer hides what lies under it
// Half opacity: a pixel with alpha from 128 up is part of the object's shape, in MaskOf and
// ShapeOf alike.
constexpr int kSolid = 128;                   // alpha from which a pixel belongs to an object
// Fairness demands this many shown pixels; PlacePicks asks for 15 more, as a margin for the final
// drawing.
constexpr int kLeastShown = 150;              // pixels of an object that must show, to be seen and clicked
constexpr double kLeastSize = 22;             // pixels, the box of the smallest object
// The measure is the share of cells set in both 24 x 24 silhouettes among the cells set in either;
// above 0.9 Fairness stops the scene.
constexpr double kMaxSilhouetteOverlap = 0.9; // a disc and a square overlap by about 0.8

// Pixels of an object: a mask over the 800 x 600 picture.
struct Mask {
    // The box starts reversed (x0 past x1, y0 past y1), so each set pixel pulls it out to fit;
    // with no pixel set it stays reversed and loops over it run zero times.
    int x0 = 800, y0 = 600, x1 = -1, y1 = -1;
    // One byte per pixel, indexed y * 800 + x.
    std::vector<uint8_t> on; // 800 * 600
};

// Reads only the alpha (top byte) of each pixel, so colour plays no part; the image must be 800 x
// 600 and already flushed.
Mask MaskOf(const Img& img) {
    Mask m;
    m.on.assign(800 * 600, 0);
    for (int y = 0; y < 600; ++y) {
        const uint32_t* row = img.Row(y);
        for (int x = 0; x < 800; ++x)
            if (static_cast<int>(row[x] >> 24) >= kSolid) {
                m.on[y * 800 + x] = 1;
                m.x0 = std::min(m.x0, x);
                m.y0 = std::min(m.y0, y);
                m.x1 = std::max(m.x1, x);
                m.y1 = std::max(m.y1, y);
            }
    }
    return m;
}

// Only ever sets cells to 1, so calling it layer after layer builds the union of everything that
// hides, in the order the layers lie.
void AddCover(std::vector<uint8_t>& cover, const Img& img) {
    for (int y = 0; y < 600; ++y) {
        const uint32_t* row = img.Row(y);
        for (int x = 0; x < 800; ++x)
            if (static_cast<int>(row[x] >> 24) >= kCovered)
                cover[y * 800 + x] = 1;
    }
}

// The object's shape scaled into a 24 x 24 box, aspect kept, centred: what a silhouette box of
// the list shows.
std::vector<uint8_t> Normalised(const Mask& m) {
    // k is how many picture pixels one cell spans along the longer side, and ox/oy centre the
    // shorter side. For a 48 x 24 box: k = 2, ox = 0, oy = 6; cell (0, 6) samples (x0 + 1, y0 +
    // 1), and rows 0-5 fall above the box and stay 0.
    constexpr int N = 24;
    std::vector<uint8_t> out(N * N, 0);
    int w = m.x1 - m.x0 + 1, h = m.y1 - m.y0 + 1;
    double k = static_cast<double>(std::max(w, h)) / N;
    double ox = (N - w / k) / 2, oy = (N - h / k) / 2;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            // Cells outside the box are left empty: truncation of the negative offsets in the
            // padding rows gives points above or left of x0/y0, which the check below rejects.
            int x = m.x0 + static_cast<int>((i + 0.5 - ox) * k),
                y = m.y0 + static_cast<int>((j + 0.5 - oy) * k);
            if (x >= m.x0 && x <= m.x1 && y >= m.y0 && y <= m.y1)
                out[j * N + i] = m.on[y * 800 + x];
        }
    return out;
}

// Intersection over union of two equal-sized masks. Example: 10 cells in each, 8 of them shared:
// both = 8, any = 12, overlap 0.67. Two empty masks give 0 rather than a division by zero.
double Overlap(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int both = 0, any = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        any += a[i] || b[i];
    }
    return any ? static_cast<double>(both) / any : 0;
}

// Renders a kind at a tilt and size centred in a square of its own; the alpha mask and how far
// its lowest pixel lies below the centre.
struct Shape {
    // Edge of the square the object is drawn in, big enough for its tilted box: ceil(size * 1.6) +
    // 8.
    int side = 0;
    // covers is always a subset of on, since a pixel at kCovered alpha is also past kSolid.
    std::vector<uint8_t> on, covers; // its pixels; those that hide what lies under them
    // bottom is how far the lowest solid row lies below the square's centre; count is the number
    // of solid pixels.
    int bottom = 0, count = 0;
};
// Draws the kind once in its own square and reads back its masks. Example: size 40 gives side 72,
// drawn centred at (36, 36); if the lowest solid pixel is in row 58, bottom = 22.
Shape ShapeOf(const std::string& kind, double size, double rot, int variant) {
    Shape s;
    s.side = static_cast<int>(std::ceil(size * 1.6)) + 8;
    Img img(s.side, s.side);
    {
        Ctx cr(img);
        // The context is closed at the end of this block, before Flush, so every drawing operation
        // has reached the pixels that are read below.
        DrawProp(cr, kind, Place{s.side / 2.0, s.side / 2.0, size, rot, variant});
    }
    img.Flush();
    s.on.assign(static_cast<size_t>(s.side) * s.side, 0);
    s.covers = s.on;
    int lowest = 0;
    for (int y = 0; y < s.side; ++y) {
        const uint32_t* row = img.Row(y);
        for (int x = 0; x < s.side; ++x) {
            if (static_cast<int>(row[x] >> 24) >= kCovered)
                s.covers[y * s.side + x] = 1;
            if (static_cast<int>(row[x] >> 24) >= kSolid) {
                s.on[y * s.side + x] = 1;
                // Rows are scanned top to bottom, so lowest ends on the last row that has a solid
                // pixel.
                lowest = y;
                ++s.count;
            }
        }
    }
    s.bottom = lowest - s.side / 2;
    return s;
}

// Places the scene's picks, one after the other: each on a surface (the surfaces in turn),
// inside the playing area, at least `spacing` pixels from the objects placed before it, showing
// a fraction of itself in the scene's range through the scenery in front and the objects placed
// before it, and lying over other objects with at most a quarter of itself. Of the first twelve
// places that qualify it takes the one whose visible fraction is nearest the scene's target, so
// that hiding grows with the target while the objects still spread over the picture.
std::vector<Obj> PlacePicks(const HoScene& s, const std::vector<uint8_t>& frontCover,
                            std::vector<uint8_t>& objCover) {
    // cx, cy is where the drawing's centre goes in the picture and ox, oy the top-left corner of
    // its square there; shape is kept so the chosen one can be stamped into objCover without
    // drawing it again.
    struct Candidate {
        int cx, cy, ox, oy;
        double size, rot, visible;
        Shape shape;
    };
    // Each pick is placed against the covers left by the picks before it, so the order of the
    // scene's list matters: earlier picks lie over later ones.
    std::vector<Obj> placed;
    std::vector<std::pair<int, int>> centres;
    // Seeded from the scene id, so a scene gets the same places on every run; the gold pass runs
    // with its own id and so its own stream.
    Rng rng(s.id + ":place");
    for (size_t k = 0; k < s.picks.size(); ++k) {
        const Pick& p = s.picks[k];
        std::string kind = p.kind.empty() ? p.name : p.kind;
        std::vector<Candidate> found;
        // Up to 4000 tries per pick, stopping at the 12th candidate that passes every test; a pick
        // with none after 4000 tries stops the whole scene.
        for (int attempt = 0; attempt < 4000 && found.size() < 12; ++attempt) {
            // Example: a pick of size 40 in a scene of scale 0.9 comes out between 30.6 and 41.4
            // pixels.
            double size = std::max(kLeastSize, p.size * s.scale * rng.Range(0.85, 1.15));
            double rot = rng.Range(-p.rot, p.rot);
            // the surfaces take the objects in turn; one that has no room left lets any other have it
            size_t at = attempt < 1500
                            ? k % s.surfaces.size()
                            : static_cast<size_t>(rng.Int(0, static_cast<int>(s.surfaces.size()) - 1));
            const Surface& f = s.surfaces[at];
            // x and yb are where the bottom of the object will land, not its centre.
            double x = rng.Range(f.x0, f.x1), yb = rng.Range(f.y0, f.y1);
            // spacing (from about where the centre will be) relaxes when the scene is crowded
            double spacing = attempt < 2500 ? s.spacing : attempt < 3200 ? s.spacing * 0.5 : 0;
            bool crowded = false;
            // The true centre is only known once the shape is drawn, so this cheap test guesses it
            // as 0.35 of the size above the landing point and runs before the costly ShapeOf.
            for (auto [px, py] : centres)
                crowded |= std::hypot(px - x, py - (yb - size * 0.35)) < spacing;
            if (crowded)
                continue;
            Shape sh = ShapeOf(kind, size, rot, p.variant);
            // Lifts the centre so the lowest solid pixel lands on yb. Example: yb = 500, bottom =
            // 22 gives cy = 478.
            int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(yb)) - sh.bottom;
            int ox = cx - sh.side / 2, oy = cy - sh.side / 2;
            int n = 0, hidden = 0, onObjects = 0;
            bool inside = true;
            // The break leaves the inner loop and the cleared inside flag stops the outer one, so
            // one pixel outside the area ends the test for the whole shape.
            for (int j = 0; j < sh.side && inside; ++j)
                for (int i = 0; i < sh.side; ++i) {
                    if (!sh.on[j * sh.side + i])
                        continue;
                    int X = ox + i, Y = oy + j;
                    // the playing area, less room for the drop shadow
                    if (X < 16 || X > 592 || Y < 16 || Y > 576) {
                        inside = false;
                        break;
                    }
                    ++n;
                    // A pixel counts as hidden if either the front scenery or an object placed
                    // earlier covers it; onObjects counts only the latter.
                    bool front = frontCover[Y * 800 + X], obj = objCover[Y * 800 + X];
                    hidden += front || obj;
                    onObjects += obj;
                }
            // A shape with no solid pixel would give a visible fraction of 0 / 0, so it is skipped
            // before the division.
            if (!inside || n == 0)
                continue;
            // Example: 400 solid pixels, 80 of them hidden, give 0.8 visible.
            double visible = 1.0 - static_cast<double>(hidden) / n;
            // With an upper limit below 1 the candidate must stay 0.03 under it; a limit of 1 or
            // more leaves 1.0.
            double hi = s.maxVisible >= 1 ? 1.0 : s.maxVisible - 0.03; // a margin for the final drawing
            // Rejects a candidate shown less than the lower limit plus 0.03, shown more than hi,
            // with fewer than 165 pixels showing, or with more than a quarter of itself over
            // earlier objects. Example: 400 pixels of which 101 lie on objects is refused (400 / 4
            // = 100).
            if (visible < s.minVisible + 0.03 || visible > hi || n - hidden < kLeastShown + 15 ||
                onObjects > n / 4)
                continue;
            found.push_back({cx, cy, ox, oy, size, rot, visible, std::move(sh)});
        }
        if (found.empty())
            throw std::runtime_error("no fair place for " + p.name);
        // min_element keeps the first of equally near candidates, so ties go to the earliest
        // found.
        const Candidate& c =
            *std::min_element(found.begin(), found.end(), [&](const Candidate& a, const Candidate& b) {
                return std::abs(a.visible - s.targetVisible) < std::abs(b.visible - s.targetVisible);
            });
        // Stamps only the opaque pixels of the chosen shape, so later picks count them as hiding.
        // Indices stay in the picture because covers lies inside on, and every pixel of on passed
        // the area test.
        for (int j = 0; j < c.shape.side; ++j)
            for (int i = 0; i < c.shape.side; ++i)
                if (c.shape.covers[j * c.shape.side + i])
                    objCover[(c.oy + j) * 800 + c.ox + i] = 1;
        // Kept for the spacing test of later picks in this call only; the gold pass starts with an
        // empty list, so coins keep their distance from each other but not from the objects.
        centres.push_back({c.cx, c.cy});
        // kind is stored already resolved, so the Obj always names the drawing that was measured.
        placed.push_back(
            {p.name, p.weight,
             Place{static_cast<double>(c.cx), static_cast<double>(c.cy), c.size, c.rot, p.variant}, kind});
    }
    return placed;
}

// Two digits at least: 7 becomes "07", 123 stays "123"; the buffer holds any int.
std::string Num(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Scales a 600 x 450 part of the picture, from (4, 80) to (604, 530), into the 128 x 96 window:
// the translate moves the origin to the window corner, and the source offset of (-4, -80) in
// scaled units puts picture point (4, 80) there.
void WritePreview(Out& o, const std::string& id, const Img& full) {
    // 128 x 96 window on the playing area, in a gilded frame: 136 x 104 in all.
    Img p(136, 104);
    Ctx cr(p);
    // The outer rounded rectangle is filled with the frame colour first; the picture is painted
    // over its middle.
    RoundRect(cr, 0.5, 0.5, 135, 103, 7);
    Paint(cr, Hex(0xC89A3A), 1.0);
    RoundRect(cr, 4, 4, 128, 96, 4);
    cairo_save(cr);
    // The clip consumes the window path, so it is traced again below for the dark border.
    cairo_clip(cr);
    cairo_translate(cr, 4, 4);
    cairo_scale(cr, 128.0 / 600, 96.0 / 450);
    cairo_set_source_surface(cr, full.Surf(), -4, -80);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // Restore drops the clip and the scaling, so the border and the highlight are drawn in preview
    // pixels.
    cairo_restore(cr);
    RoundRect(cr, 4, 4, 128, 96, 4);
    Stroke(cr, Hex(0x4A2E10), 1.2);
    // A faint line along the top inside the window, painted over the picture.
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 128, 8);
    Stroke(cr, Hex(0xFFFFFF, 0.25), 1.0);
    o.Png("images/map/map_preview_" + id + ".png", p, 1, 1, false, "map marker picture of scene " + id);
}

// Measures the scene's findable objects as written (layers topmost first; the objects start at
// `first`), fails on an object shown too little or too much or on two different objects with
// nearly the same silhouette, and records the scene's line of the report.
void Fairness(const HoScene& s, const std::vector<Img>& layers, size_t first, const std::vector<Obj>& objs) {
    // Starts from the front scenery only; each object is then measured against this and the
    // objects above it, and added after it is measured.
    std::vector<uint8_t> cover(800 * 600, 0);
    for (size_t i = 0; i < first; ++i)
        AddCover(cover, layers[i]);
    double vMin = 1, vMax = 0, vSum = 0, sizeSum = 0, sizeMin = 1e9, sizeMax = 0;
    std::vector<std::vector<uint8_t>> shapes;
    for (size_t k = 0; k < objs.size(); ++k) {
        const Img& img = layers[first + k];
        // The layers were drawn through cairo, so they are flushed before their pixels are read
        // directly.
        img.Flush();
        Mask m = MaskOf(img);
        int total = 0, shown = 0;
        // Only the object's bounding box is scanned; an empty mask has a reversed box and gives
        // total 0.
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x)
                if (m.on[y * 800 + x]) {
                    ++total;
                    shown += !cover[y * 800 + x];
                }
        // An object with no solid pixel gets 0, which the check below refuses.
        double v = total ? static_cast<double>(shown) / total : 0;
        // These are the scene's limits with no margin, on the final shaded, graded and grained
        // layer, while PlacePicks used margins on an undecorated shape; the margins absorb the
        // difference.
        if (v < s.minVisible || v > s.maxVisible || shown < kLeastShown) {
            char b[200];
            std::snprintf(b, sizeof b,
                          "%s (layer %zu) shows %d px, %.1f%% of itself (wanted %d px, %.0f-%.0f%%)",
                          objs[k].name.c_str(), first + k + 1, shown, v * 100, kLeastShown,
                          s.minVisible * 100, s.maxVisible * 100);
            throw std::runtime_error(b);
        }
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
        vSum += v;
        // The longer side of the bounding box, inclusive: a box from x 10 to 49 and y 20 to 39
        // gives 40.
        double size = std::max(m.x1 - m.x0, m.y1 - m.y0) + 1;
        sizeMin = std::min(sizeMin, size);
        sizeMax = std::max(sizeMax, size);
        sizeSum += size;
        shapes.push_back(Normalised(m));
        AddCover(cover, img);
    }
    double worst = 0;
    std::string pair = "-";
    // Every unordered pair of objects once; pairs with the same name are skipped, since the player
    // is meant to find all of them under one name.
    for (size_t a = 0; a < objs.size(); ++a)
        for (size_t b = a + 1; b < objs.size(); ++b) {
            if (objs[a].name == objs[b].name)
                continue;
            double o = Overlap(shapes[a], shapes[b]);
            if (o > worst) {
                worst = o;
                // Keeps the first pair that reaches the highest overlap, for the error and the
                // report.
                pair = objs[a].name + "/" + objs[b].name;
            }
        }
    if (worst > kMaxSilhouetteOverlap)
        throw std::runtime_error("the silhouettes of " + pair + " overlap by " + std::to_string(worst));
    // Counts the distinct names, which the report prints beside the number of objects.
    std::map<std::string, int> names;
    for (auto& ob : objs)
        ++names[ob.name];
    size_t count = objs.size();
    char line[320];
    std::snprintf(line, sizeof line,
                  "episode %d  %-8s %2zu objects (%2zu names)  visible %3.0f-%3.0f%% (mean %3.0f%%)  "
                  "size %3.0f-%3.0f px (mean %3.0f)  silhouette overlap max %.2f (%s)",
                  s.episode, s.id.c_str(), count, names.size(), vMin * 100, vMax * 100,
                  vSum / static_cast<double>(count) * 100, sizeMin, sizeMax,
                  sizeSum / static_cast<double>(count), worst, pair.c_str());
    // Only the shared map needs the lock; everything above works on this call's own data.
    std::lock_guard<std::mutex> g(gReportLock);
    gReport[s.id] = line;
}

// A scene's raw folder, emptied first: its layers are named after its objects and differences,
// so a picture of an earlier run whose name is gone would otherwise be imported with the rest.
std::string FreshSceneDir(const Out& o, const std::string& id) {
    // Relative to the output root; Out::Abs turns it into the path on disk.
    const std::string dir = "scenes_raw/" + id + "/";
    std::error_code ignored;
    // The error code is passed so that a folder which does not exist yet, or cannot be removed,
    // does not throw.
    std::filesystem::remove_all(o.Abs(dir), ignored);
    return dir;
}

void WriteHoScene(Out& o, const HoScene& s) {
    // The scene's folder is emptied before anything is written into it.
    const std::string dir = FreshSceneDir(o, s.id);
    // One running number across front layers, objects, coins and the background, so the file names
    // list the layers from the top of the picture down.
    int n = 1;
    std::vector<Img> layers; // topmost first
    // Fixed per scene id; each layer's grain uses seed plus its number, and the background uses
    // seed itself.
    uint32_t seed = static_cast<uint32_t>(Rng(s.id).Next());
    // frontCover collects what the scenery in front hides; objCover collects the objects as they
    // are placed.
    std::vector<uint8_t> frontCover(800 * 600, 0), objCover(800 * 600, 0);
    for (auto& l : s.front) {
        Img img(800, 600);
        // The front scenery gets a shadow offset one pixel longer than the objects' and the fifth
        // argument 3 where the objects use 2.
        WithShadow(img, l.draw, s.shadowDx + 1, s.shadowDy + 1, 3, s.shadow);
        Grade(img, s.light);
        Grain(img, seed + n, 0.05);
        o.Png(dir + Num(n) + "_" + l.name + ".png", img, 1, 1, false, "scenery in front");
        ++n;
        // The cover is taken from the final layer, after shadow, grading and grain, so placing
        // measures against what the player sees.
        AddCover(frontCover, img);
        layers.push_back(std::move(img));
    }
    // The index where the objects start in layers; Fairness needs it to tell scenery from objects.
    size_t firstObject = layers.size();
    std::vector<Obj> objs = s.objs;
    // Without picks the hand-placed objects are written as they are and nothing else is placed.
    if (!s.picks.empty()) {
        for (auto& ob : objs) {
            // Drawn without shadow or grading, only to mark which pixels they hide before the
            // picks are placed.
            Img tmp(800, 600);
            {
                Ctx cr(tmp);
                DrawProp(cr, ob.kind.empty() ? ob.name : ob.kind, ob.p);
            }
            AddCover(objCover, tmp);
        }
        // PlacePicks also fills objCover with the picks, which the gold pass below relies on.
        for (auto& ob : PlacePicks(s, frontCover, objCover))
            objs.push_back(std::move(ob));
    }
    // The hidden gold of a scene with picks is placed the same way, after (under) the objects.
    std::vector<CoinSpot> coins = s.coins;
    if (!s.picks.empty()) {
        // A copy of the scene whose picks are the coins, each a "coin" drawing of the spot's size,
        // untilted and of weight 0. The new id gives its own random stream, and the visible target
        // is 0.8 whatever the scene's.
        HoScene gold = s;
        gold.id = s.id + ":gold";
        gold.picks.clear();
        for (auto& c : s.coins)
            gold.picks.push_back({"gold", 0, c.size, 0, 0, "coin"});
        gold.targetVisible = 0.8;
        // objCover already holds every object, so the coins are placed under them; the copy keeps
        // the scene's surfaces, limits and spacing.
        std::vector<Obj> spots = PlacePicks(gold, frontCover, objCover);
        // PlacePicks returns one Obj per pick, in the order of the picks, so spot i belongs to
        // coin i; size takes the randomised size the coin was measured at.
        for (size_t i = 0; i < coins.size(); ++i) {
            coins[i].x = spots[i].p.x;
            coins[i].y = spots[i].p.y;
            coins[i].size = spots[i].p.size;
        }
    }
    // Drawn in the order of objs, hand-placed first, so earlier objects get lower numbers and lie
    // over later ones, as PlacePicks assumed.
    for (auto& ob : objs) {
        Img img(800, 600);
        std::string kind = ob.kind.empty() ? ob.name : ob.kind;
        WithShadow(
            img, [&](cairo_t* cr) { DrawProp(cr, kind, ob.p); }, s.shadowDx, s.shadowDy, 2, s.shadow);
        Grade(img, s.light);
        Grain(img, seed + n, 0.04);
        // Example: the fourth layer of the file order for a Key of weight 3 is "04_Key--3.png".
        o.Png(dir + Num(n) + "_" + ob.name + "--" + std::to_string(ob.weight) + ".png", img, 1, 1, false,
              "findable, weight " + std::to_string(ob.weight));
        ++n;
        layers.push_back(std::move(img));
    }
    // Runs once every object layer is written; a scene that fails throws here, before its coins,
    // background and preview are written.
    Fairness(s, layers, firstObject, objs);
    // The coins are not measured by Fairness; they lie under all objects, with a small fixed
    // shadow.
    for (auto& c : coins) {
        Img img(800, 600);
        WithShadow(
            img,
            [&](cairo_t* cr) {
                DrawProp(cr, "coin", Place{c.x, c.y, c.size, 0, 0});
            },
            1.5, 2, 1, s.shadow);
        Grade(img, s.light);
        o.Png(dir + Num(n) + "_" + std::to_string(c.value) + "--gold.png", img, 1, 1, false,
              "hidden gold worth " + std::to_string(c.value));
        ++n;
        layers.push_back(std::move(img));
    }
    // The background is painted last but gets the highest number, as the bottom layer.
    Img base(800, 600);
    Rng rng(s.id + ":base");
    s.base(base, rng);
    Grade(base, s.light);
    // The background's grain is stronger (0.06) than the objects' (0.04) and the scenery's (0.05).
    Grain(base, seed, 0.06);
    o.Png(dir + Num(n) + "_LevelBase.png", base, 1, 1, true, "background");

    // A flattened copy of the whole scene, used only for the map preview.
    Img full(800, 600);
    {
        Ctx cr(full);
        Put(cr, base, 0, 0);
        // Layers are kept topmost first, so they are painted from the back of the vector forward,
        // each over the ones under it.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            Put(cr, *it, 0, 0);
    }
    WritePreview(o, s.id, full);
}

// Shared light shapes.
double Falloff(double x, double y, double cx, double cy, double r) {
    // A Gaussian: 1 at the centre, about 0.37 at distance r, about 0.02 at 2r. The lights below
    // use it for a sun, a lamp or a fire.
    double d = std::hypot(x - cx, y - cy) / r;
    return std::exp(-d * d);
}

// ================================================================ harbour at dusk
void Debris(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int n, const Col& tint);

// Painted far to near: sky, sun, clouds and gulls, far coast and ship, sea, boat and pilings, then
// the pier with its warehouse and cargo. Each later piece covers the earlier ones where they meet.
void HarbourBase(Img& img, Rng& rng) {
    Ctx cr(img);
    VGradient(cr, 0, 0, 800, 264,
              {{0, Hex(0x2A2352)}, {0.35, Hex(0x6A3A6C)}, {0.72, Hex(0xD8744A)}, {1, Hex(0xFFC878)}});
    Glow(cr, 470, 255, 260, Hex(0xFFD890, 0.55));
    // With y pointing down, the arc from pi to 2 pi is the upper half of the disc, a sun half sunk
    // in the horizon at 264.
    cairo_arc(cr, 470, 262, 36, kPi, 2 * kPi);
    Fill(cr, Hex(0xFFF2C4));
    Glow(cr, 470, 255, 70, Hex(0xFFFFFF, 0.6));
    for (int i = 0; i < 7; ++i) {
        double y = rng.Range(40, 200), w = rng.Range(120, 260);
        // The lower a cloud (larger y), the less opaque: at y 40 the lit side has alpha 0.85 - 40
        // / 600, about 0.78; at 200, about 0.52.
        Cloud(cr, rng, rng.Range(60, 760), y, w, rng.Range(14, 26), Hex(0xF8A878, 0.85 - y / 600),
              Hex(0x5A3466, 0.9 - y / 600));
    }
    for (int i = 0; i < 5; ++i)
        Gull(cr, rng.Range(220, 580), rng.Range(60, 170), rng.Range(0.7, 1.3), Hex(0x2A1E36));
    // far coast
    cairo_move_to(cr, 180, 264);
    cairo_curve_to(cr, 220, 236, 280, 228, 320, 244);
    cairo_curve_to(cr, 350, 236, 390, 240, 420, 264);
    cairo_close_path(cr);
    Fill(cr, Hex(0x5A3C68));
    cairo_move_to(cr, 600, 264);
    cairo_curve_to(cr, 650, 226, 740, 214, 800, 230);
    cairo_line_to(cr, 800, 264);
    cairo_close_path(cr);
    Fill(cr, Hex(0x4E3460));
    ShipStyle far;
    far.hull = Hex(0x3C2A50);
    far.silhouette = true;
    // Scale 0.22 of a ship about 300 pixels long, roughly 66 pixels, its keel on the horizon.
    Ship(cr, 610, 262, 0.22, far);
    // The sea's glint column sits at x 470, under the sun.
    Sea(cr, rng, 264, 600, 800, Hex(0xD88C62), Hex(0x1C2848), 470, Hex(0xFFE2A0, 0.9));

    // rowing boat, right of the pier
    cairo_save(cr);
    cairo_move_to(cr, 470, 438);
    cairo_line_to(cr, 640, 430);
    cairo_curve_to(cr, 628, 470, 600, 486, 560, 488);
    cairo_line_to(cr, 500, 488);
    cairo_curve_to(cr, 484, 474, 474, 456, 470, 438);
    cairo_close_path(cr);
    Paint(cr, Hex(0x3E6E8A), 1.5);
    cairo_move_to(cr, 474, 444);
    cairo_line_to(cr, 636, 436);
    Stroke(cr, Hex(0xE8DCC0), 3);
    Ellipse(cr, 556, 436, 82, 8);
    Paint(cr, Hex(0x5A3A22), 1.2);
    cairo_rectangle(cr, 520, 430, 60, 6);
    Paint(cr, Hex(0x8A6034), 1.0);
    cairo_move_to(cr, 600, 420);
    cairo_line_to(cr, 700, 480);
    PaintStroke(cr, Hex(0x9A6A3A), 5);
    Ellipse(cr, 556, 492, 90, 6);
    Fill(cr, Hex(0x101830, 0.35));
    cairo_restore(cr);

    // pilings in the water
    for (double x : {492.0, 575.0}) {
        cairo_rectangle(cr, x - 9, 360, 18, 130);
        Paint(cr, Hex(0x5E4028), 1.3);
        Ellipse(cr, x, 360, 9, 3.5);
        Paint(cr, Hex(0x8A6A48), 1.0);
        Ellipse(cr, x, 490, 16, 4);
        Fill(cr, Hex(0xFFE0A0, 0.25));
    }

    // the pier deck
    cairo_move_to(cr, 0, 396);
    cairo_line_to(cr, 470, 396);
    cairo_line_to(cr, 470, 600);
    cairo_line_to(cr, 0, 600);
    cairo_close_path(cr);
    Fill(cr, Hex(0x5A3A22));
    {
        double y = 396;
        int i = 0;
        while (y < 600) {
            // Boards grow towards the viewer: the first is 9 pixels deep, one starting at y 500 is
            // 9 + 104 x 0.13, about 22.5. The loop ends once a board starts at or below 600.
            double h = 9 + (y - 396) * 0.13;
            // Alternate boards lean to a lighter or darker shade, always half mixed with the base
            // brown.
            Col bc = Mix(Hex(0x9A6A3C), i % 2 ? Hex(0x8A5C32) : Hex(0xA8784A), 0.5);
            cairo_rectangle(cr, -2, y, 474, h - 1.5);
            Paint(cr, bc, 1.0, 0.4);
            for (int k = 0; k < 3; ++k) {
                double gy = y + rng.Range(2, h - 3);
                cairo_move_to(cr, 0, gy);
                // Each grain line is a polyline of 30-pixel steps, each step jittering by under a
                // pixel.
                for (double x = 0; x < 470; x += 30)
                    cairo_line_to(cr, x + 30, gy + rng.Range(-0.8, 0.8));
                Stroke(cr, WithA(Dark(bc, 0.6), 0.25), 0.8);
            }
            // One seam per board at a random place, like the ends of two boards meeting.
            double seam = rng.Range(60, 400);
            cairo_move_to(cr, seam, y);
            cairo_line_to(cr, seam, y + h - 1.5);
            Stroke(cr, Hex(0x3A2414, 0.7), 1.2);
            y += h;
            ++i;
        }
    }
    cairo_rectangle(cr, 470, 396, 14, 204);
    Paint(cr, Hex(0x4A3020), 1.2);
    // warehouse
    Planks(cr, rng, 0, 40, 190, 358, 24, true, Hex(0x7A4A2C));
    for (int i = 0; i < 9; ++i) {
        // Nine roof tiles side by side, each 24 pixels further right, slightly overhanging.
        Poly(cr, {-10.0 + i * 24, 26, 18.0 + i * 24, 26, 22.0 + i * 24, 58, -6.0 + i * 24, 58});
        Paint(cr, Hex(0x8A3A2A), 1.2);
    }
    cairo_rectangle(cr, 0, 20, 210, 10);
    Paint(cr, Hex(0x5A3420), 1.2);
    // door
    cairo_rectangle(cr, 30, 240, 84, 156);
    Paint(cr, Hex(0x4A2C1A), 1.6);
    Planks(cr, rng, 36, 246, 72, 150, 18, true, Hex(0x5E3A22));
    cairo_arc(cr, 96, 322, 4, 0, 2 * kPi);
    Paint(cr, Hex(0xC8A040), 0.8);
    // lit window
    cairo_rectangle(cr, 112, 110, 58, 70);
    Paint(cr, Hex(0x4A2C1A), 1.6);
    cairo_rectangle(cr, 118, 116, 46, 58);
    // A radial gradient lights the panes brighter in the middle; the pattern is destroyed once the
    // fill has used it.
    cairo_pattern_t* g = cairo_pattern_create_radial(141, 150, 4, 141, 150, 40);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.48, 0.18);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_move_to(cr, 141, 116);
    cairo_line_to(cr, 141, 174);
    cairo_move_to(cr, 118, 145);
    cairo_line_to(cr, 164, 145);
    Stroke(cr, Hex(0x4A2C1A), 3);
    // fishing net hanging from the eaves
    cairo_save(cr);
    cairo_move_to(cr, 150, 60);
    cairo_curve_to(cr, 170, 120, 200, 170, 196, 240);
    cairo_line_to(cr, 160, 250);
    cairo_curve_to(cr, 150, 180, 130, 110, 126, 60);
    cairo_close_path(cr);
    cairo_clip(cr);
    for (int i = -20; i < 40; ++i) {
        cairo_move_to(cr, 100 + i * 8, 50);
        cairo_line_to(cr, 100 + i * 8 + 200, 260);
        cairo_move_to(cr, 100 + i * 8, 50);
        cairo_line_to(cr, 100 + i * 8 - 200, 260);
    }
    Stroke(cr, Hex(0xC8B088, 0.85), 1.1);
    cairo_restore(cr);
    // Two floats on the net, each further down sitting a little further right.
    for (double y : {120.0, 190.0}) {
        cairo_arc(cr, 160 + (y - 120) * 0.3, y, 6, 0, 2 * kPi);
        Paint(cr, Hex(0xD8502A), 1.0);
    }

    // cargo on the deck, with soft contact shadows
    auto prop = [&](const std::string& k, Place p) {
        ShadowOnly(
            img,
            [&](cairo_t* c) {
                Place q = p;
                q.y += p.size * 0.08;
                DrawProp(c, k, q);
            },
            6, 5, 5, Hex(0x140C1C, 0.55));
        DrawProp(cr, k, p);
    };
    prop("crate", {250, 352, 92, 0, 0});
    prop("crate", {330, 362, 78, 0, 1});
    prop("crate", {268, 272, 70, 4, 1});
    prop("barrel", {390, 358, 70});
    prop("barrel", {438, 372, 58});
    prop("sack", {200, 396, 60});
    prop("ropecoil", {80, 445, 78});
    prop("sack", {30, 420, 54, -10});
    // bollard
    cairo_rectangle(cr, 442, 404, 26, 40);
    Paint(cr, Hex(0x3E444C), 1.4);
    Ellipse(cr, 455, 404, 17, 6);
    Paint(cr, Hex(0x5A626C), 1.2);
    cairo_move_to(cr, 442, 424);
    // The rope runs from the bollard down and left across the deck.
    cairo_curve_to(cr, 420, 440, 380, 470, 300, 470);
    PaintStroke(cr, pal::rope, 4.5);
    // crate stencils
    Debris(cr, rng, 20, 450, 460, 590, 26, Hex(0x3A2414));
    prop("barrel", {300, 470, 44, 0});
    prop("sack", {380, 540, 50, 12});
    UseFace(cr, Face::SansBold, 13);
    cairo_move_to(cr, 226, 360);
    SetCol(cr, Hex(0x3A2414, 0.55));
    // Text drawn onto the crate at (226, 360), dark and half transparent.
    cairo_show_text(cr, "RUM");
}

// The harbour is the least hidden scene: target 0.94 is also its working upper limit, since
// PlacePicks keeps 0.03 under the maxVisible of 0.97.
HoScene Harbour() {
    HoScene s;
    s.id = "harbour";
    s.base = HarbourBase;
    s.targetVisible = 0.94;
    s.maxVisible = 0.97;
    s.spacing = 52;
    s.shadow = Hex(0x140C1C, 0.5);
    // sun brightens and warms around the low sun; low runs from 0 above y 300 to 1 at the bottom,
    // cooling the lower picture; vig darkens away from (320, 330). At (0, 0) vig is about 0.55; at
    // (800, 600) the formula gives about 0.42 and the clamp lifts it to 0.45.
    s.light = [](double x, double y) {
        Lit l;
        double sun = Falloff(x, y, 470, 250, 330);
        double low = std::clamp((y - 300) / 300, 0.0, 1.0);
        double vig =
            std::clamp(1 - 0.45 * std::pow(std::hypot((x - 320) / 520, (y - 330) / 420), 2.2), 0.45, 1.0);
        l.mr = (0.98 - 0.08 * low) * vig;
        l.mg = (0.88 - 0.1 * low) * vig;
        l.mb = (0.86 + 0.04 * low) * vig;
        l.ar = 0.16 * sun;
        l.ag = 0.08 * sun;
        l.ab = 0.01 * sun;
        return l;
    };
    s.front = {
        {"Net",
         [](cairo_t* cr) {
             // The net is drawn twice over the same clipped lines, dark and wide, then light and
             // narrow, so every cord gets a dark outline.
             cairo_save(cr);
             cairo_move_to(cr, 12, 500);
             cairo_curve_to(cr, 60, 486, 140, 500, 196, 540);
             cairo_curve_to(cr, 210, 560, 200, 588, 190, 600);
             cairo_line_to(cr, 0, 600);
             cairo_line_to(cr, 0, 505);
             cairo_close_path(cr);
             cairo_clip(cr);
             for (int i = -40; i < 40; ++i) {
                 cairo_move_to(cr, i * 9, 470);
                 cairo_curve_to(cr, i * 9 + 40, 520, i * 9 + 80, 560, i * 9 + 130, 610);
                 cairo_move_to(cr, i * 9 + 130, 470);
                 cairo_curve_to(cr, i * 9 + 90, 520, i * 9 + 50, 560, i * 9, 610);
             }
             Stroke(cr, Hex(0x2A2016, 0.9), 3.0);
             for (int i = -40; i < 40; ++i) {
                 cairo_move_to(cr, i * 9, 470);
                 cairo_curve_to(cr, i * 9 + 40, 520, i * 9 + 80, 560, i * 9 + 130, 610);
                 cairo_move_to(cr, i * 9 + 130, 470);
                 cairo_curve_to(cr, i * 9 + 90, 520, i * 9 + 50, 560, i * 9, 610);
             }
             Stroke(cr, Hex(0xD8C498), 1.4);
             cairo_restore(cr);
             cairo_move_to(cr, 12, 502);
             cairo_curve_to(cr, 60, 488, 140, 502, 196, 542);
             PaintStroke(cr, pal::rope, 4);
             for (double x : {50.0, 120.0, 176.0}) {
                 // The floats follow the net's edge down to the right; the last drops 18 more, to
                 // 543.5 for x 176.
                 double y = 496 + (x - 12) * 0.18 + (x > 150 ? 18 : 0);
                 Ellipse(cr, x, y, 9, 7);
                 Paint(cr, Hex(0xE0A040), 1.2);
             }
         }},
        {"Rope",
         [](cairo_t* cr) {
             cairo_move_to(cr, 290, 600);
             cairo_curve_to(cr, 330, 560, 400, 590, 450, 568);
             cairo_curve_to(cr, 500, 548, 540, 580, 604, 548);
             PaintStroke(cr, pal::rope, 10);
             // 26 short diagonal ticks along the rope, for its twist.
             for (int i = 0; i < 26; ++i) {
                 double t = i / 26.0;
                 double x = 300 + t * 300, y = 590 - 40 * t + 10 * std::sin(t * 9);
                 cairo_move_to(cr, x - 3, y - 4);
                 cairo_line_to(cr, x + 3, y + 4);
             }
             Stroke(cr, Hex(0x7A5A30, 0.7), 1.2);
         }},
        {"Cargo",
         [](cairo_t* cr) {
             DrawProp(cr, "crate", {150, 470, 58, 0, 1});
             DrawProp(cr, "sack", {262, 452, 46, 8});
             DrawProp(cr, "barrel", {410, 512, 52});
             DrawProp(cr, "sack", {96, 560, 50, -6});
             DrawProp(cr, "crate", {340, 566, 52, 3, 0});
             DrawProp(cr, "sack", {40, 462, 42, 10});
             DrawProp(cr, "barrel", {220, 540, 44});
             DrawProp(cr, "ropecoil", {330, 404, 48});
             // a flower box on the window sill
             cairo_rectangle(cr, 112, 170, 58, 14);
             Paint(cr, Hex(0x6A4428), 1.3);
             for (double x : {120.0, 134.0, 148.0, 162.0})
                 Leaf(cr, x, 172, -90 + (x - 141) * 0.8, 14, 6, Hex(0x4E8A3A));
         }},
        {"Post",
         [](cairo_t* cr) {
             cairo_rectangle(cr, 526, 318, 30, 282);
             Paint(cr, Hex(0x6A4428), 1.6);
             Ellipse(cr, 541, 318, 15, 5);
             Paint(cr, Hex(0x9A7A52), 1.2);
             for (int i = 0; i < 4; ++i) {
                 Ellipse(cr, 541, 380 + i * 9, 18, 5);
                 PaintStroke(cr, pal::rope, 4);
             }
             cairo_move_to(cr, 527, 420);
             cairo_curve_to(cr, 510, 470, 506, 520, 520, 600);
             PaintStroke(cr, pal::rope, 4);
         }},
    };
    // The pier surface ends at x 460, where the deck ends at 470, leaving the objects' width of
    // room.
    s.surfaces = {
        {120, 162, 180, 180}, // in the flower box
        {20, 460, 410, 586},  // the pier (four times: it takes four times the objects)
        {20, 460, 410, 586},  {20, 460, 410, 586}, {20, 460, 410, 586},
    };
    s.picks = {
        {"Anchor", 1, 62, 10},     {"Key", 3, 34, 25},        {"Lantern", 1, 42, 5},
        {"Bottle", 2, 34, 20},     {"Compass", 2, 32},        {"Spyglass", 2, 58, 8},
        {"Skull", 2, 32, 10},      {"Feather", 3, 34, 25, 0}, {"Feather", 3, 30, 25, 1},
        {"Feather", 3, 30, 25, 2}, {"Hook", 2, 36, 10},       {"Shell", 3, 32, 12},
        {"Starfish", 2, 32, 15},   {"Crab", 2, 36, 6},        {"Boot", 1, 42, 15},
        {"Hat", 1, 44, 6},         {"Pipe", 3, 36, 15},       {"Bell", 2, 32},
        {"Fish", 2, 44, 15, 1},    {"Cutlass", 1, 66, 30},
    };
    // Only value and size are used: with picks in the scene PlacePicks chooses the places.
    s.coins = {{5, 66, 398, 20}, {5, 398, 474, 18}, {10, 214, 446, 20}};
    return s;
}

// Loose debris for floors: wood chips, rope ends, straw, pebbles. Breaks up empty areas so that
// objects do not stand alone.
void Debris(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int n, const Col& tint) {
    // s grows from 0.6 at the top of the area to about 1.4 at its bottom (0.6 + 140 / 141 x 0.8
    // for an area 140 high), so debris nearer the viewer is larger.
    for (int i = 0; i < n; ++i) {
        double x = rng.Range(x0, x1), y = rng.Range(y0, y1);
        double s = 0.6 + (y - y0) / (y1 - y0 + 1) * 0.8;
        switch (rng.Int(0, 3)) {
        case 0:
            // The chip's rectangle is traced under a transform; cairo keeps the path in device
            // space, so it still stands after restore and is painted unrotated by the later Paint.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rng.Range(-0.5, 0.5));
            cairo_rectangle(cr, -10 * s, -2 * s, 20 * s, 4 * s);
            cairo_restore(cr);
            Paint(cr, Mix(Hex(0x8A6038), tint, 0.2), 0.9, 0.5);
            break;
        case 1:
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 8 * s, y - 6 * s, x + 14 * s, y + 4 * s, x + 22 * s, y - 2 * s);
            PaintStroke(cr, pal::rope, 2.5 * s);
            break;
        case 2:
            // A tuft of six straws leaning at random.
            for (int k = 0; k < 6; ++k) {
                cairo_move_to(cr, x + k * 2 * s, y);
                cairo_line_to(cr, x + k * 2 * s + rng.Range(-6, 6) * s, y - rng.Range(3, 8) * s);
            }
            Stroke(cr, Mix(Hex(0xC8A858), tint, 0.2), 1.0);
            break;
        default:
            Ellipse(cr, x, y, rng.Range(2, 5) * s, rng.Range(1.5, 3) * s);
            Paint(cr, Mix(Hex(0x7A7268), tint, 0.3), 0.8, 0.6);
        }
    }
}

// ================================================================ captain's cabin
void Books(cairo_t* cr, Rng& rng, double x, double y, double w, double maxH) {
    // Fills the shelf from x rightwards until fewer than 8 pixels are left; a book may still
    // overshoot by a few pixels.
    static const uint32_t cols[] = {0x8A2A24, 0x2A4E8A, 0x2E6A3A, 0x7A5A2A, 0x5A2A5A, 0x9A6A2A};
    double xx = x;
    while (xx < x + w - 8) {
        double bw = rng.Range(7, 14), bh = maxH * rng.Range(0.7, 1.0);
        Col c = Hex(cols[rng.Int(0, 5)]);
        // About one book in eight lies flat when its length still fits: a rectangle bh long and bw
        // high, standing on y.
        if (rng.Chance(0.12) && xx + bh < x + w) {
            cairo_rectangle(cr, xx, y - bw, bh, bw);
            Paint(cr, c, 1.0, 0.6);
            xx += bh + 1;
            continue;
        }
        cairo_save(cr);
        // About one standing book in seven leans by up to 0.15 radians, turning about its
        // bottom-left corner.
        double lean = rng.Chance(0.15) ? rng.Range(-0.15, 0.15) : 0;
        cairo_translate(cr, xx, y);
        cairo_rotate(cr, lean);
        cairo_rectangle(cr, 0, -bh, bw, bh);
        Paint(cr, c, 1.0, 0.6);
        cairo_move_to(cr, 1, -bh + 5);
        cairo_line_to(cr, bw - 1, -bh + 5);
        cairo_move_to(cr, 1, -6);
        cairo_line_to(cr, bw - 1, -6);
        Stroke(cr, Hex(0xD8B050, 0.8), 1.0);
        cairo_restore(cr);
        xx += bw + 0.5;
    }
}

// Painted back to front: wall boards and beams, the stern window with the night outside, floor and
// rug, bookshelf, wall chart and wheel, desk, lamp and chest.
void CabinBase(Img& img, Rng& rng) {
    Ctx cr(img);
    Planks(cr, rng, 0, 0, 800, 440, 30, true, Hex(0x6A3A24));
    // beams
    cairo_rectangle(cr, 0, 0, 800, 34);
    Paint(cr, Hex(0x4A2816), 1.5);
    for (double x : {0.0, 250.0, 590.0}) {
        cairo_rectangle(cr, x, 30, 26, 410);
        Paint(cr, Hex(0x4E2C18), 1.5);
    }
    // stern window: night sea outside
    double wx = 300, wy = 64, ww = 250, wh = 230;
    cairo_move_to(cr, wx, wy + wh);
    cairo_line_to(cr, wx, wy + 50);
    cairo_curve_to(cr, wx, wy - 10, wx + ww, wy - 10, wx + ww, wy + 50);
    cairo_line_to(cr, wx + ww, wy + wh);
    cairo_close_path(cr);
    // clip_preserve keeps the path after clipping, so new_path clears it before the gradient draws
    // its own rectangle.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    VGradient(cr, wx, wy - 20, ww, 170, {{0, Hex(0x0E1838)}, {1, Hex(0x2E4A7A)}});
    cairo_arc(cr, wx + 180, wy + 60, 20, 0, 2 * kPi);
    Fill(cr, Hex(0xF4F0DC));
    Glow(cr, wx + 180, wy + 60, 70, Hex(0xC8D8FF, 0.35));
    for (int i = 0; i < 30; ++i) {
        cairo_arc(cr, rng.Range(wx, wx + ww), rng.Range(wy - 10, wy + 120), rng.Range(0.6, 1.4), 0, 2 * kPi);
        Fill(cr, Hex(0xFFFFF0, rng.Range(0.4, 0.9)));
    }
    Sea(cr, rng, wy + 150, wy + wh, 800, Hex(0x2A3E66), Hex(0x0E1A36), wx + 180, Hex(0xE0E8FF, 0.7));
    cairo_restore(cr);
    // The frame is traced again after restore, so it is stroked over both the night view and the
    // wall.
    cairo_set_line_width(cr, 12);
    cairo_move_to(cr, wx, wy + wh);
    cairo_line_to(cr, wx, wy + 50);
    cairo_curve_to(cr, wx, wy - 10, wx + ww, wy - 10, wx + ww, wy + 50);
    cairo_line_to(cr, wx + ww, wy + wh);
    PaintStroke(cr, Hex(0x5A321C), 12);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, wx + ww * i / 4, wy + 14);
        cairo_line_to(cr, wx + ww * i / 4, wy + wh);
    }
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, wx, wy + 30 + i * 66);
        cairo_line_to(cr, wx + ww, wy + 30 + i * 66);
    }
    PaintStroke(cr, Hex(0x5A321C), 5);
    cairo_rectangle(cr, wx - 16, wy + wh, ww + 32, 16);
    Paint(cr, Hex(0x7A4A2A), 1.4);
    // floor
    cairo_rectangle(cr, 0, 440, 800, 160);
    Fill(cr, Hex(0x4A2C18));
    for (int i = 0; i < 22; ++i) {
        // Floor boards meet towards (400, 440): a board ending at xb on the bottom edge starts at
        // 400 + (xb - 400) x 0.35 on the wall line. Example: xb = -400 starts at 120.
        double xb = -400 + i * 75;
        cairo_move_to(cr, 400 + (xb - 400) * 0.35, 440);
        cairo_line_to(cr, xb, 600);
    }
    Stroke(cr, Hex(0x2A160C, 0.8), 1.4);
    for (double y : {470.0, 510.0, 560.0}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 800, y);
    }
    Stroke(cr, Hex(0x2A160C, 0.5), 1.0);
    // rug
    cairo_move_to(cr, 130, 590);
    cairo_line_to(cr, 200, 470);
    cairo_line_to(cr, 560, 470);
    cairo_line_to(cr, 640, 590);
    cairo_close_path(cr);
    Paint(cr, Hex(0x8A2424), 1.4, 0.5);
    cairo_move_to(cr, 160, 578);
    cairo_line_to(cr, 214, 482);
    cairo_line_to(cr, 546, 482);
    cairo_line_to(cr, 610, 578);
    cairo_close_path(cr);
    Stroke(cr, Hex(0xD8A848, 0.8), 3);
    // bookshelf
    cairo_rectangle(cr, 30, 70, 190, 380);
    Paint(cr, Hex(0x5A321C), 1.6);
    cairo_rectangle(cr, 42, 82, 166, 358);
    Fill(cr, Hex(0x2E1A0E));
    // Shelves at 170, 260, 350 and 440. The third holds books only 90 wide, leaving the room the
    // "lower shelf" surface uses.
    for (int i = 0; i < 4; ++i) {
        double sy = 170 + i * 90;
        Books(cr, rng, 44, sy, i == 2 ? 90 : 162, 70);
        cairo_rectangle(cr, 36, sy, 178, 10);
        Paint(cr, Hex(0x7A4A28), 1.2);
    }
    // sea chart on the wall
    cairo_save(cr);
    cairo_translate(cr, 560, 320);
    cairo_rotate(cr, 0.04);
    cairo_rectangle(cr, 0, 0, 80, 60);
    Paint(cr, pal::parchment, 1.2, 0.5);
    cairo_restore(cr);
    // ship's wheel on the wall (mostly behind the interface panel)
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        cairo_move_to(cr, 690 + std::cos(a) * 20, 170 + std::sin(a) * 20);
        cairo_line_to(cr, 690 + std::cos(a) * 74, 170 + std::sin(a) * 74);
    }
    PaintStroke(cr, Hex(0x8A5A2E), 7);
    cairo_arc(cr, 690, 170, 56, 0, 2 * kPi);
    PaintStroke(cr, Hex(0x8A5A2E), 10);
    // desk
    Poly(cr, {150, 400, 560, 400, 580, 436, 130, 436});
    Paint(cr, Hex(0x8A5230), 1.6, 0.5);
    cairo_rectangle(cr, 130, 436, 450, 26);
    Paint(cr, Hex(0x6A3A20), 1.5);
    for (double x : {140.0, 548.0}) {
        cairo_rectangle(cr, x, 462, 24, 100);
        Paint(cr, Hex(0x5E341C), 1.4);
    }
    cairo_rectangle(cr, 240, 462, 210, 40);
    Paint(cr, Hex(0x5E341C), 1.4);
    RoundRect(cr, 330, 476, 30, 10, 3);
    Paint(cr, pal::brass, 1.0);
    // chart on the desk
    Poly(cr, {250, 404, 430, 402, 446, 430, 240, 432});
    Paint(cr, pal::parchment, 1.2, 0.5);
    cairo_move_to(cr, 300, 418);
    cairo_curve_to(cr, 320, 408, 350, 426, 370, 414);
    Stroke(cr, Hex(0x8A5A30, 0.8), 1.2);
    cairo_move_to(cr, 380, 416);
    cairo_line_to(cr, 392, 424);
    cairo_move_to(cr, 392, 416);
    cairo_line_to(cr, 380, 424);
    Stroke(cr, Hex(0xA02020), 1.6);
    // books and bottles on the desk
    Books(cr, rng, 470, 412, 60, 26);
    DrawProp(cr, "Bottle", {180, 388, 36, 0, 1});
    // hanging lamp (lit)
    cairo_move_to(cr, 250, 34);
    cairo_line_to(cr, 250, 70);
    Stroke(cr, Hex(0x2A2420), 1.5);
    DrawProp(cr, "Lantern", {250, 100, 64});
    Glow(cr, 250, 106, 90, Hex(0xFFC060, 0.45));
    // sea chest, right
    auto prop = [&](const std::string& k, Place p) {
        ShadowOnly(
            img, [&](cairo_t* c) { DrawProp(c, k, p); }, 6, 5, 6, Hex(0x0A0604, 0.6));
        DrawProp(cr, k, p);
    };
    prop("chest", {560, 520, 110});
    prop("barrel", {80, 500, 76});
    prop("sack", {30, 560, 56});
    Debris(cr, rng, 180, 500, 560, 590, 14, Hex(0x5A2A1A));
}

// Scale 0.95, target 0.74 with maxVisible 0.93.
HoScene Cabin() {
    HoScene s;
    s.id = "cabin";
    s.episode = 2;
    s.base = CabinBase;
    s.scale = 0.95;
    s.targetVisible = 0.74;
    s.maxVisible = 0.93;
    s.shadow = Hex(0x0A0604, 0.55);
    // The lamp light is centred at (260, 250) and warms the reds most. At (0, 0) vig comes out
    // about 0.41, above its 0.35 floor.
    s.light = [](double x, double y) {
        Lit l;
        double lamp = Falloff(x, y, 260, 250, 330);
        double vig =
            std::clamp(1 - 0.55 * std::pow(std::hypot((x - 320) / 480, (y - 300) / 380), 2), 0.35, 1.0);
        l.mr = (0.72 + 0.3 * lamp) * vig;
        l.mg = (0.66 + 0.24 * lamp) * vig;
        l.mb = (0.66 + 0.1 * lamp) * vig;
        l.ar = 0.08 * lamp;
        l.ag = 0.04 * lamp;
        return l;
    };
    s.front = {
        {"Chair",
         [](cairo_t* cr) {
             // Two back legs, a seat, three spindles and a cross bar, over the lower left of the
             // floor.
             for (double x : {44.0, 150.0}) {
                 cairo_rectangle(cr, x, 420, 14, 180);
                 Paint(cr, Hex(0x6A3A20), 1.4);
             }
             RoundRect(cr, 36, 420, 136, 22, 8);
             Paint(cr, Hex(0x7A4426), 1.5);
             for (double x : {72.0, 100.0, 128.0}) {
                 cairo_rectangle(cr, x, 440, 8, 100);
                 Paint(cr, Hex(0x6A3A20), 1.2);
             }
             cairo_rectangle(cr, 40, 536, 130, 14);
             Paint(cr, Hex(0x7A4426), 1.3);
         }},
        {"Curtain",
         [](cairo_t* cr) {
             for (int side = 0; side < 2; ++side) {
                 double x = side ? 528 : 270, dir = side ? 1 : -1;
                 cairo_move_to(cr, x, 40);
                 cairo_line_to(cr, x + 56, 40);
                 // dir mirrors the folds: -1 for the left drape, 1 for the right.
                 cairo_curve_to(cr, x + 50 + dir * 10, 160, x + 44 - dir * 12, 220, x + 50 + dir * 14, 330);
                 cairo_line_to(cr, x + 8, 330);
                 cairo_curve_to(cr, x + 4 - dir * 10, 230, x + 12 + dir * 8, 140, x, 40);
                 cairo_close_path(cr);
                 Paint(cr, Hex(0x9A2A2E), 1.5);
                 for (int k = 1; k < 4; ++k) {
                     cairo_move_to(cr, x + k * 14, 44);
                     cairo_curve_to(cr, x + k * 14 + dir * 4, 160, x + k * 12 - dir * 6, 240, x + 8 + k * 12,
                                    326);
                 }
                 Stroke(cr, Hex(0x4A0E12, 0.55), 2);
                 RoundRect(cr, x + 2, 200, 52, 12, 5);
                 Paint(cr, Hex(0xD8A848), 1.2);
             }
             cairo_rectangle(cr, 262, 32, 330, 10);
             Paint(cr, pal::brass, 1.2);
         }},
        {"Fiddles",
         [](cairo_t* cr) {
             // the boards that keep things on the shelves and the desk in a swell
             for (double y : {170.0, 260.0, 350.0}) {
                 // Each board covers the 9 pixels just above its shelf, so objects standing on a
                 // shelf lose their lowest pixels behind it.
                 cairo_rectangle(cr, 40, y - 9, 170, 9);
                 Paint(cr, Hex(0x7A4A28), 1.2);
             }
             cairo_rectangle(cr, 290, 286, 270, 10);
             Paint(cr, Hex(0x7A4A28), 1.2);
             // The desk's fiddle, 10 pixels high, just over the desk surface at 420-428.
             cairo_move_to(cr, 140, 430);
             cairo_line_to(cr, 574, 430);
             cairo_line_to(cr, 574, 420);
             cairo_line_to(cr, 140, 420);
             cairo_close_path(cr);
             Paint(cr, Hex(0x6A3A20), 1.2);
         }},
        {"Globe",
         [](cairo_t* cr) {
             Poly(cr, {474, 586, 530, 586, 514, 560, 490, 560});
             Paint(cr, Hex(0x6A3A20), 1.3);
             cairo_rectangle(cr, 498, 500, 8, 60);
             Paint(cr, pal::brass, 1.0);
             cairo_arc(cr, 502, 470, 40, 0, 2 * kPi);
             Paint(cr, Hex(0x3E7AAA), 1.5);
             cairo_move_to(cr, 480, 446);
             cairo_curve_to(cr, 500, 440, 510, 462, 496, 476);
             cairo_curve_to(cr, 486, 486, 476, 470, 480, 446);
             cairo_move_to(cr, 512, 470);
             cairo_curve_to(cr, 530, 466, 534, 490, 516, 500);
             cairo_close_path(cr);
             Paint(cr, Hex(0xC8B070), 1.0);
             // The brass meridian is an open arc, from 0.6 pi round to 2.4 pi, left open at the
             // top.
             cairo_arc(cr, 502, 470, 46, kPi * 0.6, kPi * 2.4);
             PaintStroke(cr, pal::brass, 4);
         }},
    };
    // Eight entries for 19 picks: in the first round of tries picks 0 and 8 go to the top shelf,
    // picks 5 and 13 to the floor; the sea chest, the last entry, takes picks 7 and 15.
    s.surfaces = {
        {50, 200, 170, 170},                        // top shelf
        {50, 200, 260, 260},                        // middle shelf
        {136, 204, 350, 350},                       // lower shelf, beside the books
        {296, 554, 296, 296},                       // window sill
        {145, 570, 420, 428},                       // desk
        {20, 590, 515, 586},                        // the floor (twice: it takes twice the objects)
        {20, 590, 515, 586},  {520, 588, 492, 492}, // sea chest
    };
    s.picks = {
        {"Hourglass", 2, 40, 5}, {"Dagger", 2, 46, 60},  {"Compass", 3, 32, 10},   {"Key", 3, 34, 40, 1},
        {"Candle", 1, 44, 5},    {"Candle", 2, 36, 5},   {"Candle", 2, 36, 5},     {"Ring", 3, 32, 10},
        {"Goblet", 1, 40, 8},    {"Dice", 3, 30, 12},    {"Scroll", 2, 46, 10},    {"Pistol", 1, 54, 10},
        {"Crown", 1, 46, 6},     {"Book", 1, 44, 15, 1}, {"Spectacles", 3, 36, 6}, {"Mug", 2, 34, 5},
        {"Quill", 2, 36, 30},    {"Horseshoe", 2, 34},   {"Bell", 2, 34},
    };
    s.coins = {{5, 168, 420, 18}, {10, 574, 566, 20}, {5, 212, 290, 18}, {5, 462, 300, 16}};
    return s;
}
// ================================================================ jungle temple
void Foliage(cairo_t* cr, Rng& rng, double x, double y, double w, double h, const Col& c, int n) {
    // Each leaf gets a random angle from -180 to 0 degrees and a tint mixed, at random strength up
    // to 0.6, towards a lighter or a darker shade of c.
    for (int i = 0; i < n; ++i) {
        double px = rng.Range(x, x + w), py = rng.Range(y, y + h);
        Leaf(cr, px, py, rng.Range(-180, 0), rng.Range(30, 70), rng.Range(8, 16),
             Mix(c, rng.Chance(0.5) ? Light(c, 0.3) : Dark(c, 0.7), rng.Range(0, 0.6)));
    }
}

void Moss(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int n) {
    for (int i = 0; i < n; ++i) {
        Ellipse(cr, rng.Range(x, x + w), rng.Range(y, y + h), rng.Range(4, 14), rng.Range(2, 6));
        Fill(cr, Hex(rng.Chance(0.5) ? 0x5A8A3A : 0x3E6E2E, rng.Range(0.35, 0.7)));
    }
}

void TempleBase(Img& img, Rng& rng) {
    Ctx cr(img);
    VGradient(cr, 0, 0, 800, 600, {{0, Hex(0xD8E8A8)}, {0.4, Hex(0x8AB878)}, {1, Hex(0x2E5A34)}});
    // distant canopy layers
    for (int layer = 0; layer < 3; ++layer) {
        Col c = Mix(Hex(0xA8C890), Hex(0x3A6A3A), layer / 2.0);
        double base = 150 + layer * 50;
        cairo_move_to(cr, 0, 600);
        cairo_line_to(cr, 0, base);
        for (double x = 0; x <= 820; x += 40)
            cairo_curve_to(cr, x + 10, base - rng.Range(20, 60), x + 30, base - rng.Range(20, 60), x + 40,
                           base + rng.Range(-10, 10));
        cairo_line_to(cr, 800, 600);
        cairo_close_path(cr);
        Fill(cr, c);
    }
    // temple facade
    Stones(cr, rng, 130, 90, 420, 330, 60, 34, Hex(0x9A9478));
    // Three stepped tiers above the facade, each 34 pixels narrower on both sides and 30 pixels
    // higher.
    for (int step = 0; step < 3; ++step) {
        double inset = 30 + step * 34;
        Stones(cr, rng, 130 + inset, 90 - 30 * (step + 1), 420 - 2 * inset, 30, 50, 30, Hex(0x8E8A70));
    }
    // carved frieze
    cairo_rectangle(cr, 130, 150, 420, 30);
    Paint(cr, Hex(0x8A846A), 1.4, 0.6);
    for (int i = 0; i < 12; ++i) {
        double x = 145 + i * 34;
        cairo_rectangle(cr, x, 156, 20, 18);
        cairo_move_to(cr, x + 4, 160);
        cairo_line_to(cr, x + 16, 170);
        cairo_move_to(cr, x + 16, 160);
        cairo_line_to(cr, x + 10, 166);
        Stroke(cr, Hex(0x4A4636, 0.8), 1.5);
    }
    // doorway
    cairo_move_to(cr, 280, 420);
    cairo_line_to(cr, 280, 260);
    cairo_line_to(cr, 340, 216);
    cairo_line_to(cr, 400, 260);
    cairo_line_to(cr, 400, 420);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 216, 0, 420);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.06, 0.05, 0.04);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.18, 0.14, 0.09);
    cairo_set_source(cr, g);
    // fill_preserve keeps the doorway's path for the stroke of its outline that follows.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Hex(0x3A3628), 3);
    // columns
    for (double x : {218.0, 430.0}) {
        cairo_rectangle(cr, x, 200, 34, 220);
        Paint(cr, Hex(0xA8A286), 1.5);
        for (int k = 0; k < 6; ++k) {
            cairo_move_to(cr, x + 6 + k * 5, 204);
            cairo_line_to(cr, x + 6 + k * 5, 416);
        }
        Stroke(cr, Hex(0x6A6450, 0.4), 1.0);
        cairo_rectangle(cr, x - 6, 190, 46, 14);
        Paint(cr, Hex(0x9A9478), 1.3);
    }
    Moss(cr, rng, 130, 60, 420, 360, 90);
    // steps
    for (int i = 0; i < 4; ++i) {
        double y = 420 + i * 18;
        cairo_rectangle(cr, 150 - i * 20, y, 380 + i * 40, 18);
        Paint(cr, Hex(0x8A846A), 1.3, 0.6);
    }
    // ground
    cairo_rectangle(cr, 0, 492, 800, 108);
    Paint(cr, Hex(0x5A4A2E), 0.0, 0.6);
    for (int i = 0; i < 160; ++i) {
        double x = rng.Range(0, 800), y = rng.Range(492, 600);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rng.Range(-4, 4), y - rng.Range(5, 14));
        Stroke(cr, Hex(rng.Chance(0.5) ? 0x6A9A3A : 0x3E7A2E, 0.8), 1.3);
    }
    Debris(cr, rng, 120, 500, 560, 590, 14, Hex(0x3A5A2A));
    // stone head on the left
    cairo_move_to(cr, 20, 470);
    cairo_line_to(cr, 26, 280);
    cairo_curve_to(cr, 40, 236, 140, 236, 154, 280);
    cairo_line_to(cr, 160, 470);
    cairo_close_path(cr);
    Paint(cr, Hex(0x8A8A72), 1.6, 0.8);
    for (double x : {58.0, 122.0}) {
        RoundRect(cr, x - 18, 314, 36, 20, 6);
        Fill(cr, Hex(0x3A3A2E));
    }
    Poly(cr, {90, 330, 76, 380, 104, 380});
    Paint(cr, Hex(0x7A7A64), 1.2);
    RoundRect(cr, 54, 400, 72, 22, 6);
    Fill(cr, Hex(0x3A3A2E));
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, 62 + i * 14, 400);
        cairo_line_to(cr, 62 + i * 14, 422);
    }
    Stroke(cr, Hex(0x8A8A72), 3);
    Moss(cr, rng, 20, 240, 140, 230, 30);
    // plants at the sides
    Palm(cr, rng, 600, 500, 300, -0.3);
    Foliage(cr, rng, 480, 380, 320, 130, Hex(0x3E8A3A), 26);
    Foliage(cr, rng, 0, 220, 40, 200, Hex(0x3E8A3A), 10);
    Foliage(cr, rng, 160, 440, 60, 40, Hex(0x4E9A3A), 6);
    // flowers
    for (int i = 0; i < 9; ++i) {
        double x = rng.Range(170, 590), y = rng.Range(500, 585);
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * kPi / 5;
            Ellipse(cr, x + std::cos(a) * 4, y + std::sin(a) * 4, 3.5, 3.5);
            Paint(cr, Hex(rng.Chance(0.5) ? 0xE84A6A : 0xF0A030), 0.6);
        }
        cairo_arc(cr, x, y, 2, 0, 2 * kPi);
        Fill(cr, Hex(0xFFE060));
    }
    // light shafts
    for (int i = 0; i < 4; ++i) {
        double x = 380 + i * 70;
        Poly(cr, {x, 0, x + 36, 0, x - 180, 600, x - 250, 600});
        Fill(cr, Hex(0xFFF6C0, 0.07));
    }
}

// Scale 0.92, target 0.66, upper limit 0.93: objects are hidden more than in the harbour and
// cabin.
HoScene Temple() {
    HoScene s;
    s.id = "temple";
    s.episode = 3;
    s.base = TempleBase;
    s.scale = 0.92;
    s.targetVisible = 0.66;
    s.maxVisible = 0.93;
    s.shadow = Hex(0x0E1A0A, 0.5);
    // The sun falls from (520, 80), at the top right. At (0, 0) vig is about 0.50.
    s.light = [](double x, double y) {
        Lit l;
        double sun = Falloff(x, y, 520, 80, 380);
        double vig =
            std::clamp(1 - 0.5 * std::pow(std::hypot((x - 320) / 480, (y - 300) / 400), 2), 0.45, 1.0);
        l.mr = (0.8 + 0.12 * sun) * vig;
        l.mg = (0.9 + 0.08 * sun) * vig;
        l.mb = (0.72 + 0.05 * sun) * vig;
        l.ar = 0.06 * sun;
        l.ag = 0.06 * sun;
        return l;
    };
    s.front = {
        {"Vines",
         [](cairo_t* cr) {
             // The DrawFn gets only the context, so each front layer makes its own random stream
             // from a fixed name: the layer looks the same on every run.
             Rng rng("temple:vines");
             for (int i = 0; i < 9; ++i) {
                 double x = 20 + i * 66 + rng.Range(-10, 10), len = rng.Range(60, 170);
                 cairo_move_to(cr, x, 0);
                 cairo_curve_to(cr, x + 14, len * 0.3, x - 14, len * 0.7, x + 4, len);
                 PaintStroke(cr, Hex(0x4A6A2A), 3);
                 for (int k = 1; k < 6; ++k) {
                     double t = k / 6.0;
                     Leaf(cr, x + 4 * std::sin(t * 6), t * len, (k % 2) ? 30 : 150, 18, 6, Hex(0x4E9A3A));
                 }
             }
             cairo_move_to(cr, 0, 14);
             cairo_curve_to(cr, 200, 40, 400, 10, 604, 30);
             PaintStroke(cr, Hex(0x4A6A2A), 5);
         }},
        {"Leaves",
         [](cairo_t* cr) {
             Rng rng("temple:leaves");
             for (int i = 0; i < 14; ++i)
                 Leaf(cr, rng.Range(0, 90), rng.Range(560, 610), rng.Range(-80, -10), rng.Range(90, 150),
                      rng.Range(22, 32), Mix(Hex(0x2E7A2E), Hex(0x5AAA3A), rng.Uni()));
         }},
        {"Grass",
         [](cairo_t* cr) {
             Rng rng("temple:grass");
             for (int i = 0; i < 34; ++i) {
                 // The first 18 tufts sit on the step edges at 420, 444, 468 or 492; the rest on
                 // the ground below 505.
                 double x = rng.Range(90, 590), y = i < 18 ? 420 + 24 * rng.Int(0, 3) : rng.Range(505, 590);
                 for (int k = 0; k < 4; ++k)
                     Leaf(cr, x + k * 3, y + 2, rng.Range(-120, -60), rng.Range(12, 22), rng.Range(3, 5),
                          Mix(Hex(0x3A7A2E), Hex(0x6AA844), rng.Uni()));
             }
         }},
        {"Fern",
         [](cairo_t* cr) {
             Rng rng("temple:fern");
             for (int i = 0; i < 12; ++i)
                 Leaf(cr, 520 + rng.Range(-10, 10), 610, rng.Range(-170, -100), rng.Range(80, 130),
                      rng.Range(12, 18), Mix(Hex(0x3A8A34), Hex(0x6AB84A), rng.Uni()));
         }},
    };
    // The frieze, the capitals at 196 (the capitals span 190-204) and four entries for the steps
    // and the ground take the 18 picks.
    s.surfaces = {
        {140, 520, 150, 150},                      // the frieze
        {215, 262, 196, 196},                      // left capital
        {428, 472, 196, 196},                      // right capital
        {100, 560, 420, 492},                      // the steps (twice: they take twice the objects)
        {100, 560, 420, 492}, {20, 590, 505, 586}, // the ground (twice)
        {20, 590, 505, 586},
    };
    s.picks = {
        {"Idol", 1, 40, 5},        {"Mask", 1, 50, 6},    {"Torch", 1, 56, 8},  {"Banana", 2, 40, 10},
        {"Coconut", 2, 34},        {"Snake", 2, 46, 15},  {"Frog", 3, 32},      {"Butterfly", 3, 30, 12, 1},
        {"Gem", 3, 30, 0, 0},      {"Gem", 3, 30, 10, 1}, {"Gem", 3, 30, 8, 2}, {"Vase", 1, 44},
        {"Skull", 2, 34},          {"Amulet", 3, 34},     {"Key", 3, 32, 30},   {"Dagger", 2, 40, 60},
        {"Feather", 2, 32, 20, 1}, {"Candle", 2, 36, 5},
    };
    s.coins = {{5, 300, 338, 16}, {10, 204, 562, 20}, {5, 540, 498, 18}};
    return s;
}
// ================================================================ shared pieces of the new places
// A striped market awning with a scalloped edge, from x0 to x1, top y, depth h.
void Awning(cairo_t* cr, double x0, double x1, double y, double h, const Col& a, const Col& b) {
    // Eight stripes of equal width, alternating the colours a and b, each closing with a
    // half-circle scallop at its lower edge.
    double w = (x1 - x0) / 8;
    for (int i = 0; i < 8; ++i) {
        double x = x0 + i * w;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_arc_negative(cr, x + w / 2, y + h, w / 2, 0, kPi);
        cairo_close_path(cr);
        Paint(cr, i % 2 ? b : a, 1.2, 0.7);
    }
}

// Wicker basket, centre x, bottom y, width w, heaped with round fruit of the given colours.
void Basket(cairo_t* cr, Rng& rng, double x, double y, double w, std::initializer_list<uint32_t> fruit) {
    double h = w * 0.55;
    std::vector<uint32_t> cols(fruit);
    // The fruit is painted before the basket, so the basket's front hides the lower part of the
    // heap.
    for (int i = 0; i < 9; ++i) {
        double fx = x + rng.Range(-w * 0.4, w * 0.4), fy = y - h - rng.Range(-4, w * 0.18);
        cairo_arc(cr, fx, fy, w * rng.Range(0.1, 0.14), 0, 2 * kPi);
        // Colours repeat in the order given: with three colours the fruit go 1, 2, 3, 1, 2, 3 and
        // so on.
        Paint(cr, Hex(cols[i % cols.size()]), 1.0);
    }
    Poly(cr, {x - w / 2, y - h, x + w / 2, y - h, x + w * 0.4, y, x - w * 0.4, y});
    Paint(cr, Hex(0xB8884A), 1.4);
    for (int k = 1; k < 5; ++k) {
        double yy = y - h + k * h / 5;
        cairo_move_to(cr, x - w / 2 + k * w * 0.02, yy);
        cairo_line_to(cr, x + w / 2 - k * w * 0.02, yy);
    }
    Stroke(cr, Hex(0x6A4A22, 0.7), 1.2);
    for (int k = -4; k <= 4; ++k) {
        cairo_move_to(cr, x + k * w * 0.11, y - h);
        cairo_line_to(cr, x + k * w * 0.09, y);
    }
    Stroke(cr, Hex(0x7A5428, 0.6), 1.0);
}

// A clay pot (amphora-like), centre x, bottom y, height h.
void Pot(cairo_t* cr, double x, double y, double h, const Col& c) {
    // The width is 0.42 of the height: a pot 96 high is about 40 wide at the belly.
    double w = h * 0.42;
    cairo_move_to(cr, x - w * 0.35, y - h);
    cairo_curve_to(cr, x - w * 0.35, y - h * 0.8, x - w * 1.1, y - h * 0.7, x - w, y - h * 0.35);
    cairo_curve_to(cr, x - w * 0.9, y - h * 0.05, x - w * 0.4, y, x, y);
    cairo_curve_to(cr, x + w * 0.4, y, x + w * 0.9, y - h * 0.05, x + w, y - h * 0.35);
    cairo_curve_to(cr, x + w * 1.1, y - h * 0.7, x + w * 0.35, y - h * 0.8, x + w * 0.35, y - h);
    cairo_close_path(cr);
    Paint(cr, c, 1.4);
    Ellipse(cr, x, y - h, w * 0.42, w * 0.12);
    Paint(cr, Dark(c, 0.55), 1.0);
    cairo_move_to(cr, x - w * 0.9, y - h * 0.45);
    cairo_curve_to(cr, x - w * 0.3, y - h * 0.4, x + w * 0.3, y - h * 0.4, x + w * 0.9, y - h * 0.45);
    Stroke(cr, WithA(Dark(c, 0.5), 0.6), 2);
}

// A stone pillar from y0 down to y1, centre x, width w.
void Pillar(cairo_t* cr, double x, double y0, double y1, double w, const Col& c) {
    cairo_rectangle(cr, x - w / 2, y0, w, y1 - y0);
    Paint(cr, c, 1.5, 0.9);
    for (int k = 1; k < 4; ++k) {
        cairo_move_to(cr, x - w / 2 + k * w / 4, y0 + 12);
        cairo_line_to(cr, x - w / 2 + k * w / 4, y1 - 12);
    }
    Stroke(cr, WithA(Dark(c, 0.5), 0.5), 2);
    // Two slabs as base and capital: one at y0 and one whose bottom is y1.
    for (double yy : {y0, y1 - 14}) {
        cairo_rectangle(cr, x - w / 2 - 8, yy, w + 16, 14);
        Paint(cr, Light(c, 0.1), 1.3);
    }
}

// ================================================================ the harbour market (episode 1)
void MarketBase(Img& img, Rng& rng) {
    Ctx cr(img);
    VGradient(cr, 0, 0, 800, 260, {{0, Hex(0x5AA0D8)}, {1, Hex(0xCDE6F0)}});
    for (int i = 0; i < 4; ++i)
        Cloud(cr, rng, rng.Range(200, 560), rng.Range(30, 110), rng.Range(90, 160), rng.Range(12, 20),
              Hex(0xFFFFFF, 0.95), Hex(0xC0D0E0, 0.9));
    // houses: whitewashed walls, terracotta roofs
    cairo_rectangle(cr, 0, 60, 200, 420);
    // The three rectangles are filled as mortar behind both house walls and the stall, before the
    // stones are laid over them.
    cairo_rectangle(cr, 420, 90, 380, 390);
    cairo_rectangle(cr, 0, 250, 800, 230);
    Fill(cr, Hex(0xA89C86));
    Stones(cr, rng, 0, 60, 190, 420, 46, 24, Hex(0xEDE2CA));
    Stones(cr, rng, 430, 90, 380, 390, 46, 24, Hex(0xE6D2AE));
    for (int i = 0; i < 10; ++i) {
        Poly(cr, {-12.0 + i * 22, 44, 12.0 + i * 22, 44, 14.0 + i * 22, 72, -10.0 + i * 22, 72});
        Paint(cr, Hex(0xC05A34), 1.1);
        Poly(cr, {420.0 + i * 40, 72, 462.0 + i * 40, 72, 464.0 + i * 40, 102, 418.0 + i * 40, 102});
        Paint(cr, Hex(0xB4502E), 1.1);
    }
    // window with a sill (left), door and shutters (right)
    cairo_rectangle(cr, 46, 120, 96, 86);
    Paint(cr, Hex(0x2A3A4A), 1.5);
    for (double x : {30.0, 142.0}) {
        cairo_rectangle(cr, x, 116, 16, 92);
        Paint(cr, Hex(0x2E7A8A), 1.2);
    }
    cairo_rectangle(cr, 36, 206, 118, 10);
    Paint(cr, Hex(0xC8B894), 1.2);
    RoundRect(cr, 470, 220, 92, 260, 40);
    Paint(cr, Hex(0x6A4226), 1.6);
    Planks(cr, rng, 478, 250, 76, 230, 19, true, Hex(0x7A4E2C));
    cairo_rectangle(cr, 452, 200, 140, 10);
    Paint(cr, Hex(0x8A6A48), 1.2);
    // the stall: posts, back shelf, counter
    Planks(cr, rng, 196, 170, 244, 200, 20, true, Hex(0xA07A4A));
    for (double x : {196.0, 428.0}) {
        cairo_rectangle(cr, x, 150, 14, 330);
        Paint(cr, Hex(0x6A4426), 1.3);
    }
    cairo_rectangle(cr, 206, 262, 226, 10);
    Paint(cr, Hex(0x7A5230), 1.2);
    cairo_rectangle(cr, 186, 368, 262, 12);
    Paint(cr, Hex(0x8A5A32), 1.3);
    Planks(cr, rng, 192, 380, 250, 96, 16, false, Hex(0x9A6A3A));
    // the street: cobbles
    VGradient(cr, 0, 470, 800, 130, {{0, Hex(0xA89A84)}, {1, Hex(0x7A6C5A)}});
    for (int r = 0; r < 8; ++r) {
        // Rows grow downwards: row r starts at 474 + r(10 + 1.6r) and is 9 + 1.6r high. Example:
        // row 3 starts at about 518 and is about 14 high. Odd rows shift 14 pixels, like laid
        // cobbles.
        double y = 474 + r * (10 + r * 1.6), h = 9 + r * 1.6;
        for (double x = (r % 2) * 14.0 - 14; x < 800; x += 26 + r * 3) {
            RoundRect(cr, x, y, 24 + r * 3, h, 4);
            Paint(cr, Mix(Hex(0xB8AA92), Hex(0x8A7C68), rng.Uni()), 0.8, 0.5);
        }
    }
    Debris(cr, rng, 20, 490, 590, 590, 14, Hex(0x6A5A44));
    // awning over the stall
    Awning(cr, 176, 460, 120, 44, Hex(0xC83A30), Hex(0xF4EAD6));
    cairo_rectangle(cr, 176, 112, 284, 10);
    Paint(cr, Hex(0x6A4426), 1.2);
    // sacks and a barrel beside the door
    DrawProp(cr, "sack", {590, 450, 64, 6});
    DrawProp(cr, "barrel", {454, 440, 66});
}

// Spacing 62, the widest of all scenes, and the default upper limit of 1.0.
HoScene Market() {
    HoScene s;
    s.id = "market";
    s.episode = 1;
    s.base = MarketBase;
    s.shadow = Hex(0x2A2018, 0.45);
    s.targetVisible = 0.85;
    s.spacing = 62;
    // Sun from the upper middle (300, 120). At (800, 600) the vignette works out at about 0.52 and
    // is clamped up to 0.6, the lightest floor of the scenes.
    s.light = [](double x, double y) {
        Lit l;
        double sun = Falloff(x, y, 300, 120, 420);
        double vig =
            std::clamp(1 - 0.35 * std::pow(std::hypot((x - 320) / 520, (y - 300) / 420), 2), 0.6, 1.0);
        l.mr = (0.94 + 0.06 * sun) * vig;
        l.mg = (0.92 + 0.05 * sun) * vig;
        l.mb = (0.86 + 0.02 * sun) * vig;
        l.ar = 0.05 * sun;
        l.ag = 0.04 * sun;
        return l;
    };
    s.front = {
        {"Baskets",
         [](cairo_t* cr) {
             Rng rng("market:baskets");
             Basket(cr, rng, 70, 588, 110, {0xE8901E, 0xF0B030, 0xD86A1A});
             Basket(cr, rng, 170, 584, 86, {0x8A2A5A, 0x6A1E4A, 0xA83A6A});
             Basket(cr, rng, 300, 380, 70, {0xD83A2A, 0xE85A3A, 0x9AB83A});
         }},
        {"Pots",
         [](cairo_t* cr) {
             Pot(cr, 520, 586, 96, Hex(0xC0703E));
             Pot(cr, 578, 588, 74, Hex(0xA85A32));
             Pot(cr, 396, 586, 58, Hex(0xD08A50));
         }},
        {"Jars",
         [](cairo_t* cr) {
             for (int i = 0; i < 4; ++i)
                 Pot(cr, 232 + i * 58, 262, 34 + (i % 2) * 8, Hex(i % 2 ? 0xB8643A : 0xCC8A4A));
             Pot(cr, 60, 206, 40, Hex(0xC86A3A));
             Pot(cr, 130, 206, 30, Hex(0xA85A32));
         }},
        {"Cloth",
         [](cairo_t* cr) {
             cairo_move_to(cr, 190, 368);
             cairo_line_to(cr, 280, 368);
             cairo_curve_to(cr, 270, 400, 284, 430, 262, 460);
             cairo_line_to(cr, 200, 452);
             cairo_curve_to(cr, 212, 420, 196, 400, 190, 368);
             cairo_close_path(cr);
             Paint(cr, Hex(0x2E5AA0), 1.3);
             for (int k = 0; k < 4; ++k) {
                 cairo_move_to(cr, 200 + k * 18, 372);
                 cairo_line_to(cr, 206 + k * 16, 452);
             }
             Stroke(cr, Hex(0xF0D060, 0.7), 2);
         }},
    };
    // The back shelf surface at 258 sits just above the jars, whose bottoms are at 262, so objects
    // there stand among them.
    s.surfaces = {
        {40, 150, 204, 204},  // window sill
        {214, 424, 258, 258}, // back shelf of the stall
        {200, 440, 364, 366}, // counter
        {456, 588, 198, 198}, // door lintel board
        {24, 590, 500, 578},  // street (twice: it takes twice the objects)
        {24, 590, 500, 578},
    };
    s.picks = {
        {"Fish", 3, 44, 20, 0}, {"Fish", 3, 40, 20, 1}, {"Fish", 3, 38, 20, 0}, {"Bottle", 1, 40, 10},
        {"Hat", 1, 52, 10},     {"Boot", 1, 46, 10},    {"Mug", 2, 34, 8},      {"Bell", 2, 34, 10},
        {"Key", 3, 30, 40},     {"Horseshoe", 2, 34},   {"Lantern", 1, 46, 5},  {"Goblet", 2, 36, 8},
        {"Candle", 2, 38, 5},   {"Scroll", 2, 44, 20},  {"Shell", 3, 26},       {"Pipe", 3, 30, 20},
        {"Spectacles", 3, 32},  {"Dice", 3, 22},        {"Banana", 2, 40, 20},  {"Crab", 2, 36},
    };
    s.coins = {{5, 100, 540, 18}, {5, 330, 360, 16}, {10, 560, 520, 20}};
    return s;
}

// ================================================================ the ship's hold (episode 2)
void HoldBase(Img& img, Rng& rng) {
    Ctx cr(img);
    Planks(cr, rng, 0, 0, 800, 470, 26, true, Hex(0x4A2C18));
    // the hull's ribs curving overhead
    for (int i = 0; i < 6; ++i) {
        // Six ribs 130 pixels apart, each curving from the floor at the left up to the top edge at
        // the right.
        double x = -30 + i * 130;
        cairo_move_to(cr, x, 470);
        cairo_curve_to(cr, x + 10, 300, x + 40, 120, x + 110, 0);
        cairo_line_to(cr, x + 140, 0);
        cairo_curve_to(cr, x + 70, 120, x + 40, 300, x + 28, 470);
        cairo_close_path(cr);
        Paint(cr, Hex(0x3A2010), 1.4);
    }
    // light from the hatch above, and the ladder under it
    Poly(cr, {300, 0, 420, 0, 470, 470, 250, 470});
    Fill(cr, Hex(0xFFE6A8, 0.13));
    for (double x : {330.0, 392.0}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + 24, 460);
        PaintStroke(cr, Hex(0x7A5230), 9);
    }
    for (int k = 0; k < 8; ++k) {
        double y = 30 + k * 56;
        // Rungs follow the rails' slope: the rails move 24 pixels right over 460 down, 0.052 per
        // pixel, so a rung at y 254 runs from about 343 to 405.
        cairo_move_to(cr, 330 + y * 0.052, y);
        cairo_line_to(cr, 392 + y * 0.052, y);
        PaintStroke(cr, Hex(0x8A6238), 6);
    }
    // a beam shelf along the left side, cargo stacked at the back
    cairo_rectangle(cr, 0, 206, 240, 14);
    Paint(cr, Hex(0x6A4426), 1.4);
    for (double x : {20.0, 200.0}) {
        Poly(cr, {x, 220, x + 20, 220, x + 10, 250});
        Paint(cr, Hex(0x5A3A1E), 1.2);
    }
    DrawProp(cr, "crate", {470, 372, 110, 0, 0});
    DrawProp(cr, "crate", {560, 392, 90, 0, 1});
    DrawProp(cr, "crate", {476, 280, 76, 3, 1});
    DrawProp(cr, "barrel", {110, 392, 100});
    DrawProp(cr, "barrel", {190, 408, 84});
    DrawProp(cr, "sack", {250, 440, 70, -8});
    // floor
    Planks(cr, rng, 0, 460, 800, 140, 18, false, Hex(0x6A4A2E));
    Debris(cr, rng, 20, 480, 590, 590, 30, Hex(0x3A2414));
    // the hanging lantern's glow
    Glow(cr, 240, 120, 220, Hex(0xFFC060, 0.35));
    cairo_move_to(cr, 240, 0);
    cairo_line_to(cr, 240, 90);
    Stroke(cr, Hex(0x1A0E06), 2);
    DrawProp(cr, "Lantern", {240, 116, 56});
}

// Scale 0.9, target 0.72, spacing 56.
HoScene Hold() {
    HoScene s;
    s.id = "hold";
    s.episode = 2;
    s.base = HoldBase;
    s.shadow = Hex(0x0A0604, 0.6);
    s.scale = 0.9;
    s.targetVisible = 0.72;
    s.spacing = 56;
    // Two sources add up: the hanging lantern at (240, 150) and the hatch at (360, 250), which
    // brightens all three channels alike. At (800, 0) vig would be about 0.16 and is clamped to
    // 0.45.
    s.light = [](double x, double y) {
        Lit l;
        double lamp = Falloff(x, y, 240, 150, 300), hatch = Falloff(x, y, 360, 250, 200);
        double vig =
            std::clamp(1 - 0.45 * std::pow(std::hypot((x - 300) / 460, (y - 300) / 360), 2), 0.45, 1.0);
        l.mr = (0.76 + 0.3 * lamp + 0.12 * hatch) * vig;
        l.mg = (0.7 + 0.22 * lamp + 0.12 * hatch) * vig;
        l.mb = (0.64 + 0.08 * lamp + 0.12 * hatch) * vig;
        l.ar = 0.08 * lamp;
        l.ag = 0.04 * lamp;
        return l;
    };
    s.front = {
        {"Net",
         [](cairo_t* cr) {
             cairo_save(cr);
             cairo_move_to(cr, 40, 300);
             cairo_curve_to(cr, 100, 320, 180, 300, 240, 330);
             cairo_line_to(cr, 236, 440);
             cairo_curve_to(cr, 170, 420, 90, 440, 30, 420);
             cairo_close_path(cr);
             cairo_clip(cr);
             for (int i = -30; i < 40; ++i) {
                 cairo_move_to(cr, i * 11, 280);
                 cairo_line_to(cr, i * 11 + 180, 460);
                 cairo_move_to(cr, i * 11, 280);
                 cairo_line_to(cr, i * 11 - 180, 460);
             }
             Stroke(cr, Hex(0x1A120A, 0.9), 3.2);
             for (int i = -30; i < 40; ++i) {
                 cairo_move_to(cr, i * 11, 280);
                 cairo_line_to(cr, i * 11 + 180, 460);
                 cairo_move_to(cr, i * 11, 280);
                 cairo_line_to(cr, i * 11 - 180, 460);
             }
             Stroke(cr, Hex(0xC8A468), 1.5);
             cairo_restore(cr);
         }},
        {"Sacks",
         [](cairo_t* cr) {
             DrawProp(cr, "sack", {60, 560, 96, -8});
             DrawProp(cr, "sack", {150, 572, 80, 10});
             DrawProp(cr, "ropecoil", {300, 574, 84});
         }},
        {"Tarp",
         [](cairo_t* cr) {
             cairo_move_to(cr, 430, 236);
             cairo_curve_to(cr, 470, 226, 500, 232, 520, 240);
             cairo_curve_to(cr, 530, 280, 540, 330, 536, 372);
             cairo_curve_to(cr, 520, 360, 508, 380, 496, 366);
             cairo_curve_to(cr, 500, 320, 470, 280, 430, 236);
             cairo_close_path(cr);
             Paint(cr, Hex(0x8A7A52), 1.4);
             cairo_move_to(cr, 40, 204);
             cairo_curve_to(cr, 60, 190, 110, 186, 130, 204);
             cairo_curve_to(cr, 120, 240, 60, 240, 40, 204);
             Paint(cr, pal::rope, 1.4);
             Ellipse(cr, 85, 204, 30, 8);
             PaintStroke(cr, Dark(pal::rope, 0.7), 3);
         }},
        {"Barrels",
         [](cairo_t* cr) {
             DrawProp(cr, "barrel", {520, 556, 100});
             DrawProp(cr, "barrel", {588, 566, 84});
         }},
    };
    // Eight entries for 21 picks; the floor, listed twice, takes two of every eight in the first
    // round of tries.
    s.surfaces = {
        {20, 230, 202, 202},                                             // beam shelf
        {446, 506, 240, 240},                                            // top of the crates
        {525, 596, 350, 350}, {420, 520, 318, 318}, {70, 150, 340, 340}, // barrel tops
        {160, 220, 364, 364}, {20, 596, 500, 584}, // floor (twice: it takes twice the objects)
        {20, 596, 500, 584},
    };
    s.picks = {
        {"Bottle", 1, 40, 60},  {"Bottle", 2, 34, 60},    {"Bottle", 3, 38, 60},   {"Anchor", 1, 54, 15},
        {"Hook", 2, 36, 20},    {"Boot", 1, 44, 15},      {"Bucket", 1, 46, 10},   {"Pistol", 2, 48, 20},
        {"Cutlass", 1, 60, 30}, {"Compass", 2, 38},       {"Spyglass", 2, 54, 20}, {"Mug", 2, 32},
        {"Skull", 2, 32, 10},   {"Fish", 2, 40, 20},      {"Key", 3, 36, 40},      {"Dice", 3, 30, 20},
        {"Ring", 3, 32},        {"Horseshoe", 2, 32, 20}, {"Hourglass", 3, 34},    {"Candle", 2, 34, 10},
        {"Bell", 2, 32, 10},
    };
    s.coins = {{5, 40, 196, 16}, {10, 420, 520, 18}, {5, 180, 480, 16}};
    return s;
}

// ================================================================ the jungle (episode 3)
void JungleBase(Img& img, Rng& rng) {
    Ctx cr(img);
    VGradient(cr, 0, 0, 800, 600, {{0, Hex(0xB8D890)}, {0.45, Hex(0x5A9A58)}, {1, Hex(0x24462A)}});
    // Three canopy bands as in the temple, 60 pixels apart and with lower bumps.
    for (int layer = 0; layer < 3; ++layer) {
        Col c = Mix(Hex(0x8AB878), Hex(0x2E5A30), layer / 2.0);
        double base = 120 + layer * 60;
        cairo_move_to(cr, 0, 600);
        cairo_line_to(cr, 0, base);
        for (double x = 0; x <= 820; x += 40)
            cairo_curve_to(cr, x + 10, base - rng.Range(20, 50), x + 30, base - rng.Range(20, 50), x + 40,
                           base + rng.Range(-10, 10));
        cairo_line_to(cr, 800, 600);
        cairo_close_path(cr);
        Fill(cr, c);
    }
    // tree trunks with buttress roots
    for (double x : {70.0, 330.0, 560.0}) {
        cairo_move_to(cr, x - 24, 0);
        cairo_line_to(cr, x + 24, 0);
        cairo_curve_to(cr, x + 20, 200, x + 30, 360, x + 80, 430);
        cairo_line_to(cr, x - 80, 430);
        cairo_curve_to(cr, x - 30, 360, x - 20, 200, x - 24, 0);
        cairo_close_path(cr);
        Paint(cr, Hex(0x5A4632), 1.6, 0.8);
        Moss(cr, rng, x - 30, 60, 60, 340, 24);
    }
    // a fallen log and two mossy rocks: surfaces to rest on
    RoundRect(cr, 120, 330, 210, 40, 20);
    Paint(cr, Hex(0x6A4A2E), 1.5);
    Ellipse(cr, 124, 350, 12, 20);
    Paint(cr, Hex(0xB08A5A), 1.2);
    Moss(cr, rng, 140, 326, 180, 10, 14);
    // Two rocks, each an ellipse w wide and 0.6 w high with moss along its top.
    for (auto [x, y, w] : {std::tuple{440.0, 380.0, 130.0}, std::tuple{80.0, 450.0, 110.0}}) {
        Ellipse(cr, x, y, w / 2, w * 0.3);
        Paint(cr, Hex(0x7A7A6A), 1.5, 0.8);
        Moss(cr, rng, x - w / 2, y - w * 0.3, w, w * 0.2, 10);
    }
    // ground: leaf litter
    VGradient(cr, 0, 430, 800, 170, {{0, Hex(0x4A5A2A)}, {1, Hex(0x2E3A1A)}});
    for (int i = 0; i < 220; ++i) {
        double x = rng.Range(0, 800), y = rng.Range(432, 600);
        Leaf(cr, x, y, rng.Range(-180, 180), rng.Range(8, 16), rng.Range(3, 6),
             Hex(rng.Chance(0.5) ? 0x8A6A2A : 0x5A7A2A, 0.8));
    }
    Foliage(cr, rng, 0, 380, 200, 60, Hex(0x3E8A3A), 20);
    Foliage(cr, rng, 420, 400, 190, 40, Hex(0x4E9A3A), 18);
    for (int i = 0; i < 4; ++i) {
        double x = 150 + i * 120;
        Poly(cr, {x, 0, x + 30, 0, x - 120, 600, x - 170, 600});
        Fill(cr, Hex(0xFFF6C0, 0.06));
    }
}

// Scale 0.85, target 0.64, spacing 54.
HoScene Jungle() {
    HoScene s;
    s.id = "jungle";
    s.episode = 3;
    s.base = JungleBase;
    s.shadow = Hex(0x0E1A0A, 0.5);
    s.scale = 0.85;
    s.targetVisible = 0.64;
    s.spacing = 54;
    // The sun is at (260, 60). At (0, 600) vig is about 0.48.
    s.light = [](double x, double y) {
        Lit l;
        double sun = Falloff(x, y, 260, 60, 360);
        double vig =
            std::clamp(1 - 0.5 * std::pow(std::hypot((x - 300) / 460, (y - 300) / 380), 2), 0.4, 1.0);
        l.mr = (0.8 + 0.14 * sun) * vig;
        l.mg = (0.88 + 0.1 * sun) * vig;
        l.mb = (0.7 + 0.06 * sun) * vig;
        l.ar = 0.05 * sun;
        l.ag = 0.06 * sun;
        return l;
    };
    s.front = {
        {"Ferns",
         [](cairo_t* cr) {
             Rng rng("jungle:ferns");
             // Five clumps across the bottom edge, their leaves rising from y 600.
             for (int clump = 0; clump < 5; ++clump) {
                 double x = 30 + clump * 130 + rng.Range(-20, 20);
                 for (int i = 0; i < 9; ++i)
                     Leaf(cr, x + rng.Range(-10, 10), 600, rng.Range(-165, -15), rng.Range(60, 110),
                          rng.Range(10, 16), Mix(Hex(0x2E7A2E), Hex(0x6AB84A), rng.Uni()));
             }
             // leaves hanging over the log and growing at the foot of the rocks
             for (auto [x, y, a] : {std::tuple{170.0, 336.0, -120.0}, std::tuple{260.0, 336.0, -60.0},
                                    std::tuple{300.0, 340.0, -150.0}, std::tuple{410.0, 376.0, -110.0},
                                    std::tuple{470.0, 378.0, -40.0}, std::tuple{60.0, 444.0, -70.0}}) {
                 for (int k = 0; k < 3; ++k)
                     Leaf(cr, x + k * 8, y, a + k * 25, rng.Range(36, 52), rng.Range(9, 13),
                          Mix(Hex(0x2E7A2E), Hex(0x6AB84A), rng.Uni()));
             }
         }},
        {"Vines",
         [](cairo_t* cr) {
             Rng rng("jungle:vines");
             for (int i = 0; i < 7; ++i) {
                 double x = 40 + i * 84 + rng.Range(-14, 14), len = rng.Range(90, 260);
                 cairo_move_to(cr, x, 0);
                 cairo_curve_to(cr, x + 16, len * 0.3, x - 16, len * 0.7, x + 4, len);
                 PaintStroke(cr, Hex(0x4A6A2A), 3);
                 for (int k = 1; k < 7; ++k) {
                     double t = k / 7.0;
                     Leaf(cr, x + 4 * std::sin(t * 6), t * len, (k % 2) ? 30 : 150, 20, 7, Hex(0x4E9A3A));
                 }
             }
         }},
        {"Roots",
         [](cairo_t* cr) {
             // d sets which way the main root reaches; a second, thinner root goes the other way.
             for (auto [x, d] : {std::pair{330.0, 1.0}, std::pair{560.0, -1.0}, std::pair{70.0, 1.0}}) {
                 cairo_move_to(cr, x, 400);
                 cairo_curve_to(cr, x + d * 40, 430, x + d * 90, 440, x + d * 140, 470);
                 PaintStroke(cr, Hex(0x5A4632), 12);
                 cairo_move_to(cr, x, 410);
                 cairo_curve_to(cr, x - d * 30, 440, x - d * 70, 450, x - d * 100, 490);
                 PaintStroke(cr, Hex(0x5A4632), 9);
             }
         }},
    };
    // The floor, listed three times of six, takes half the picks in the first round of tries.
    s.surfaces = {
        {140, 320, 330, 332}, // the log
        {392, 488, 364, 370}, // the rock on the right
        {40, 120, 430, 436},  // the rock on the left
        {20, 596, 470, 586},  // the forest floor (three times: it takes three times the objects)
        {20, 596, 470, 586},  {20, 596, 470, 586},
    };
    s.picks = {
        {"Banana", 1, 44, 30},    {"Coconut", 2, 34},        {"Snake", 2, 50, 40},  {"Frog", 3, 34},
        {"Butterfly", 3, 38, 20}, {"Feather", 2, 36, 60, 1}, {"Mask", 1, 48, 8},    {"Torch", 2, 52, 25},
        {"Amulet", 2, 36},        {"Skull", 2, 32},          {"Dagger", 2, 44, 60}, {"Pineapple", 1, 48, 10},
        {"Hat", 1, 46, 10},       {"Bottle", 2, 34, 60},     {"Gem", 3, 28, 10, 0}, {"Gem", 3, 28, 10, 1},
        {"Gem", 3, 28, 10, 2},    {"Spyglass", 2, 50, 30},   {"Compass", 3, 36},    {"Pipe", 3, 38, 20},
        {"Idol", 2, 40, 5},       {"Horseshoe", 3, 36, 20},
    };
    s.coins = {{5, 200, 560, 18}, {10, 470, 520, 18}, {5, 300, 330, 16}};
    return s;
}

// ================================================================ the temple's depths (episode 4)
void CryptBase(Img& img, Rng& rng) {
    Ctx cr(img);
    cairo_rectangle(cr, 0, 0, 800, 600);
    // The whole picture is filled with the mortar colour before the stones are laid, so the gaps
    // are dark.
    Fill(cr, Hex(0x2E2A36));
    Stones(cr, rng, 0, 0, 800, 480, 60, 32, Hex(0x5A5468));
    // an arched passage at the back, dark
    cairo_move_to(cr, 250, 420);
    cairo_line_to(cr, 250, 200);
    // The arch is the upper half circle of radius 80 over the passage, between its two sides.
    cairo_arc(cr, 330, 200, 80, kPi, 2 * kPi);
    cairo_line_to(cr, 410, 420);
    cairo_close_path(cr);
    Fill(cr, Hex(0x0E0C16));
    // niches in the wall with shelves
    for (double x : {50.0, 470.0}) {
        // Two niches, their shelves at 226; the niche surfaces lie at 222-224.
        RoundRect(cr, x, 110, 110, 120, 50);
        Paint(cr, Hex(0x26222E), 1.5);
        cairo_rectangle(cr, x - 6, 226, 122, 12);
        Paint(cr, Hex(0x7A7488), 1.3);
    }
    // the sarcophagus
    cairo_rectangle(cr, 150, 360, 330, 110);
    Paint(cr, Hex(0x6E6878), 1.6, 0.8);
    Poly(cr, {136, 360, 494, 360, 480, 336, 150, 336});
    Paint(cr, Hex(0x8A8496), 1.4);
    for (int k = 0; k < 5; ++k) {
        cairo_arc(cr, 190 + k * 62, 414, 16, 0, 2 * kPi);
        Stroke(cr, Hex(0x3A3446, 0.8), 2.5);
    }
    // steps down to the floor
    for (int k = 0; k < 3; ++k) {
        cairo_rectangle(cr, 0, 470 + k * 14, 800, 14);
        Paint(cr, Hex(0x6A6476), 1.0, 0.6);
    }
    Stones(cr, rng, 0, 512, 800, 88, 70, 22, Hex(0x4A4456));
    Debris(cr, rng, 20, 520, 590, 590, 24, Hex(0x2A2434));
    // cobwebs in the top corners, a brazier glow
    for (auto [x, d] : {std::pair{0.0, 1.0}, std::pair{604.0, -1.0}}) {
        for (int k = 0; k < 6; ++k) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + d * (30 + k * 18), 100 - k * 15);
        }
        for (int r = 1; r < 5; ++r) {
            cairo_move_to(cr, x, r * 20.0);
            cairo_curve_to(cr, x + d * r * 10, r * 16.0, x + d * r * 18, r * 10.0, x + d * r * 22, 0);
        }
        Stroke(cr, Hex(0xD8D8E8, 0.35), 1.0);
    }
    Glow(cr, 560, 320, 160, Hex(0xFF9A40, 0.35));
}

// Scale 0.78, target 0.56, spacing 50: one of the hardest scenes.
HoScene Crypt() {
    HoScene s;
    s.id = "crypt";
    s.episode = 4;
    s.base = CryptBase;
    s.shadow = Hex(0x06040A, 0.6);
    s.scale = 0.78;
    s.targetVisible = 0.56;
    s.spacing = 50;
    // The fire at (560, 320), the brazier, warms the reds most. At (560, 320) itself fire = 1 and
    // vig is about 0.84, so red ends up near 0.84 and blue near 0.62.
    s.light = [](double x, double y) {
        Lit l;
        double fire = Falloff(x, y, 560, 320, 280);
        double vig =
            std::clamp(1 - 0.6 * std::pow(std::hypot((x - 320) / 460, (y - 300) / 360), 2), 0.3, 1.0);
        l.mr = (0.6 + 0.4 * fire) * vig;
        l.mg = (0.58 + 0.24 * fire) * vig;
        l.mb = (0.7 + 0.04 * fire) * vig;
        l.ar = 0.1 * fire;
        l.ag = 0.04 * fire;
        return l;
    };
    s.front = {
        {"Pillar", [](cairo_t* cr) { Pillar(cr, 40, 12, 600, 60, Hex(0x7A7488)); }},
        {"Rubble",
         [](cairo_t* cr) {
             Rng rng("crypt:rubble");
             for (int i = 0; i < 40; ++i) {
                 // Twenty stones on each side of a gap from 300 to 380.
                 double x = i < 20 ? rng.Range(100, 300) : rng.Range(380, 600);
                 double y = rng.Range(530, 600), w = rng.Range(12, 30);
                 RoundRect(cr, x - w / 2, y - w * 0.4, w, w * 0.7, 4);
                 Paint(cr, Mix(Hex(0x7A7488), Hex(0x4A4456), rng.Uni()), 1.2, 0.6);
             }
         }},
        {"Brazier",
         [](cairo_t* cr) {
             Poly(cr, {530, 590, 590, 590, 572, 420, 548, 420});
             Paint(cr, Hex(0x3A3030), 1.3);
             Poly(cr, {510, 420, 610, 420, 590, 380, 530, 380});
             Paint(cr, Hex(0x5A4A3A), 1.3);
             for (int k = 0; k < 3; ++k) {
                 double x = 540 + k * 20;
                 cairo_move_to(cr, x - 10, 384);
                 // Three flames, the middle one yellow, each a little shorter than the last (310,
                 // 304 and 298 at the tip).
                 cairo_curve_to(cr, x - 12, 350, x + 4, 340, x, 310 - k * 6);
                 cairo_curve_to(cr, x + 8, 340, x + 14, 350, x + 10, 384);
                 cairo_close_path(cr);
                 Fill(cr, Hex(k == 1 ? 0xFFD060 : 0xF07A2A, 0.9));
             }
         }},
        {"Cobwebs",
         [](cairo_t* cr) {
             for (auto [cx, cy] : {std::pair{160.0, 112.0}, std::pair{470.0, 112.0}}) {
                 for (int k = 0; k < 8; ++k) {
                     double a = kPi * 0.1 + k * kPi * 0.1;
                     cairo_move_to(cr, cx, cy);
                     // The rays fan out to the left of the left web and to the right of the right
                     // one.
                     cairo_line_to(cr, cx + std::cos(a) * 110 * (cx < 300 ? -1 : 1), cy + std::sin(a) * 110);
                 }
                 for (int r = 1; r < 6; ++r) {
                     cairo_arc(cr, cx, cy, r * 20, kPi * 0.1, kPi * 0.9);
                     // Starts a new subpath after each arc, so the arcs are not joined to each
                     // other by straight lines.
                     cairo_new_sub_path(cr);
                 }
                 Stroke(cr, Hex(0xE8E8F4, 0.55), 1.3);
             }
         }},
    };
    s.surfaces = {
        {60, 150, 222, 224},  // left niche
        {480, 570, 222, 224}, // right niche
        {160, 470, 334, 336}, // the sarcophagus lid
        {20, 596, 468, 470},  // top step
        {20, 596, 530, 586},  // floor (twice: it takes twice the objects)
        {20, 596, 530, 586},
    };
    s.picks = {
        {"Skull", 1, 36, 10, 0}, {"Skull", 2, 32, 10, 0}, {"Skull", 3, 36, 10, 0}, {"Crown", 1, 46, 8},
        {"Goblet", 1, 40, 8},    {"Amulet", 2, 32},       {"Ring", 3, 32},         {"Candle", 2, 38, 5},
        {"Dagger", 2, 46, 60},   {"Key", 3, 36, 40},      {"Scroll", 2, 42, 20},   {"Vase", 1, 44, 5},
        {"Idol", 2, 40, 5},      {"Mask", 2, 44, 8},      {"Hourglass", 3, 34},    {"Book", 2, 40, 15},
        {"Bell", 2, 32, 10},     {"Snake", 3, 44, 30},    {"Gem", 3, 28, 10, 1},   {"Torch", 2, 50, 30},
        {"Scarab", 3, 34, 30},   {"Spectacles", 3, 38},   {"Quill", 3, 34, 40},
    };
    s.coins = {{10, 300, 560, 18}, {5, 100, 460, 16}, {5, 520, 216, 16}};
    return s;
}

// The idol's glow at (300, 250) is matched by the scene's light centre at (300, 260).
void TreasuryBase(Img& img, Rng& rng) {
    Ctx cr(img);
    cairo_rectangle(cr, 0, 0, 800, 600);
    Fill(cr, Hex(0x3A3020));
    Stones(cr, rng, 0, 0, 800, 470, 70, 36, Hex(0x6A5A3E));
    // carved frieze and two shelves cut into the wall
    cairo_rectangle(cr, 0, 40, 800, 26);
    Paint(cr, Hex(0x8A7448), 1.3);
    for (int k = 0; k < 20; ++k) {
        // The last argument false leaves the zigzag open, so only its lines are stroked.
        Poly(cr, {k * 40.0, 66, k * 40.0 + 20, 44, k * 40.0 + 40, 66}, false);
        Stroke(cr, Hex(0x4A3A22, 0.8), 2);
    }
    for (auto [y, x0, x1] : {std::tuple{190.0, 30.0, 260.0}, std::tuple{300.0, 360.0, 596.0}}) {
        cairo_rectangle(cr, x0, y - 80, x1 - x0, 80);
        Fill(cr, Hex(0x2A2014));
        cairo_rectangle(cr, x0 - 8, y, x1 - x0 + 16, 14);
        Paint(cr, Hex(0x9A8458), 1.3);
    }
    // a great idol's head glowing in the dark middle
    Glow(cr, 300, 250, 200, Hex(0xFFD070, 0.3));
    RoundRect(cr, 260, 150, 90, 120, 30);
    Paint(cr, Hex(0xC89A3A), 1.6);
    for (double x : {285.0, 325.0}) {
        Ellipse(cr, x, 196, 10, 6);
        Fill(cr, Hex(0x2A8A5A));
    }
    RoundRect(cr, 280, 232, 50, 12, 4);
    Fill(cr, Hex(0x5A3A14));
    // floor, and the gold heaped on it
    Stones(cr, rng, 0, 470, 800, 130, 80, 26, Hex(0x5A4A30));
    for (int i = 0; i < 260; ++i) {
        // sqrt of a uniform number leans to the high end, so the coins crowd low in the band from
        // 420 to about 590. Any point below 590 is dropped.
        double x = rng.Range(20, 600), y = rng.Range(420, 470) + std::pow(rng.Uni(), 0.5) * 120;
        if (y > 590)
            continue;
        Ellipse(cr, x, y, 7, 3);
        Paint(cr, Mix(pal::gold, Hex(0xC89A3A), rng.Uni()), 0.8);
    }
    DrawProp(cr, "chest", {140, 420, 120, 0, 1});
    DrawProp(cr, "chest", {480, 430, 110});
}

// Scale 0.75, target 0.52, spacing 48: the most hidden scene.
HoScene Treasury() {
    HoScene s;
    s.id = "treasury";
    s.episode = 4;
    s.base = TreasuryBase;
    s.shadow = Hex(0x0A0602, 0.6);
    s.scale = 0.75;
    s.targetVisible = 0.52;
    s.spacing = 48;
    // At the idol's glow centre (300, 260) glow is 1 and vig about 0.99.
    s.light = [](double x, double y) {
        Lit l;
        double glow = Falloff(x, y, 300, 260, 320);
        double vig =
            std::clamp(1 - 0.6 * std::pow(std::hypot((x - 300) / 440, (y - 300) / 360), 2), 0.3, 1.0);
        l.mr = (0.66 + 0.34 * glow) * vig;
        l.mg = (0.58 + 0.28 * glow) * vig;
        l.mb = (0.5 + 0.1 * glow) * vig;
        l.ar = 0.08 * glow;
        l.ag = 0.05 * glow;
        return l;
    };
    s.front = {
        {"Coins",
         [](cairo_t* cr) {
             Rng rng("treasury:coins");
             for (int i = 0; i < 420; ++i) {
                 // A power of 1.6 on a uniform number leans to 0, so most coins lie near the
                 // bottom edge and fewer reach 90 pixels up.
                 double x = rng.Range(12, 604), y = 600 - std::pow(rng.Uni(), 1.6) * 90;
                 Ellipse(cr, x, y, 8, 3.5);
                 Paint(cr, Mix(pal::gold, Hex(0xB8862A), rng.Uni()), 0.9);
             }
         }},
        {"Urns",
         [](cairo_t* cr) {
             Pot(cr, 60, 596, 120, Hex(0x9A6A3A));
             Pot(cr, 560, 596, 110, Hex(0x8A5A2E));
             Pot(cr, 480, 310, 70, Hex(0xB07A44));
         }},
        {"Pillar", [](cairo_t* cr) { Pillar(cr, 594, 12, 600, 56, Hex(0x8A7448)); }},
    };
    // Four entries for 25 picks: in the first round of tries picks 0, 4, 8 ... go to the upper
    // shelf, 1, 5, 9 ... to the lower, and the rest, half of them, to the floor.
    s.surfaces = {
        {40, 250, 186, 188},  // upper shelf
        {370, 590, 296, 298}, // lower shelf
        {20, 596, 470, 586},  // the floor and its gold (twice: it takes twice the objects)
        {20, 596, 470, 586},
    };
    s.picks = {
        {"Crown", 1, 44, 10},   {"Crown", 2, 38, 10},  {"Crown", 3, 32, 10},    {"Goblet", 1, 40, 10},
        {"Amulet", 2, 32},      {"Ring", 3, 32},       {"Gem", 3, 28, 10, 0},   {"Gem", 3, 28, 10, 2},
        {"Idol", 2, 40, 5},     {"Vase", 2, 42, 5},    {"Mask", 2, 44, 8},      {"Dagger", 2, 46, 60},
        {"Cutlass", 1, 60, 40}, {"Pistol", 2, 46, 20}, {"Key", 3, 36, 40},      {"Compass", 3, 36},
        {"Hourglass", 2, 34},   {"Bell", 3, 38, 10},   {"Spyglass", 2, 50, 30}, {"Skull", 2, 38, 10},
        {"Candle", 3, 34, 5},   {"Book", 2, 40, 15},   {"Scroll", 3, 40, 20},   {"Lantern", 2, 44, 5},
        {"Anchor", 2, 46, 15},
    };
    s.coins = {{10, 300, 540, 16}, {5, 150, 180, 14}, {5, 440, 292, 14}};
    return s;
}
// @@MIRROR@@
// ================================================================ spot-the-difference scenes
// Each half is the same 400 x 600 painting ("Left" at x 0, "Right" at x 400). A difference scene
// paints its half once as it is and once per change (a colour, a shape, a position, something
// taken away or added); a difference layer ("Left-Boat", "Right-Flag") holds the changed picture
// wherever it differs from the plain one, with a small margin, on one half only, so a difference
// can also take something away. Once found it fades and both halves agree again. Each must cover
// enough pixels to be clicked.
using HalfFn = std::function<void(cairo_t*, Rng&, int change)>;

// Every call seeds its random stream and its grain with the same values from the id, so the plain
// picture and each changed one agree wherever the change code does not touch them. Drawing from
// rng inside a change's branch would shift every random detail after it and spread the difference.
Img PaintHalf(const std::string& id, const HalfFn& half, const LightFn& light, int change) {
    Img img(400, 600);
    {
        Ctx cr(img);
        Rng rng(id + ":half");
        half(cr, rng, change);
    }
    Grade(img, light);
    Grain(img, static_cast<uint32_t>(Rng(id).Next()), 0.05);
    // Flushed so DiffLayer can read the pixels directly.
    img.Flush();
    return img;
}

// The changed pixels of `changed` against `plain`, grown by `grow` pixels, as an 800 x 600 layer
// on the given half. Throws when the difference is too small to click.
Img DiffLayer(const std::string& what, const Img& plain, const Img& changed, bool right, int grow = 4) {
    // m holds the changed pixels and g the grown area, both one byte per pixel of the 400 x 600
    // half.
    std::vector<uint8_t> m(400 * 600, 0), g(400 * 600, 0);
    int count = 0, x0 = 400, y0 = 600, x1 = -1, y1 = -1;
    for (int y = 0; y < 600; ++y) {
        const uint32_t *a = plain.Row(y), *b = changed.Row(y);
        for (int x = 0; x < 400; ++x) {
            uint32_t p = a[x], q = b[x];
            int d = 0;
            // Sums the differences of the three low bytes of each pixel, the colour channels;
            // alpha is ignored. Example: (100, 50, 20) against (104, 52, 26) gives 12, above the
            // threshold of 10.
            for (int sh = 0; sh < 24; sh += 8)
                d += std::abs(static_cast<int>((p >> sh) & 255) - static_cast<int>((q >> sh) & 255));
            if (d > 10) {
                m[y * 400 + x] = 1;
                ++count;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    // A difference needs at least 250 changed pixels and a box at least 15 pixels each way.
    if (count < 250 || x1 - x0 < 14 || y1 - y0 < 14)
        throw std::runtime_error(what + " changes too little to be clicked (" + std::to_string(count) +
                                 " px)");
    // Grows the changed area by grow pixels in every direction, a square neighbourhood, scanning
    // only the box widened by grow and clipped to the half.
    for (int y = std::max(0, y0 - grow); y <= std::min(599, y1 + grow); ++y)
        for (int x = std::max(0, x0 - grow); x <= std::min(399, x1 + grow); ++x) {
            bool near = false;
            for (int dy = -grow; dy <= grow && !near; ++dy)
                for (int dx = -grow; dx <= grow && !near; ++dx) {
                    int X = x + dx, Y = y + dy;
                    near = X >= 0 && X < 400 && Y >= 0 && Y < 600 && m[Y * 400 + X];
                }
            g[y * 400 + x] = near;
        }
    Img out(800, 600);
    for (int y = 0; y < 600; ++y) {
        const uint32_t* src = changed.Row(y);
        // On the right half the pixels go 400 further right in the 800-wide layer.
        uint32_t* dst = out.Row(y) + (right ? 400 : 0);
        for (int x = 0; x < 400; ++x)
            if (g[y * 400 + x])
                dst[x] = src[x];
    }
    // The pixels were written directly, so the image is marked changed for cairo.
    out.MarkDirty();
    return out;
}

struct ChangeScene {
    std::string id;
    HalfFn half;
    // The name's prefix chooses the half the layer goes on; the number is the change passed to the
    // scene's painting.
    std::vector<std::pair<std::string, int>> diffs; // "Left-..." or "Right-...", change number
    LightFn light;
    // The colour of the stones of the background under the two halves.
    Col floor;
};

void WriteChangeScene(Out& o, const ChangeScene& s) {
    const std::string dir = FreshSceneDir(o, s.id);
    int n = 1;
    std::vector<Img> layers;
    // Change 0 is the picture with no difference.
    Img plain = PaintHalf(s.id, s.half, s.light, 0);
    for (auto& [name, change] : s.diffs) {
        // rfind with position 0 only matches at the start, a test of whether the name starts with
        // "Right".
        bool right = name.rfind("Right", 0) == 0;
        Img changed = PaintHalf(s.id, s.half, s.light, change);
        Img img = DiffLayer(s.id + " " + name, plain, changed, right);
        o.Png(dir + Num(n++) + "_" + name + ".png", img, 1, 1, false, "difference");
        layers.push_back(std::move(img));
    }
    // Both half layers hold the same plain picture, one at x 0 ("Left") and one at x 400
    // ("Right"), numbered after the differences so these lie over them.
    for (int side = 0; side < 2; ++side) {
        Img img(800, 600);
        Ctx cr(img);
        Put(cr, plain, side ? 400 : 0, 0);
        o.Png(dir + Num(n++) + (side ? "_Right.png" : "_Left.png"), img, 1, 1, false, "half picture");
        layers.push_back(std::move(img));
    }
    Img base(800, 600);
    {
        Ctx cr(base);
        Rng rng(s.id + ":base");
        Stones(cr, rng, 0, 0, 800, 600, 60, 30, s.floor);
    }
    o.Png(dir + Num(n) + "_LevelBase.png", base, 1, 1, true, "background under the halves");
    // The preview takes a 600-pixel-wide window: the 400-wide half is stretched by 1.5 across to
    // fill it.
    Img wide(800, 600);
    {
        Ctx cr(wide);
        cairo_scale(cr, 1.5, 1.0);
        Put(cr, plain, 0, 0);
    }
    WritePreview(o, s.id, wide);
}

// ================================================================ the beach (episode 1)
// The right half is shown grey: its colour changes are also changes of lightness.
void BeachHalf(cairo_t* cr, Rng& rng, int change) {
    // The sky runs from the top to the horizon at 270.
    VGradient(cr, 0, 0, 400, 270, {{0, Hex(0x3A8AD0)}, {1, Hex(0xBEE4F4)}});
    for (int i = 0; i < 4; ++i)
        Cloud(cr, rng, rng.Range(40, 360), rng.Range(40, 160), rng.Range(90, 150), rng.Range(14, 22),
              Hex(0xFFFFFF, 0.95), Hex(0xB8CCE0, 0.9));
    Sea(cr, rng, 270, 400, 400, Hex(0x4AB0C8), Hex(0x1E7AA0), -1, Hex(0xFFFFFF));
    // the island on the horizon (change 7: further right)
    Island(cr, rng, change == 7 ? 190 : 110, 272, 120, 40);
    VGradient(cr, 0, 380, 400, 220, {{0, Hex(0xF2DDA0)}, {1, Hex(0xD8B070)}});
    // A wavy white edge of foam where sand and sea meet.
    cairo_move_to(cr, 0, 380);
    for (double x = 0; x <= 400; x += 50)
        cairo_curve_to(cr, x + 15, 392, x + 35, 372, x + 50, 384);
    cairo_line_to(cr, 400, 376);
    cairo_line_to(cr, 0, 376);
    cairo_close_path(cr);
    Fill(cr, Hex(0xFFFFFF, 0.7));
    // hut (change 6: a round roof; change 4: a flag on it; change 2: its door painted light blue)
    Planks(cr, rng, 262, 280, 112, 130, 16, true, Hex(0xB08850));
    // pebbles, under whatever stands on the sand
    for (int i = 0; i < 8; ++i) {
        Ellipse(cr, rng.Range(20, 380), rng.Range(520, 590), rng.Range(6, 14), rng.Range(3, 7));
        Paint(cr, Hex(0x9A9080), 1.0, 0.6);
    }
    // The flag is drawn before the roof, so the roof covers the lower end of the pole.
    if (change == 4) {
        cairo_move_to(cr, 318, 226);
        cairo_line_to(cr, 318, 168);
        Stroke(cr, Hex(0x3A2A1A), 3);
        Poly(cr, {318, 168, 358, 180, 318, 194});
        Paint(cr, Hex(0x1E1E24), 1.0);
        cairo_arc(cr, 332, 181, 4, 0, 2 * kPi);
        Fill(cr, Hex(0xF0F0E0));
    }
    if (change == 6) {
        cairo_move_to(cr, 244, 290);
        cairo_curve_to(cr, 250, 230, 386, 230, 392, 290);
        cairo_close_path(cr);
    } else {
        Poly(cr, {244, 290, 318, 220, 392, 290});
    }
    Paint(cr, Hex(0xC8A860), 1.6);
    // The thatch lines run up to 250 under the round roof and to 236 under the pointed one,
    // staying inside each.
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, 250 + i * 18, 290);
        cairo_line_to(cr, 300 + i * 6, change == 6 ? 250 : 236);
    }
    Stroke(cr, Hex(0x8A6A30, 0.6), 1.2);
    cairo_rectangle(cr, 300, 330, 36, 80);
    // The door is painted light blue for change 2, dark brown otherwise, so the change also shows
    // as lightness on the right half.
    Paint(cr, change == 2 ? Hex(0x8CC8E8) : Hex(0x6A4224), 1.4);
    cairo_arc(cr, 328, 372, 3, 0, 2 * kPi);
    Paint(cr, pal::brass, 0.8);
    for (double x : {270.0, 360.0}) {
        cairo_rectangle(cr, x, 410, 8, 30);
        Paint(cr, Hex(0x7A5A30), 1.0);
    }
    // rowing boat on the sand (change 1: painted yellow)
    cairo_move_to(cr, 130, 452);
    cairo_line_to(cr, 290, 446);
    cairo_curve_to(cr, 280, 486, 250, 500, 210, 500);
    cairo_line_to(cr, 160, 500);
    cairo_curve_to(cr, 146, 488, 134, 470, 130, 452);
    cairo_close_path(cr);
    Paint(cr, change == 1 ? Hex(0xF0D860) : Hex(0xC84A3A), 1.5);
    cairo_move_to(cr, 134, 458);
    cairo_line_to(cr, 286, 452);
    Stroke(cr, Hex(0xF4EEDC), 3);
    // the chest (change 3: gone) and a barrel (change 5: rolled down the beach)
    if (change != 3)
        DrawProp(cr, "chest", {80, 500, 84});
    if (change == 5)
        DrawProp(cr, "barrel", {300, 516, 56, 0});
    else
        DrawProp(cr, "barrel", {350, 480, 56});
    // The palm is drawn last, over everything on the left of the beach.
    Palm(cr, rng, 40, 470, 320, 0.35);
}

// Seven differences, three on the right half (door, roof, island) and four on the left.
ChangeScene Beach() {
    ChangeScene s;
    s.id = "beach";
    s.half = BeachHalf;
    s.floor = Hex(0x8A6A40);
    // A light vignette round the middle of a half at (200, 300); at (0, 0) it is about 0.70.
    s.light = [](double x, double y) {
        Lit l;
        double v = std::clamp(1 - 0.3 * std::pow(std::hypot((x - 200) / 300, (y - 300) / 400), 2), 0.6, 1.0);
        l.mr = v;
        l.mg = 0.97 * v;
        l.mb = 0.92 * v;
        return l;
    };
    // The number after each name is the change BeachHalf draws for it.
    s.diffs = {{"Left-Boat", 1},   {"Right-Door", 2}, {"Left-Chest", 3},  {"Left-Flag", 4},
               {"Left-Barrel", 5}, {"Right-Roof", 6}, {"Right-Island", 7}};
    return s;
}

// ================================================================ the main deck (episode 2)
void DeckHalf(cairo_t* cr, Rng& rng, int change) {
    // dark boards first: a difference layer must be opaque wherever it covers the plain picture
    cairo_rectangle(cr, 0, 0, 400, 600);
    Fill(cr, Hex(0x3A2416));
    // The sky gradient reaches 360 and the sea band from 300 to 380 covers its lower part.
    VGradient(cr, 0, 0, 400, 360, {{0, Hex(0x4A7AC0)}, {1, Hex(0xF0D8B0)}});
    for (int i = 0; i < 3; ++i)
        Cloud(cr, rng, rng.Range(40, 360), rng.Range(50, 200), rng.Range(100, 160), rng.Range(14, 22),
              Hex(0xFFF4E8, 0.95), Hex(0xC8B8C8, 0.9));
    Sea(cr, rng, 300, 380, 400, Hex(0x5A98C0), Hex(0x2A6A98), -1, Hex(0xFFFFFF));
    // mast and sail (change 5: a swallow-tail cut in its foot; change 6: a red band across it)
    cairo_rectangle(cr, 180, 0, 22, 420);
    Paint(cr, Hex(0x7A5030), 1.5);
    cairo_move_to(cr, 60, 40);
    cairo_line_to(cr, 320, 40);
    cairo_curve_to(cr, 340, 120, 336, 200, 324, 250);
    // For change 5 the sail's foot runs up to a point at (190, 200) and back down, a notch cut out
    // of its lower edge.
    if (change == 5)
        cairo_line_to(cr, 190, 200);
    cairo_line_to(cr, 56, 250);
    cairo_curve_to(cr, 44, 200, 40, 120, 60, 40);
    cairo_close_path(cr);
    Paint(cr, Hex(0xF2E8D0), 1.6);
    // For change 6 the sail's outline is traced again as a clip, so the red band shows only inside
    // the sail.
    if (change == 6) {
        cairo_save(cr);
        cairo_move_to(cr, 60, 40);
        cairo_line_to(cr, 320, 40);
        cairo_curve_to(cr, 340, 120, 336, 200, 324, 250);
        cairo_line_to(cr, 56, 250);
        cairo_curve_to(cr, 44, 200, 40, 120, 60, 40);
        cairo_clip(cr);
        cairo_rectangle(cr, 40, 120, 300, 34);
        Fill(cr, Hex(0xC83A2E));
        cairo_restore(cr);
    }
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, 60 + i * 52, 42);
        // Fold lines end at 222 for change 5, above the notch.
        cairo_curve_to(cr, 58 + i * 52, 120, 56 + i * 52, 200, 56 + i * 53, change == 5 ? 222 : 248);
    }
    Stroke(cr, Hex(0xC8B890, 0.7), 1.2);
    cairo_rectangle(cr, 44, 32, 292, 10);
    Paint(cr, Hex(0x7A5030), 1.2);
    // rigging
    for (int i = 0; i < 6; ++i) {
        // Six ropes from the mast, three to the left edge and three to the right.
        cairo_move_to(cr, 190, 20 + i * 4);
        cairo_line_to(cr, i < 3 ? 10 + i * 20 : 330 + i * 10, 380);
    }
    Stroke(cr, Hex(0x3A2A1A, 0.8), 1.4);
    // a lantern on the mast (change 3: hung up)
    if (change == 3)
        DrawProp(cr, "Lantern", {214, 300, 44});
    // railing
    cairo_rectangle(cr, 0, 340, 400, 16);
    Paint(cr, Hex(0x8A5A32), 1.4);
    for (int i = 0; i < 14; ++i) {
        cairo_rectangle(cr, 6 + i * 30, 356, 10, 44);
        Paint(cr, Hex(0x7A4A28), 1.0);
    }
    cairo_rectangle(cr, 0, 396, 400, 10);
    Paint(cr, Hex(0x8A5A32), 1.2);
    // deck: barrels (change 2: the smaller one gone), a crate (change 7: pushed left), a coil of
    // rope (change 4: moved)
    Planks(cr, rng, 0, 406, 400, 194, 22, false, Hex(0xA87A48));
    DrawProp(cr, "barrel", {60, 450, 80});
    if (change != 2)
        DrawProp(cr, "barrel", {120, 470, 66});
    // For change 7 the crate moves 78 pixels left and 14 up.
    DrawProp(cr, "crate", change == 7 ? Place{252, 456, 84} : Place{330, 470, 84});
    DrawProp(cr, "ropecoil", change == 4 ? Place{100, 508, 76} : Place{220, 505, 76});
    // cannon (change 1: a brass barrel)
    RoundRect(cr, 250, 520, 120, 26, 12);
    // For change 1 the cannon's barrel is brass; otherwise it is dark grey.
    Paint(cr, change == 1 ? pal::brass : Hex(0x3A3E44), 1.6);
    for (double x : {272.0, 340.0}) {
        cairo_arc(cr, x, 552, 16, 0, 2 * kPi);
        Paint(cr, Hex(0x6A4428), 1.3);
    }
}

// Seven differences, alternating between the halves: odd changes on the left, even ones on the
// right.
ChangeScene Deck() {
    ChangeScene s;
    s.id = "deck";
    s.half = DeckHalf;
    s.floor = Hex(0x6A4A2C);
    // A vignette round (200, 300) over a small constant warm lift in red and green; at (0, 0) it
    // is about 0.65.
    s.light = [](double x, double y) {
        Lit l;
        double v =
            std::clamp(1 - 0.35 * std::pow(std::hypot((x - 200) / 300, (y - 300) / 400), 2), 0.55, 1.0);
        l.mr = v;
        l.mg = 0.94 * v;
        l.mb = 0.88 * v;
        l.ar = 0.03;
        l.ag = 0.015;
        return l;
    };
    s.diffs = {{"Left-Cannon", 1}, {"Right-Barrel", 2}, {"Left-Lantern", 3}, {"Right-Rope", 4},
               {"Left-Sail", 5},   {"Right-Band", 6},   {"Left-Crate", 7}};
    return s;
}

// ================================================================ the lagoon (episode 3)
void LagoonHalf(cairo_t* cr, Rng& rng, int change) {
    VGradient(cr, 0, 0, 400, 250, {{0, Hex(0x2A9AD0)}, {1, Hex(0xD8F0E8)}});
    // the sun (change 2: lower and further left)
    double sx = change == 2 ? 110 : 300, sy = change == 2 ? 150 : 70;
    Glow(cr, sx, sy, 70, Hex(0xFFF4C0, 0.6));
    cairo_arc(cr, sx, sy, 22, 0, 2 * kPi);
    Fill(cr, Hex(0xFFF6D0));
    for (int i = 0; i < 3; ++i)
        Cloud(cr, rng, rng.Range(40, 360), rng.Range(40, 140), rng.Range(80, 130), rng.Range(12, 18),
              Hex(0xFFFFFF, 0.95), Hex(0xB8D0E0, 0.9));
    Sea(cr, rng, 250, 420, 400, Hex(0x3AC8C0), Hex(0x148AA0), -1, Hex(0xFFFFFF));
    Island(cr, rng, 260, 252, 150, 70, true);
    // cliffs and a waterfall on the left
    cairo_move_to(cr, 0, 120);
    cairo_curve_to(cr, 60, 110, 110, 160, 120, 260);
    cairo_line_to(cr, 130, 440);
    cairo_line_to(cr, 0, 440);
    cairo_close_path(cr);
    Paint(cr, Hex(0x6A6A5A), 1.5, 0.8);
    Foliage(cr, rng, 0, 100, 120, 60, Hex(0x3E8A3A), 16);
    VGradient(cr, 70, 200, 36, 240, {{0, Hex(0xE8F8FF, 0.9)}, {1, Hex(0xB8E8F8, 0.8)}});
    for (int k = 0; k < 6; ++k) {
        cairo_move_to(cr, 74 + k * 6, 200);
        cairo_line_to(cr, 74 + k * 6, 440);
    }
    Stroke(cr, Hex(0xFFFFFF, 0.6), 1.2);
    // the sand bank
    cairo_move_to(cr, 0, 600);
    cairo_line_to(cr, 0, 430);
    cairo_curve_to(cr, 120, 410, 260, 420, 400, 400);
    cairo_line_to(cr, 400, 600);
    cairo_close_path(cr);
    // The sand bank is painted flat over the sea's lower edge.
    PaintFlat(cr, Hex(0xEAD29A), 0.6);
    for (int i = 0; i < 60; ++i) {
        Ellipse(cr, rng.Range(0, 400), rng.Range(440, 600), rng.Range(1, 3), rng.Range(0.6, 1.5));
        Fill(cr, Hex(0xB89A5A, 0.5));
    }
    // hut with a thatched roof (change 6: a pointed roof)
    Planks(cr, rng, 250, 330, 90, 80, 14, true, Hex(0xA07A48));
    // For change 6 the hut's roof is a triangle; otherwise a curved dome.
    if (change == 6) {
        Poly(cr, {236, 336, 295, 250, 354, 336});
    } else {
        cairo_move_to(cr, 236, 336);
        cairo_curve_to(cr, 250, 280, 340, 280, 354, 336);
        cairo_close_path(cr);
    }
    Paint(cr, Hex(0xC8A860), 1.5);
    cairo_rectangle(cr, 282, 360, 26, 50);
    Paint(cr, Hex(0x5A3A20), 1.2);
    // a rock by the water (change 3: gone)
    if (change != 3) {
        Ellipse(cr, 196, 418, 34, 18);
        Paint(cr, Hex(0x7A7A6C), 1.4, 0.8);
    }
    // the canoe on the sand (change 1: painted blue) with its paddle (change 5: turned)
    cairo_move_to(cr, 120, 500);
    cairo_curve_to(cr, 160, 530, 300, 530, 350, 494);
    cairo_curve_to(cr, 300, 510, 160, 512, 120, 500);
    cairo_close_path(cr);
    // For change 1 the canoe is blue; otherwise red-brown.
    Paint(cr, change == 1 ? Hex(0x2E6AB0) : Hex(0xB8502E), 1.5);
    cairo_save(cr);
    cairo_translate(cr, 200, 462);
    // The paddle turns about (200, 462): 0.5 radians for change 5, -0.2 otherwise.
    cairo_rotate(cr, change == 5 ? 0.5 : -0.2);
    cairo_rectangle(cr, -60, -3, 100, 6);
    Paint(cr, Hex(0x8A6034), 1.2);
    Ellipse(cr, 52, 0, 16, 8);
    Paint(cr, Hex(0x8A6034), 1.2);
    cairo_restore(cr);
    // palm on the right, flowers (change 4: yellow), a parrot (change 7: added)
    Palm(cr, rng, 370, 470, 260, -0.35);
    for (int i = 0; i < 5; ++i) {
        double x = 30 + i * 20, y = 470 + (i % 2) * 14;
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * kPi / 5;
            Ellipse(cr, x + std::cos(a) * 5, y + std::sin(a) * 5, 4.5, 4.5);
            // The five flowers are yellow for change 4, pink otherwise.
            Paint(cr, Hex(change == 4 ? 0xF0C020 : 0xE83A6A), 0.6);
        }
    }
    // The parrot is only drawn for change 7, against the palm's crown.
    if (change == 7) {
        Ellipse(cr, 330, 250, 12, 20);
        Paint(cr, Hex(0xD8302A), 1.2);
        Poly(cr, {330, 268, 322, 300, 338, 300});
        Paint(cr, Hex(0x2A6AC8), 1.0);
        cairo_arc(cr, 334, 240, 3, 0, 2 * kPi);
        Fill(cr, Hex(0x101010));
        Poly(cr, {342, 244, 352, 250, 342, 252});
        Paint(cr, Hex(0xF0D040), 0.8);
    }
}

// Seven differences, alternating between the halves: odd changes on the right, even ones on the
// left.
ChangeScene Lagoon() {
    ChangeScene s;
    s.id = "lagoon";
    s.half = LagoonHalf;
    s.floor = Hex(0x8A7A5A);
    // A mild vignette round (200, 300); at (0, 0) it is about 0.70.
    s.light = [](double x, double y) {
        Lit l;
        double v = std::clamp(1 - 0.3 * std::pow(std::hypot((x - 200) / 300, (y - 300) / 400), 2), 0.6, 1.0);
        l.mr = 0.96 * v;
        l.mg = v;
        l.mb = 0.94 * v;
        return l;
    };
    s.diffs = {{"Right-Canoe", 1},  {"Left-Sun", 2},  {"Right-Rock", 3},  {"Left-Flowers", 4},
               {"Right-Paddle", 5}, {"Left-Roof", 6}, {"Right-Parrot", 7}};
    return s;
}

// ================================================================ the vault (episode 4)
void VaultHalf(cairo_t* cr, Rng& rng, int change) {
    // mortar first: a difference layer must be opaque wherever it covers the plain picture
    cairo_rectangle(cr, 0, 0, 400, 600);
    // Dark mortar under the stones over the whole half.
    Fill(cr, Hex(0x221E2A));
    Stones(cr, rng, 0, 0, 400, 600, 56, 30, Hex(0x4E4858));
    // a sealed door with a round emblem (change 1: the gem is cut square)
    RoundRect(cr, 120, 150, 160, 300, 70);
    Paint(cr, Hex(0x3A3440), 1.6);
    Planks(cr, rng, 134, 200, 132, 250, 22, true, Hex(0x5A4028));
    cairo_arc(cr, 200, 250, 34, 0, 2 * kPi);
    Paint(cr, pal::brass, 1.4);
    // For change 1 the gem is a diamond of four points; otherwise a circle.
    if (change == 1)
        Poly(cr, {200, 232, 218, 250, 200, 268, 182, 250});
    else
        cairo_arc(cr, 200, 250, 14, 0, 2 * kPi);
    Paint(cr, Hex(0x2AA05A), 1.2);
    // torches either side (change 2: the right one has gone out; the right half may be grey, so
    // every difference of this scene is one of shape, place or presence)
    for (double x : {70.0, 330.0}) {
        cairo_rectangle(cr, x - 5, 210, 10, 50);
        Paint(cr, Hex(0x5A3A20), 1.2);
        // For change 2 the right torch keeps its handle but loses its glow and flame.
        if (change == 2 && x > 200)
            continue;
        Glow(cr, x, 190, 60, Hex(0xFFB050, 0.45));
        cairo_move_to(cr, x - 10, 212);
        cairo_curve_to(cr, x - 14, 190, x, 180, x, 162);
        cairo_curve_to(cr, x + 4, 180, x + 14, 190, x + 10, 212);
        cairo_close_path(cr);
        Fill(cr, Hex(0xFFB040));
    }
    // a statue on a plinth at the left (change 3: its arm raised)
    cairo_rectangle(cr, 20, 380, 80, 90);
    Paint(cr, Hex(0x6A6478), 1.4);
    Ellipse(cr, 60, 300, 18, 20);
    Paint(cr, Hex(0x8A8498), 1.4);
    RoundRect(cr, 38, 318, 44, 64, 12);
    Paint(cr, Hex(0x8A8498), 1.4);
    cairo_move_to(cr, 80, 330);
    // The statue's arm points up for change 3 and down otherwise.
    cairo_line_to(cr, change == 3 ? 104 : 96, change == 3 ? 284 : 372);
    PaintStroke(cr, Hex(0x8A8498), 10);
    // floor, an urn (change 4: gone), a chest (change 5: lid open), a skull (change 6: moved)
    Stones(cr, rng, 0, 470, 400, 130, 70, 24, Hex(0x3A3444));
    // The urn is left out for change 4.
    if (change != 4)
        Pot(cr, 340, 520, 80, Hex(0x9A5A34));
    // The chest's variant is 1 for change 5, 0 otherwise.
    DrawProp(cr, "chest", {190, 486, 96, 0, change == 5 ? 1 : 0});
    // For change 6 the skull moves 40 pixels right and 10 down and tilts the other way.
    if (change == 6)
        DrawProp(cr, "Skull", {100, 520, 36, -10});
    else
        DrawProp(cr, "Skull", {60, 510, 36, 10});
    // a crack in the wall (change 7: added)
    if (change == 7) {
        cairo_move_to(cr, 300, 40);
        cairo_line_to(cr, 316, 80);
        cairo_line_to(cr, 304, 110);
        cairo_line_to(cr, 326, 150);
        cairo_line_to(cr, 318, 180);
        Stroke(cr, Hex(0x0E0A14), 5);
    }
}

// Seven differences, alternating between the halves: odd changes on the left, even ones on the
// right.
ChangeScene Vault() {
    ChangeScene s;
    s.id = "vault";
    s.half = VaultHalf;
    s.floor = Hex(0x3A3444);
    // A stronger vignette round (200, 280); at (0, 0) it is about 0.40.
    s.light = [](double x, double y) {
        Lit l;
        double v = std::clamp(1 - 0.5 * std::pow(std::hypot((x - 200) / 260, (y - 280) / 360), 2), 0.35, 1.0);
        l.mr = 0.9 * v;
        l.mg = 0.84 * v;
        l.mb = 0.86 * v;
        l.ar = 0.04;
        l.ag = 0.02;
        return l;
    };
    s.diffs = {{"Left-Gem", 1},   {"Right-Torch", 2}, {"Left-Statue", 3}, {"Right-Urn", 4},
               {"Left-Chest", 5}, {"Right-Skull", 6}, {"Left-Crack", 7}};
    return s;
}

} // namespace

// Copies the lines under the lock and sorts them as text. Each line starts with "episode N" and
// the id padded to eight characters, so the report lists the scenes by episode, then by id.
std::string FairnessReport() {
    std::lock_guard<std::mutex> g(gReportLock);
    std::vector<std::string> lines;
    for (auto& [id, line] : gReport)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

// Every job builds its scene's description and writes it; FairnessReport sorts the lines itself,
// so the order of these jobs does not change the report.
void AddSceneJobs(Jobs& jobs) {
    // The eight hidden-object scenes go through WriteHoScene.
    jobs.push_back({"scene harbour", [](Out& o) { WriteHoScene(o, Harbour()); }});
    jobs.push_back({"scene cabin", [](Out& o) { WriteHoScene(o, Cabin()); }});
    jobs.push_back({"scene temple", [](Out& o) { WriteHoScene(o, Temple()); }});
    jobs.push_back({"scene market", [](Out& o) { WriteHoScene(o, Market()); }});
    jobs.push_back({"scene hold", [](Out& o) { WriteHoScene(o, Hold()); }});
    jobs.push_back({"scene jungle", [](Out& o) { WriteHoScene(o, Jungle()); }});
    jobs.push_back({"scene crypt", [](Out& o) { WriteHoScene(o, Crypt()); }});
    jobs.push_back({"scene treasury", [](Out& o) { WriteHoScene(o, Treasury()); }});
    // The four spot-the-difference scenes go through WriteChangeScene and leave no line in the
    // fairness report.
    jobs.push_back({"scene beach", [](Out& o) { WriteChangeScene(o, Beach()); }});
    jobs.push_back({"scene deck", [](Out& o) { WriteChangeScene(o, Deck()); }});
    jobs.push_back({"scene lagoon", [](Out& o) { WriteChangeScene(o, Lagoon()); }});
    jobs.push_back({"scene vault", [](Out& o) { WriteChangeScene(o, Vault()); }});
    // @@JOBS@@
}

} // namespace art
