// Contact sheets: overview pictures for the people who review the content. One per group: each
// scene composed from its layers (clean, and with every object outlined and named), and tiled
// overviews of the interface, the menu and map, the mini-game pieces, the stories and the
// power-ups. They are written outside the game's data folder.
#include "Jobs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace art {

namespace {

namespace fs = std::filesystem;

// Draws a two-tone grey checkerboard of 8-pixel squares behind a tile so that transparent areas
// show. The clip keeps the last partial squares inside the rectangle: for w = 20, columns start at
// 0, 8 and 16, and the third is cut to 4 pixels. save/restore removes the clip again.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
            cairo_set_source_rgb(cr, (i + j) % 2 ? 0.42 : 0.5, (i + j) % 2 ? 0.44 : 0.52,
                                 (i + j) % 2 ? 0.48 : 0.56);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Draws the text twice, first as a black 80% shadow one pixel right and down, then in colour c, so
// it reads on light and dark art alike. y is the text baseline, not the top.
void Label(cairo_t* cr, double x, double y, const std::string& text, double size = 11,
           const Col& c = Hex(0xFFFFFF)) {
    UseFace(cr, Face::Sans, size);
    cairo_move_to(cr, x + 1, y + 1);
    SetCol(cr, Hex(0x000000, 0.8));
    cairo_show_text(cr, text.c_str());
    cairo_move_to(cr, x, y);
    SetCol(cr, c);
    cairo_show_text(cr, text.c_str());
}

// Chooses the decoder from the last four characters alone. Only a lowercase ".jpg" goes to
// ReadJpg; every other name, ".JPG" and ".jpeg" included, is read as PNG.
bool Load(const std::string& path, Img& img) {
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg")
        return ReadJpg(path, img);
    return ReadPng(path, img);
}

// Finds the inclusive box of pixels whose top byte is nonzero. With no such pixel it returns
// false, and the outputs stay at W, H, -1 and -1.
bool AlphaBounds(const Img& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = img.W();
    y0 = img.H();
    x1 = y1 = -1;
    for (int y = 0; y < img.H(); ++y) {
        const uint32_t* r = img.Row(y);
        for (int x = 0; x < img.W(); ++x)
            if (r[x] >> 24) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    }
    return x1 >= 0;
}

// Builds a 1600x640 sheet with the same layers drawn at x 0 and x 800. Names are sorted, then
// walked from last to first, so the first sorted name is painted last.
void SceneSheet(const std::string& dir, const std::string& id, const std::string& outPath) {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    Img sheet(1600, 640);
    Ctx cr(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    Label(cr, 10, 26,
          "scene " + id +
              ": as the player sees it (left), layers outlined (right: gold = findable, "
              "yellow = coin, blue = scenery); grey line = playing area",
          14);
    struct Box {
        int x0, y0, x1, y1;
        std::string name;
        Col c;
    };
    std::vector<Box> boxes;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        Img layer;
        if (!Load(dir + "/" + *it, layer))
            continue;
        Put(cr, layer, 0, 40);
        Put(cr, layer, 800, 40);
        // The label is the text between the first '_' and the last '.': "03_Lamp--gold.png" gives
        // "Lamp--gold". With no '_', find returns npos and npos + 1 wraps to 0, so the whole name
        // is kept.
        std::string base = it->substr(it->find('_') + 1);
        base = base.substr(0, base.rfind('.'));
        // The LevelBase layer is still painted in both halves but gets no outline.
        if (base == "LevelBase")
            continue;
        int x0, y0, x1, y1;
        // A fully transparent layer has no box to outline, so it is skipped.
        if (!AlphaBounds(layer, x0, y0, x1, y1))
            continue;
        // A name without "--" is outlined blue. The suffix "gold" gets 0xFFF040, and any other
        // suffix gets 0xFFB020. The label keeps the suffix.
        auto dd = base.find("--");
        Col c = Hex(0x60A8FF);
        if (dd != std::string::npos)
            c = base.substr(dd + 2) == "gold" ? Hex(0xFFF040) : Hex(0xFFB020);
        boxes.push_back({x0, y0, x1, y1, base, c});
    }
    // The grey playing-area frame sits 12 pixels inside the right-hand copy and is 591x576.
    cairo_rectangle(cr, 800 + 12, 40 + 12, 591, 576);
    Stroke(cr, Hex(0xC0C0C0, 0.8), 1.0);
    for (auto& b : boxes) {
        // The half-pixel offset puts the 1.5-pixel line on pixel centres. The box runs from the
        // first to the last opaque pixel, and its name sits just inside the top-left corner.
        cairo_rectangle(cr, 800 + b.x0 + 0.5, 40 + b.y0 + 0.5, b.x1 - b.x0, b.y1 - b.y0);
        Stroke(cr, b.c, 1.5);
        Label(cr, 800 + b.x0 + 2, 40 + b.y0 + 11, b.name, 10, b.c);
    }
    sheet.Flush();
    WritePng(outPath, sheet, true);
}

// path is relative to the output root. cells and loops give the columns and rows of the frame grid
// drawn over the image.
struct Tile {
    std::string path;
    int cells, loops;
};

// Works in two passes. The first loads and places every tile so the sheet height is known; the
// second paints. s only shrinks a tile, so its longer side is at most maxTile: an 800x200 image
// with maxTile 400 gets s = 0.5 and is drawn 400x100.
void TileSheet(const Out& out, const std::string& title, const std::vector<Tile>& tiles,
               const std::string& outPath, double maxTile = 360) {
    // lay out left to right in rows
    const int W = 1600;
    struct Placed {
        Tile t;
        Img img;
        double x, y, s;
    };
    std::vector<Placed> placed;
    double x = 10, y = 44, rowH = 0;
    for (auto& t : tiles) {
        Img img;
        if (!Load(out.Abs(t.path), img))
            continue;
        double s = std::min(1.0, maxTile / std::max(img.W(), img.H()));
        double w = img.W() * s, h = img.H() * s;
        // A tile that would cross the 10-pixel right margin starts a new row, rowH + 26 lower; the
        // 26 leaves room for the label. A tile wider than the sheet still gets a row of its own.
        if (x + w > W - 10) {
            x = 10;
            y += rowH + 26;
            rowH = 0;
        }
        placed.push_back({t, std::move(img), x, y, s});
        // Each slot is at least 90 pixels wide plus a 14-pixel gap, so labels under narrow tiles
        // do not overlap.
        x += std::max(w, 90.0) + 14;
        rowH = std::max(rowH, h);
    }
    // The last row's bottom plus 34 for its label. If no tile loads, the sheet is 78 pixels tall
    // and holds just the title.
    int H = static_cast<int>(y + rowH + 34);
    Img sheet(W, H);
    Ctx cr(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    Label(cr, 10, 26, title, 15);
    for (auto& p : placed) {
        double w = p.img.W() * p.s, h = p.img.H() * p.s;
        Checker(cr, p.x, p.y, w, h);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, p.s, p.s);
        cairo_set_source_surface(cr, p.img.Surf(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // Divides the tile evenly: with cells = 4 on a 360-wide tile, vertical lines fall at 90,
        // 180 and 270.
        if (p.t.cells > 1 || p.t.loops > 1) {
            for (int i = 1; i < p.t.cells; ++i) {
                cairo_move_to(cr, p.x + w * i / p.t.cells, p.y);
                cairo_line_to(cr, p.x + w * i / p.t.cells, p.y + h);
            }
            for (int i = 1; i < std::max(1, p.t.loops); ++i) {
                cairo_move_to(cr, p.x, p.y + h * i / p.t.loops);
                cairo_line_to(cr, p.x + w, p.y + h * i / p.t.loops);
            }
            Stroke(cr, Hex(0xFF40C0, 0.7), 1.0);
        }
        std::string name = fs::path(p.t.path).filename().string();
        char dims[64];
        // The label shows the file name and the unscaled pixel size, not the drawn size.
        std::snprintf(dims, sizeof dims, " %dx%d", p.img.W(), p.img.H());
        Label(cr, p.x, p.y + h + 13, name + dims, 10, Hex(0xDDE4EE));
    }
    sheet.Flush();
    WritePng(outPath, sheet, true);
}

} // namespace

// Sorts entries by path, so the sheets are built in a stable order. A scene id is the text between
// "scenes_raw/" (11 characters) and the next '/': "scenes_raw/12/03_Lamp.png" gives "12".
void WriteSheets(const Out& out, const std::string& dir) {
    fs::create_directories(dir);
    std::vector<Entry> entries = out.Entries();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    std::vector<std::string> scenes;
    for (auto& e : entries)
        if (e.path.rfind("scenes_raw/", 0) == 0) {
            std::string id = e.path.substr(11, e.path.find('/', 11) - 11);
            // The linear search drops repeated ids and keeps the first-seen order, which is path
            // order.
            if (std::find(scenes.begin(), scenes.end(), id) == scenes.end())
                scenes.push_back(id);
        }
    for (auto& id : scenes)
        SceneSheet(out.Abs("scenes_raw/" + id), id, dir + "/scene_" + id + ".png");

    // Entries with zero cells are left out. Each remaining entry joins once, under its first
    // matching prefix. A group that matches nothing writes no file.
    auto group = [&](const std::string& title, std::initializer_list<const char*> prefixes,
                     const std::string& file, double maxTile) {
        std::vector<Tile> tiles;
        for (auto& e : entries) {
            if (e.cells == 0)
                continue;
            for (const char* p : prefixes)
                if (e.path.rfind(p, 0) == 0) {
                    tiles.push_back({e.path, e.cells, e.loops});
                    break;
                }
        }
        if (!tiles.empty())
            TileSheet(out, title, tiles, dir + "/" + file, maxTile);
    };
    group("interface: buttons (4 frames: normal, pressed, hover, disabled), checkboxes, slider, scroll bar, "
          "frames, panels, cursor",
          {"images/gui/"}, "interface.png", 420);
    group("power-ups, spotlight and particles", {"images/powerups/", "images/particles/"}, "powerups.png",
          400);
    group("menu and map", {"images/mainmenu/", "images/map/", "splash/"}, "menu_map.png", 520);
    group("mini-game pieces", {"images/minigames/"}, "minigames.png", 420);
    group("stories", {"stories/"}, "stories.png", 520);
}

} // namespace art
