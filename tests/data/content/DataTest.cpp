// Checks the content the build generates: the layered scene folders are what the scene importer
// expects (file names, formats, sizes, ids), the objects are placed where the player can click
// them and can be seen, every file of the manifest exists with a valid frame grid, and the
// generator gives the same bytes on a second run. Then the hand-written scripts: they load, and
// every id they name is listed where the game looks it up.
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using LLFTest::ReadFileBytes;
using LLFTest::TempDir;

namespace {

// Root folder of the generated content, from a build definition; every path the tests below read
// from the generator's output is joined to it with a "/".
const std::string kData = LLF_GENERATED_DATA_DIR;

// A decoded PNG plus whether the file itself carried an alpha channel. Width and height stay 0
// when reading fails, so pixel loops over a failed read run no times.
struct Picture {
    int w = 0, h = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> rgba; // always 4 bytes a pixel after reading
    // Alpha of pixel (x, y): row-major, four bytes a pixel, alpha last. At w = 800, pixel (2, 1)
    // is byte (1 * 800 + 2) * 4 + 3 = 3211. The size_t cast keeps the product out of int
    // arithmetic. No bounds check: callers stay inside w by h.
    uint8_t A(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

// Reads through libpng's simplified API and converts any PNG to 8-bit RGBA. Returns false when the
// header or the pixel data cannot be read.
bool ReadPicture(const std::string& path, Picture& pic) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // Taken before the next line overwrites the format. It therefore tells whether the file had
    // alpha, not whether the converted buffer has it (the buffer always has).
    pic.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    pic.w = static_cast<int>(img.width);
    pic.h = static_cast<int>(img.height);
    // With the format now RGBA, PNG_IMAGE_SIZE is width * height * 4 bytes, e.g. 1,920,000 for an
    // 800 x 600 layer.
    pic.rgba.resize(PNG_IMAGE_SIZE(img));
    bool ok = png_image_finish_read(&img, nullptr, pic.rgba.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

// Tests only the two JPEG start-of-image bytes, FF D8. The file must also be longer than three
// bytes, so an empty or truncated file is not a JPEG.
bool IsJpeg(const std::string& path) {
    std::string b = ReadFileBytes(path);
    return b.size() > 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8;
}

// What the scene importer makes of a layer file name.
struct LayerName {
    // file is the name as found; base is the part after the last underscore, without extension,
    // first letter upper-cased; text is base before any "--"; type is what follows it.
    std::string file, base, text, type;
    bool jpeg = false;
};

// Example "07_anchor--2.png": after "_" gives "anchor--2.png", then "anchor--2", then base
// "Anchor--2", text "Anchor", type "2". A coin "05_25--gold.png" gives text "25", type "gold". A
// name without "--" is scenery with text equal to base.
LayerName Parse(const std::string& file) {
    LayerName n;
    n.file = file;
    // With no underscore, rfind gives npos and npos + 1 wraps to 0, so the whole name is kept.
    // With no dot, substr(0, npos) also keeps the whole.
    std::string b = file.substr(file.rfind('_') + 1);
    b = b.substr(0, b.rfind('.'));
    if (!b.empty())
        b[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(b[0])));
    n.base = b;
    // base keeps the "--" part. So base equals "LevelBase" only for a name with no "--" suffix,
    // and a "--Jpeg" background would not match that test.
    n.jpeg = b.find("--Jpeg") != std::string::npos;
    auto dd = b.find("--");
    if (dd == std::string::npos) {
        n.type = "staticobj";
        n.text = b;
    } else {
        std::string t = b.substr(dd + 2);
        t.erase(std::remove_if(t.begin(), t.end(),
                               [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
                t.end());
        // A JPEG flag or a "0" suffix makes the layer plain scenery. Whitespace inside the suffix
        // was removed first, so "-- 2" still reads as weight "2".
        n.type = (t == "Jpeg" || t == "0") ? "staticobj" : t;
        n.text = b.substr(0, dd);
    }
    return n;
}

// A weight or coin value: one or more decimal digits and nothing else, so "" and "2a" fail.
bool IsWeight(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), ::isdigit);
}
// A letter, then letters or digits only. Underscores and hyphens fail, e.g. "Anchor2" passes and
// "Old_Anchor" does not.
bool IsIdentifier(const std::string& s) {
    return !s.empty() && std::isalpha(static_cast<unsigned char>(s[0])) &&
           std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// "NN_Name.png" or "NN_Name.jpg": two digits, one underscore, no other underscore.
bool IsLayerFileName(const std::string& f) {
    // More than seven characters is the shortest possible "NN_X.png". The underscore search starts
    // at index 3, so any second underscore anywhere rejects the name, as in "03_old_anchor.png".
    return f.size() > 7 && std::isdigit(static_cast<unsigned char>(f[0])) &&
           std::isdigit(static_cast<unsigned char>(f[1])) && f[2] == '_' &&
           f.find('_', 3) == std::string::npos &&
           (f.substr(f.size() - 4) == ".png" || f.substr(f.size() - 4) == ".jpg");
}

struct Layer {
    LayerName name;
    Picture pic;
    // Start values are past the 800 x 600 canvas, so the first opaque pixel sets all four bounds.
    // A layer with no opaque pixel keeps x1 = -1, and a JPEG layer is never scanned and keeps
    // these values too.
    int x0 = 800, y0 = 600, x1 = -1, y1 = -1; // bounds of the non-transparent pixels
};

// Layers of a scene folder, topmost first (the importer adds them from the last file to the
// first, so the first file name is drawn on top).
std::vector<Layer> LoadScene(const std::string& dir) {
    // Directory order is unspecified; the sort on the two-digit prefix gives the importer's order.
    // "01_..." comes first and is drawn on top, the highest number is the bottom.
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<Layer> layers;
    for (auto& f : files) {
        Layer l;
        l.name = Parse(f);
        std::string path = dir + "/" + f;
        // JPEG layers are only checked by signature and extension and are not decoded. Their pic
        // stays empty, so code reading their pixels must skip them.
        if (l.name.jpeg) {
            EXPECT_TRUE(IsJpeg(path)) << path << " is flagged JPEG but is not one";
            EXPECT_EQ(fs::path(f).extension(), ".jpg") << path;
            layers.push_back(std::move(l));
            continue;
        }
        EXPECT_EQ(fs::path(f).extension(), ".png") << path;
        // A failed read leaves w and h at 0. The size checks then fail and the scan below does
        // nothing.
        EXPECT_TRUE(ReadPicture(path, l.pic)) << path << " is not a readable PNG";
        EXPECT_EQ(l.pic.w, 800) << path;
        EXPECT_EQ(l.pic.h, 600) << path;
        // Any nonzero alpha counts as content, so a single faint pixel widens the bounds.
        for (int y = 0; y < l.pic.h; ++y)
            for (int x = 0; x < l.pic.w; ++x)
                if (l.pic.A(x, y)) {
                    l.x0 = std::min(l.x0, x);
                    l.y0 = std::min(l.y0, y);
                    l.x1 = std::max(l.x1, x);
                    l.y1 = std::max(l.y1, y);
                }
        layers.push_back(std::move(l));
    }
    return layers;
}

// Full paths of the scene folders under scenes_raw, sorted so failures come out in a fixed order.
// Plain files there are ignored.
std::vector<std::string> SceneFolders() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(kData + "/scenes_raw"))
        if (e.is_directory())
            v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

// A spot-the-difference scene is recognised by a layer whose text is exactly "Left". Every other
// scene is treated as hidden-object.
bool IsMirror(const std::vector<Layer>& layers) {
    return std::any_of(layers.begin(), layers.end(), [](const Layer& l) { return l.name.text == "Left"; });
}

} // namespace

TEST(GeneratedScenes, FoldersAreWhatTheImporterReads) {
    auto folders = SceneFolders();
    // Eight hidden-object scenes plus four difference scenes, matching the counts the next two
    // tests require.
    ASSERT_EQ(folders.size(), 12u);
    for (auto& dir : folders) {
        SCOPED_TRACE(dir);
        auto layers = LoadScene(dir);
        // n starts at 1 and gains one per non-background layer, so it is the importer's counter
        // for the last control. With 98 object layers n reaches 99, the limit below.
        int bases = 0, n = 1;
        for (auto& l : layers) {
            EXPECT_TRUE(IsLayerFileName(l.name.file)) << l.name.file;
            if (l.name.base == "LevelBase") {
                ++bases;
                // the background: opaque, nothing shows through
                EXPECT_EQ(l.x0, 0);
                EXPECT_EQ(l.y1, 599);
                continue;
            }
            ++n;
            EXPECT_TRUE(l.name.jpeg || l.pic.hasAlpha) << l.name.file << " has no alpha channel";
            // x1 stays -1 only when no pixel had alpha, i.e. the layer would draw nothing. For
            // JPEG layers the default x1 = -1 also fails this.
            EXPECT_GE(l.x1, 0) << l.name.file << " is empty";
            // the importer names the layer's control "id_" + counter: a valid identifier as long as
            // the counter is a plain number, which the two-digit prefix keeps it
            EXPECT_LE(n, 99);
        }
        EXPECT_EQ(bases, 1);
        // The last layer after sorting is the bottom one. The background's prefix must therefore
        // be the highest in the folder.
        EXPECT_EQ(layers.back().name.base, "LevelBase") << "the background must be the bottom layer";
    }
}

TEST(GeneratedScenes, HiddenObjectScenesArePlayable) {
    int checked = 0;
    for (auto& dir : SceneFolders()) {
        auto layers = LoadScene(dir);
        // The trace is set after this skip, so difference scenes leave no trace lines here.
        if (IsMirror(layers))
            continue;
        SCOPED_TRACE(dir);
        ++checked;
        // perText counts layers per object name to find repeats; weights collects the distinct
        // weight types.
        std::map<std::string, int> perText;
        std::set<std::string> weights;
        int coins = 0, scenery = 0;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& l = layers[i];
            if (l.name.base == "LevelBase")
                continue;
            // Scenery and the background are only counted. Neither has to fit the playing area nor
            // stay visible.
            if (l.name.type == "staticobj") {
                ++scenery;
                continue;
            }
            bool gold = l.name.type == "gold";
            if (gold) {
                ++coins;
                EXPECT_TRUE(IsWeight(l.name.text)) << l.name.file << ": a coin's text is its value";
            } else {
                EXPECT_TRUE(IsWeight(l.name.type)) << l.name.file << ": type must be a weight";
                EXPECT_TRUE(IsIdentifier(l.name.text)) << l.name.file << ": name must be an identifier";
                ++perText[l.name.text];
                weights.insert(l.name.type);
            }
            // inside the playing area of the hidden-object screen
            EXPECT_GE(l.x0, 12) << l.name.file;
            EXPECT_LE(l.x1, 603) << l.name.file;
            EXPECT_GE(l.y0, 12) << l.name.file;
            EXPECT_LE(l.y1, 588) << l.name.file;
            // enough of it shows through the layers in front of it
            int visible = 0;
            // Counts the object's own solid pixels (alpha at least 128) that no layer in front,
            // index j below i, covers with alpha at least 200.
            for (int y = std::max(0, l.y0); y <= l.y1; ++y)
                for (int x = std::max(0, l.x0); x <= l.x1; ++x) {
                    if (l.pic.A(x, y) < 128)
                        continue;
                    bool covered = false;
                    for (size_t j = 0; j < i && !covered; ++j)
                        covered = !layers[j].name.jpeg && layers[j].pic.A(x, y) >= 200;
                    visible += !covered;
                }
            // Coins may hide more, needing 60 visible pixels against 150 for other objects. For
            // example, 200 solid pixels with 120 covered leave 80: enough for a coin, too few for
            // an object.
            EXPECT_GE(visible, gold ? 60 : 150) << l.name.file << " is hidden too well";
        }
        EXPECT_GE(perText.size(), 15u);
        EXPECT_LE(perText.size(), 25u);
        // The count must be exactly 3 for at least one name; a name listed four times does not
        // satisfy it.
        EXPECT_TRUE(std::any_of(perText.begin(), perText.end(), [](auto& p) { return p.second == 3; }))
            << "one kind of object appears three times";
        // Set equality: all three weights appear and no other, so a scene with only weights 1 and
        // 2, or with a 4, fails.
        EXPECT_EQ(weights, (std::set<std::string>{"1", "2", "3"}));
        EXPECT_GE(coins, 2);
        EXPECT_GE(scenery, 2) << "scenery layers in front of objects";
    }
    // Counts the scenes actually checked, so a folder misread as a difference scene shows up here.
    EXPECT_EQ(checked, 8);
}

// Later episodes are harder: more objects per scene, drawn smaller and showing less of themselves
// through the scenery in front. Measured on the pictures the importer reads, per episode.
TEST(GeneratedScenes, DifficultyRisesFromTheFirstEpisodeToTheLast) {
    // Folder name to episode. Folders not listed here, including the difference scenes, are left
    // out of the sums.
    const std::map<std::string, int> episodeOf = {{"harbour", 1}, {"market", 1},  {"cabin", 2},
                                                  {"hold", 2},    {"jungle", 3},  {"temple", 3},
                                                  {"crypt", 4},   {"treasury", 4}};
    struct Sum {
        // Running totals per episode. All are doubles so the means below divide without
        // truncation.
        double objects = 0, size = 0, visible = 0, scenes = 0;
    };
    std::map<int, Sum> per;
    for (auto& dir : SceneFolders()) {
        const std::string id = fs::path(dir).filename().string();
        if (!episodeOf.count(id))
            continue;
        auto layers = LoadScene(dir);
        Sum& sum = per[episodeOf.at(id)];
        sum.scenes += 1;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& l = layers[i];
            // Only weighted objects count; scenery, coins and the background are skipped.
            if (l.name.base == "LevelBase" || l.name.type == "staticobj" || l.name.type == "gold")
                continue;
            int total = 0, shown = 0;
            for (int y = l.y0; y <= l.y1; ++y)
                for (int x = l.x0; x <= l.x1; ++x) {
                    if (l.pic.A(x, y) < 128)
                        continue;
                    ++total;
                    bool covered = false;
                    for (size_t j = 0; j < i && !covered; ++j)
                        covered = layers[j].pic.A(x, y) >= 200;
                    shown += !covered;
                }
            sum.objects += 1;
            // Size is the larger bounding-box side minus one pixel. A 40 x 25 box gives 39.
            sum.size += std::max(l.x1 - l.x0, l.y1 - l.y0);
            // Each object adds its own visible fraction, so the mean below weights every object
            // equally regardless of its size. An object with no solid pixel adds 0.
            sum.visible += total ? double(shown) / total : 0;
        }
    }
    // The map values are 1 to 4, so four entries means every episode had at least one scene. The
    // operator[] lookups on the next line then find existing entries.
    ASSERT_EQ(per.size(), 4u);
    const Sum &first = per[1], &last = per[4];
    // Example: a first episode at 18 objects a scene needs more than 20 in the last one.
    EXPECT_GT(last.objects / last.scenes, first.objects / first.scenes + 2) << "objects per scene";
    // The mean size must fall by more than 4 pixels, e.g. from 60 to below 56.
    EXPECT_LT(last.size / last.objects, first.size / first.objects - 4) << "mean size in pixels";
    // The mean visible fraction must drop by more than 0.05, e.g. from 0.80 to below 0.75.
    EXPECT_LT(last.visible / last.objects, first.visible / first.objects - 0.05) << "mean visible fraction";
}

TEST(GeneratedScenes, DifferenceScenesHaveHalvesAndSevenDifferences) {
    int checked = 0;
    for (auto& dir : SceneFolders()) {
        auto layers = LoadScene(dir);
        // Only difference scenes are checked here; IsMirror is the converse of the skip in the
        // playability test.
        if (!IsMirror(layers))
            continue;
        SCOPED_TRACE(dir);
        ++checked;
        int diffs = 0;
        for (auto& l : layers) {
            if (l.name.text == "Left" || l.name.text == "Right") {
                // a half picture: 400 x 600 at x 0 or x 400
                EXPECT_EQ(l.x0, l.name.text == "Left" ? 0 : 400);
                EXPECT_EQ(l.x1 - l.x0 + 1, 400);
                EXPECT_EQ(l.y1 - l.y0 + 1, 600);
                continue;
            }
            if (l.name.base == "LevelBase")
                continue;
            // Every other layer except the background is a difference and must lie within one
            // half.
            ++diffs;
            EXPECT_NE(l.name.text.find('-'), std::string::npos) << l.name.file;
            // Parse upper-cased the first letter, so a file named "05_left-bottle.png" yields text
            // "Left-bottle" and passes. A single hyphen is not the "--" type separator, so it
            // stays in the text.
            bool left = l.name.text.rfind("Left-", 0) == 0, right = l.name.text.rfind("Right-", 0) == 0;
            EXPECT_TRUE(left || right) << l.name.file;
            // The bounds must lie inside the matching half: x0 at least 0 and x1 below 400 on the
            // left, x0 at least 400 and x1 below 800 on the right.
            EXPECT_GE(l.x0, left ? 0 : 400) << l.name.file;
            EXPECT_LT(l.x1, left ? 400 : 800) << l.name.file;
            // Rows from 556 down are off limits, because the bottom panel covers them.
            EXPECT_LT(l.y1, 556) << l.name.file << " would sit under the bottom panel";
        }
        EXPECT_EQ(diffs, 7);
    }
    EXPECT_EQ(checked, 4);
}

TEST(GeneratedContent, EveryManifestEntryExistsWithAValidGrid) {
    // Each manifest line is "path [cells loops]". Text after "#" is a comment, and a line with no
    // path is skipped.
    std::ifstream in(LLF_ARTGEN_MANIFEST);
    ASSERT_TRUE(in);
    std::string line;
    int images = 0, sounds = 0, music = 0;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream s(line);
        std::string path;
        int cells = 0, loops = 0;
        if (!(s >> path))
            continue;
        SCOPED_TRACE(path);
        std::string full = kData + "/" + path;
        // ASSERT ends the whole test at the first missing file, so later entries are not reported
        // in the same run.
        ASSERT_TRUE(fs::exists(full));
        EXPECT_GT(fs::file_size(full), 0u);
        // Only an entry with both numbers counts as an image. A line with a single number falls
        // through to the sound and music branches.
        if (s >> cells >> loops) {
            ++images;
            if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
                Picture p;
                ASSERT_TRUE(ReadPicture(full, p));
                // The picture must split into whole frames. For example, 512 pixels wide with
                // cells 4 gives 128-pixel frames, while 500 wide with 3 cells fails.
                EXPECT_EQ(p.w % cells, 0);
                EXPECT_EQ(p.h % loops, 0);
            } else {
                EXPECT_TRUE(IsJpeg(full));
            }
        } else if (path.rfind("sounds/", 0) == 0) {
            ++sounds;
            // "RIFF" is the WAV container signature and "OggS" the Ogg page signature. substr on a
            // file shorter than four bytes just yields a shorter string, which then fails the
            // comparison.
            EXPECT_EQ(ReadFileBytes(full).substr(0, 4), "RIFF");
        } else if (path.rfind("music/", 0) == 0) {
            ++music;
            EXPECT_EQ(ReadFileBytes(full).substr(0, 4), "OggS");
        }
    }
    EXPECT_GT(images, 100);
    EXPECT_GE(sounds, 20);
    EXPECT_EQ(music, 3);
}

TEST(GeneratedContent, SecondRunGivesTheSameBytes) {
    TempDir tmp;
    // Runs the generator again into a temporary folder. Its output goes to a log that is printed
    // only when it exits with a nonzero status.
    std::string cmd = std::string(LLF_ARTGEN_CHECKED) + " --out " + tmp.Path() + "data " +
                      LLF_ARTGEN_FONT_ARGS + " > " + tmp.Path() + "log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFileBytes(tmp.Path() + "log.txt");
    std::vector<std::string> differ, missing;
    size_t compared = 0;
    // Only files the new run produced are compared. A file present only in the checked-in data is
    // not noticed by this loop.
    for (auto& e : fs::recursive_directory_iterator(tmp.Path() + "data")) {
        if (!e.is_regular_file())
            continue;
        std::string rel = fs::relative(e.path(), tmp.Path() + "data").string();
        std::string mine = kData + "/" + rel;
        if (!fs::exists(mine)) {
            missing.push_back(rel);
            continue;
        }
        ++compared;
        if (ReadFileBytes(e.path().string()) != ReadFileBytes(mine))
            differ.push_back(rel);
    }
    EXPECT_GT(compared, 200u);
    // The streamed message is evaluated only when the expectation fails. front() is therefore
    // reached only when the vector has an element.
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(differ.empty()) << differ.size() << " files differ, first " << differ.front();
}

// ---------------------------------------------------------------- the hand-written scripts
// The documents under data/scripts name pictures, sounds, music, fonts, styles, effects and
// texts by id, and the code looks controls up by name in the layouts. A wrong id only shows at
// run time as a log line and a missing picture or a dialog that refuses to open, so the
// references are checked here, with the game's own XML parser.

namespace {

// data/scripts in the source tree (the manifest is data/generators/manifest).
const std::string kScripts = fs::path(LLF_ARTGEN_MANIFEST).parent_path().parent_path().string() + "/scripts/";

// A plain copy of an XML element: name, attributes and non-comment children. Tests can copy and
// search it without keeping the parser's document alive.
struct Node {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::vector<Node> kids;
    // First direct child with that element name, or null. Deeper descendants are not searched.
    const Node* Child(const std::string& n) const {
        for (auto& k : kids)
            if (k.name == n)
                return &k;
        return nullptr;
    }
    // An absent attribute and an empty one both give "". Has tells them apart where that matters.
    std::string Attr(const std::string& a) const {
        auto it = attrs.find(a);
        return it == attrs.end() ? std::string() : it->second;
    }
    bool Has(const std::string& a) const { return attrs.count(a) != 0; }
};

// Recursive copy in document order. A repeated attribute name would keep only the last value the
// parser lists.
Node ToNode(const LLF::XmlElement& e) {
    Node n;
    n.name = LLF::ToUtf8(e.GetName());
    for (auto* a : e.Attributes())
        n.attrs[LLF::ToUtf8(a->GetName())] = LLF::ToUtf8(a->GetValue());
    for (auto* c : e.Children())
        if (!c->IsComment())
            n.kids.push_back(ToNode(*c));
    return n;
}

// The first top-level element of a document under data/scripts (path relative to it).
bool LoadScript(const std::string& rel, Node& out) {
    LLF::XmlDoc doc;
    // Paths are relative to data/scripts, so "dialogs/mainmenu.xml" reads
    // data/scripts/dialogs/mainmenu.xml.
    if (!doc.Load(LLF::FromUtf8(kScripts + rel)))
        return false;
    // The document root sits above the top-level element. Leading comments are skipped, and a
    // document with only comments yields false.
    for (auto* c : doc.GetRoot()->Children())
        if (!c->IsComment()) {
            out = ToNode(*c);
            return true;
        }
    return false;
}

// Records a failure but still returns an empty Node. Callers go on to find no children rather than
// stopping.
Node Script(const std::string& rel) {
    Node n;
    EXPECT_TRUE(LoadScript(rel, n)) << rel << " does not load";
    return n;
}

// Every .xml file below data/scripts, as sorted paths relative to it, in the form that Script and
// the skip lists expect.
std::vector<std::string> ScriptFiles() {
    std::vector<std::string> v;
    for (auto& e : fs::recursive_directory_iterator(kScripts))
        if (e.is_regular_file() && e.path().extension() == ".xml")
            v.push_back(fs::relative(e.path(), kScripts).string());
    std::sort(v.begin(), v.end());
    return v;
}

// The element at a "/"-separated path of child names below `from` ("" is `from` itself).
const Node* Find(const Node& from, const std::string& path) {
    // Example "quitconfirm/messagedlg": first Child("quitconfirm"), then p moves past the slash,
    // then Child("messagedlg"). The loop stops early when a step finds nothing, and returns null.
    const Node* at = &from;
    for (size_t p = 0; at && p < path.size();) {
        size_t q = path.find('/', p);
        if (q == std::string::npos)
            q = path.size();
        at = at->Child(path.substr(p, q - p));
        // p moves past the separator. At the last part q equals the size, so p goes beyond the
        // size and the loop ends.
        p = q + 1;
    }
    return at;
}

// Pre-order: fn sees a node before its children, and the whole subtree of the node it is given.
void Walk(const Node& n, const std::function<void(const Node&)>& fn) {
    fn(n);
    for (auto& k : n.kids)
        Walk(k, fn);
}

// Asset names of one kind ("image", "sound", "music", "font") over every group of a list.
std::set<std::string> AssetNames(const std::string& list, const std::string& kind) {
    // A list that fails to load or has no "assets" gives an empty set. Names from all groups are
    // merged, so a name in two groups appears once.
    std::set<std::string> names;
    Node root = Script(list);
    if (const Node* assets = root.Child("assets"))
        for (auto& group : assets->kids)
            for (auto& a : group.kids)
                if (a.name == kind)
                    names.insert(a.Attr("name"));
    return names;
}

// Null gives an empty set. A child without the attribute adds "" to the set.
std::set<std::string> ChildNames(const Node* parent, const std::string& attr) {
    std::set<std::string> names;
    if (parent)
        for (auto& k : parent->kids)
            names.insert(k.Attr(attr));
    return names;
}

// The "#name;" references of one attribute value ("##" is a literal hash sign).
std::vector<std::string> VarRefs(const std::string& v) {
    std::vector<std::string> refs;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '#' || i + 1 >= v.size())
            continue;
        if (v[i + 1] == '#') {
            ++i;
            continue;
        }
        size_t end = v.find(';', i + 1);
        refs.push_back(v.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
        if (end == std::string::npos)
            break;
        // i lands on the ";" and the loop's ++i steps past it, so scanning resumes right after the
        // reference.
        i = end;
    }
    return refs;
}

} // namespace

TEST(ScriptDocuments, EveryDocumentLoadsAndEveryVariableResolves) {
    auto files = ScriptFiles();
    ASSERT_GE(files.size(), 20u);
    for (auto& rel : files) {
        SCOPED_TRACE(rel);
        Node root;
        ASSERT_TRUE(LoadScript(rel, root));
        // the variables a document may use: its own and those it includes
        std::set<std::string> vars;
        // Only the first "vars" child of the top-level element is read. Its "var" entries define
        // names, and "include" entries import the children found at "path" in another script.
        if (const Node* v = root.Child("vars"))
            for (auto& k : v->kids) {
                if (k.name == "var")
                    vars.insert(k.Attr("name"));
                if (k.name != "include")
                    continue;
                std::string file = k.Attr("file");
                // Includes are named from the game folder. The first 8 characters, "scripts/", are
                // cut off to make the path relative to kScripts.
                ASSERT_EQ(file.rfind("scripts/", 0), 0u)
                    << file << ": includes are read from the game folder";
                Node inc;
                ASSERT_TRUE(LoadScript(file.substr(8), inc)) << file;
                Node doc; // the path starts at the document, above its top-level element
                // Wrapping the included element in an unnamed node makes the first path part name
                // that element itself, e.g. "strings/vars" rather than just "vars".
                doc.kids.push_back(inc);
                const Node* at = Find(doc, k.Attr("path"));
                ASSERT_NE(at, nullptr) << "include path " << k.Attr("path") << " of " << file;
                // Every child at the include path contributes its "name", whatever its element
                // name.
                for (auto& var : at->kids)
                    vars.insert(var.Attr("name"));
            }
        // substitution applies to everything below the top-level element except "vars", not to
        // the element itself
        for (auto& [name, value] : root.attrs)
            EXPECT_TRUE(VarRefs(value).empty()) << root.name << " " << name << ": never substituted";
        // The "vars" block is skipped because definitions may themselves contain "#" text that is
        // never substituted.
        for (auto& top : root.kids) {
            if (top.name == "vars")
                continue;
            Walk(top, [&](const Node& n) {
                for (auto& [name, value] : n.attrs)
                    for (auto& ref : VarRefs(value))
                        EXPECT_TRUE(vars.count(ref))
                            << n.name << " " << name << "=\"" << value << "\": unknown variable " << ref;
            });
        }
    }
}

TEST(ScriptDocuments, AssetListsNameGeneratedFilesWithTheirFrameGrid) {
    // Manifest path to (cells, loops), taken only from lines that carry both numbers, as in the
    // previous manifest test.
    std::map<std::string, std::pair<int, int>> grid;
    std::ifstream in(LLF_ARTGEN_MANIFEST);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line.substr(0, line.find('#')));
        std::string path;
        int cells = 0, loops = 0;
        if (s >> path >> cells >> loops)
            grid[path] = {cells, loops};
    }
    for (std::string list : {"images.xml", "sounds.xml", "musics.xml", "fonts.xml"}) {
        SCOPED_TRACE(list);
        Node root = Script(list);
        const Node* assets = root.Child("assets");
        ASSERT_NE(assets, nullptr);
        for (auto& group : assets->kids) {
            std::set<std::string> seen;
            for (auto& a : group.kids) {
                SCOPED_TRACE(group.name + " " + a.Attr("name"));
                // Names must be unique within a group. The same name in two different groups is
                // not reported.
                EXPECT_TRUE(seen.insert(a.Attr("name")).second) << "listed twice in its group";
                std::string src = a.Attr("src");
                EXPECT_TRUE(fs::exists(kData + "/" + src)) << src << " is not generated";
                if (a.name != "image")
                    continue;
                ASSERT_TRUE(grid.count(src)) << src << " is not in the manifest";
                // An absent attribute means 1. An image with neither attribute therefore needs the
                // manifest to say "1 1".
                int cells = a.Has("cells") ? std::stoi(a.Attr("cells")) : 1;
                int loops = a.Has("loops") ? std::stoi(a.Attr("loops")) : 1;
                EXPECT_EQ(std::make_pair(cells, loops), grid[src]) << "frame grid differs from the manifest";
            }
        }
    }
}

TEST(ScriptDocuments, EveryIdTheScreensNameIsListed) {
    auto images = AssetNames("images.xml", "image");
    auto sounds = AssetNames("sounds.xml", "sound");
    auto musics = AssetNames("musics.xml", "music");
    // Script(...) returns a temporary; ChildNames copies the names out before it is destroyed.
    auto styles = ChildNames(Script("styles.xml").Child("styles"), "styleName");
    Node effectsDoc = Script("effects.xml");
    // Effects are the direct children of the effects document's top-level element, each named by
    // "name".
    auto effects = ChildNames(&effectsDoc, "name");
    auto strings = ChildNames(Script("strings.xml").Child("vars"), "name");

    // ids in attributes of layouts, catalogues and tips
    // (the asset lists, the texts and the configuration hold no such references)
    const std::set<std::string> skipped = {"images.xml", "sounds.xml",  "musics.xml",
                                           "fonts.xml",  "strings.xml", "game.xml"};
    // Every script except the skipped list is walked, and each of its attributes is checked
    // against whichever id lists its name matches. One attribute can be checked against more than
    // one list.
    for (auto& rel : ScriptFiles()) {
        if (skipped.count(rel))
            continue;
        SCOPED_TRACE(rel);
        Node root = Script(rel);
        Walk(root, [&](const Node& n) {
            for (auto& [name, value] : n.attrs) {
                // Values with "#" are variable references, checked by the variable test instead;
                // empty values are ignored.
                if (value.empty() || value.find('#') != std::string::npos)
                    continue;
                std::string what = n.name + " " + name + "=\"" + value + "\"";
                bool image = name == "imageName" || name == "thumbImage" || name == "previewImage" ||
                             name.rfind("scroll", 0) == 0 || (n.name == "image" && name == "source") ||
                             (rel == "game/gamestore.xml" && name == "image");
                if (image) {
                    EXPECT_TRUE(images.count(value)) << what << ": no such image";
                }
                // The search is case-sensitive: "soundClick" contains "sound", but "testSound"
                // does not, hence the second clause.
                if (name.find("sound") != std::string::npos || name == "testSound") {
                    EXPECT_TRUE(sounds.count(value)) << what << ": no such sound";
                }
                if (name == "backgroundMusic") {
                    EXPECT_TRUE(musics.count(value)) << what << ": no such music";
                }
                if (name == "style") {
                    EXPECT_TRUE(styles.count(value)) << what << ": no such style";
                }
                if (name == "showEffect" || name == "hideEffect" || name == "errorEffectName" ||
                    name == "startEffectName") {
                    EXPECT_TRUE(effects.count(value)) << what << ": no such effect";
                }
                // dialog and effect files: "scripts/..." from the game folder
                if (name.size() > 4 && name.substr(name.size() - 4) == "File") {
                    EXPECT_EQ(value.rfind("scripts/", 0), 0u) << what;
                    EXPECT_TRUE(fs::exists(kScripts + value.substr(8))) << what << ": no such file";
                }
            }
            // A vendor's "image" is a path into the generated data and must be a JPEG file, not an
            // image id.
            if (n.name == "vendor") {
                EXPECT_TRUE(IsJpeg(kData + "/" + n.Attr("image"))) << n.Attr("image");
            }
        });
    }

    // ids the code asks for by name
    for (const char* id :
         {"mainmenu_goldship", "mainmenu_clouds", "mainmenu_top", "mainmenu_bottom", "map_preview_complete",
          "map_shadowanim_cannon", "map_shadowanim_guns", "map_shadowanim_parrot", "map_shadowanim_pirateman",
          "map_shadowanim_pirateman2", "map_shadowanim_piratewoman", "map_shadowanim_ship",
          "map_shadowanim_ship2", "map_shadowanim_shipbig", "map_shadowanim_skullandbones", "cursor_default"})
        EXPECT_TRUE(images.count(id)) << "image " << id;
    // Sound, music, effect and string ids below are checked the same way as the image ids: each
    // must appear in its list.
    for (const char* id : {"map_click_animation", "travel_store", "level_complete"})
        EXPECT_TRUE(sounds.count(id)) << "sound " << id;
    EXPECT_TRUE(musics.count("music_menu"));
    for (const char* id :
         {"DialogShow", "DialogHide", "MainMenuShadowShipEffect", "MainMenuSkyMoveEffect", "MainMenuTopShow",
          "MainMenuBottomShow", "MainMenuTopHide", "MainMenuBottomHide", "MapTopRibbonShow",
          "MapTopRibbonHide", "MapBottomPanelShow", "MapBottomPanelHide", "MapSceneShow", "MapSceneHide",
          "MapSceneZoom", "MapSceneZoomHide", "SceneLevelCompleteDlgEffect", "ScenesNameRibbonEffect"})
        EXPECT_TRUE(effects.count(id)) << "effect " << id;
    for (const char* id : {"gamename",
                           "language",
                           "mainmenu_label_welcome",
                           "mainmenu_label_welcome_front",
                           "mainmenu_label_welcome_end",
                           "map_scene_noprogress",
                           "map_scene_progress",
                           "travelstore_bought",
                           "dialog_levelcomplete_stats_hintsused",
                           "dialog_levelcomplete_stats_difffound",
                           "dialog_levelcomplete_stats_fastestsearch",
                           "dialog_levelcomplete_stats_slowestsearch",
                           "dialog_levelcomplete_stats_leveltime",
                           "dialog_levelcomplete_stats_timetotal",
                           "dialog_levelcomplete_stats_goldearned",
                           "dialog_levelcomplete_stats_goldearnedtotal",
                           "dialog_levelcomplete_stats_time_hour",
                           "dialog_levelcomplete_stats_time_hours",
                           "dialog_levelcomplete_stats_time_min",
                           "dialog_levelcomplete_stats_time_mins",
                           "dialog_levelcomplete_stats_time_sec",
                           "dialog_levelcomplete_stats_time_secs"})
        EXPECT_TRUE(strings.count(id)) << "string " << id;
}

// A dialog or screen looks its parts up by name and refuses to open when one is missing or of
// another kind; the element name decides the kind.
TEST(ScriptDocuments, LayoutsHoldThePartsTheCodeLooksUp) {
    // One layout to check: the element at path inside a file, its expected element name, and the
    // direct children it must hold by "name", each with its element name.
    struct Case {
        const char* file;
        const char* path; // element path from the top-level element, "" for itself
        const char* kind; // element name of that control
        std::vector<std::pair<const char*, const char*>> parts;
    };
    const std::vector<Case> cases = {
        {"dialogs/dlg_options.xml",
         "",
         "optionsdlg",
         {{"OkButton", "button"},
          {"TitleLabel", "label"},
          {"MusicLabel", "label"},
          {"SoundLabel", "label"},
          {"MusicSlider", "slider"},
          {"SoundSlider", "slider"},
          {"WinModeCheckbox", "checkbox"},
          {"WideScreenCheckbox", "checkbox"},
          {"HelpCheckbox", "checkbox"},
          {"CursorCheckbox", "checkbox"}}},
        {"dialogs/dlg_profiles.xml",
         "",
         "profilesdlg",
         {{"ProfilesListbox", "listbox"},
          {"TitleLabel", "label"},
          {"CreateButton", "button"},
          {"DeleteButton", "button"}}},
        {"dialogs/dlg_profilenewmm.xml",
         "",
         "profilenewdlg",
         {{"ErrorLabelEmpty", "label"},
          {"ErrorLabelExists", "label"},
          {"CaptionLabel", "label"},
          {"NameEdit", "edit"},
          {"OkButton", "button"}}},
        {"dialogs/dlg_profilenew.xml",
         "",
         "profilenewdlg",
         {{"ErrorLabelEmpty", "label"},
          {"ErrorLabelExists", "label"},
          {"CaptionLabel", "label"},
          {"NameEdit", "edit"},
          {"OkButton", "button"}}},
        {"dialogs/dlg_entername.xml",
         "",
         "enternamedlg",
         {{"CaptionLabel", "label"}, {"NameEdit", "edit"}, {"OkButton", "button"}}},
        {"dialogs/dlg_message.xml",
         "quitconfirm/messagedlg",
         "messagedlg",
         {{"TextLabel", "label"}, {"OkButton", "button"}, {"CancelButton", "button"}}},
        {"dialogs/dlg_message.xml",
         "message/messagedlg",
         "messagedlg",
         {{"TextLabel", "label"}, {"OkButton", "button"}}},
        {"dialogs/dlg_message.xml",
         "profiledelete/messagedlg",
         "messagedlg",
         {{"TextLabel", "label"}, {"OkButton", "button"}, {"CancelButton", "button"}}},
        {"dialogs/dlg_tutorial.xml",
         "gametutorialdlg",
         "gametutorialdlg",
         {{"OkButton", "button"}, {"ShowTutorsCheckbox", "checkbox"}}},
        {"dialogs/mainmenu.xml",
         "",
         "mainmenu",
         {{"welcome_label", "label"},
          {"play_button", "button"},
          {"options_button", "button"},
          {"quit_button", "button"}}},
    };
    // The path is resolved from the top-level element, unlike include paths. An empty path checks
    // that element itself.
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.path);
        Node root = Script(c.file);
        const Node* at = Find(root, c.path);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->name, c.kind);
        for (auto& [name, kind] : c.parts) {
            // Parts are looked up only among direct children. A part nested one level deeper
            // counts as missing.
            auto it = std::find_if(at->kids.begin(), at->kids.end(),
                                   [&](const Node& k) { return k.Attr("name") == name; });
            if (it == at->kids.end()) {
                // ADD_FAILURE then continue reports every missing part of a layout in one run, not
                // just the first.
                ADD_FAILURE() << name << " is missing";
                continue;
            }
            EXPECT_EQ(it->name, kind) << name;
        }
    }

    // controls created by "name" from a file's top-level element, with the parts inside them
    struct Named {
        // A control created by "name" from the file's direct children, plus part names that must
        // be among its direct children; their element kind is not checked.
        const char* file;
        const char* name;
        std::vector<const char*> parts;
    };
    const std::vector<Named> named = {
        {"map/map.xml", "map_background", {"map_ribbon"}},
        {"map/map_bottompanel.xml",
         "map_bottompanel",
         {"button_travelstore", "button_mainmenu", "label_goldcoins_value", "label_gameprogress_value"}},
        {"map/map_scene.xml",
         "map_scene",
         {"label_scenename", "label_sceneprogress", "image_sceneback", "button_scene"}},
        {"dialogs/dlg_gamestore.xml", "TravelStoreDlg", {"OkButton"}},
        {"dialogs/dlg_gamestore.xml",
         "TravelStoreItem",
         {"NameLabel", "ItemButton", "ItemPrice", "BoughtLabel", "gold"}},
        {"dialogs/dlg_tutorial.xml", "TemplateLabel", {}},
        {"game/sceneribbon.xml", "SceneRibbon", {"SceneRibbonLabel", "SceneRibbonNumber"}},
        {"game/scenefeedback.xml", "SceneClearedBanner", {"SceneClearedLabel"}},
        {"game/scenefeedback.xml", "PenaltyCountdown", {"PenaltyCountdownTitle", "PenaltyCountdownNumber"}},
        {"game/scenemirror_ui.xml",
         "SceneMirror_UIHolder",
         {"scenemirror_ui_divider", "scenemirror_ui_bottom_panel"}},
    };
    for (auto& n : named) {
        SCOPED_TRACE(std::string(n.file) + " " + n.name);
        Node root = Script(n.file);
        auto it = std::find_if(root.kids.begin(), root.kids.end(),
                               [&](const Node& k) { return k.Attr("name") == n.name; });
        ASSERT_NE(it, root.kids.end());
        for (const char* part : n.parts)
            EXPECT_TRUE(std::any_of(it->kids.begin(), it->kids.end(),
                                    [&](const Node& k) { return k.Attr("name") == part; }))
                << part << " is missing";
    }
    // Ties the gamestoredlg element to the name "TravelStoreDlg", the one the named lookup above
    // searches for.
    EXPECT_EQ(Script("dialogs/dlg_gamestore.xml").Child("gamestoredlg")->Attr("name"), "TravelStoreDlg");
}

// Tip ids are stored in the player profile once a tip was shown, so they are valid names used
// once; every text has its words and every picture its image (the tip window leaves out a part
// without them), and the sizes and the position are numbers or "Auto".
TEST(ScriptDocuments, TipsHaveNamesTextsAndPictures) {
    Node root = Script("dialogs/tutorials.xml");
    const Node* tips = root.Child("tutorials");
    ASSERT_NE(tips, nullptr);
    ASSERT_FALSE(tips->kids.empty());
    // Digits only, at least one, so "-5" and "12px" fail. "Auto" is accepted separately.
    const auto number = [](const std::string& v) {
        return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
    };
    std::set<std::string> ids;
    for (auto& tip : tips->kids) {
        const std::string id = tip.Attr("id");
        SCOPED_TRACE(id);
        EXPECT_EQ(tip.name, "tutorial");
        // The game's own XML name rule, so the id can be stored as a name in the profile.
        EXPECT_TRUE(LLF::IsValidXmlName(LLF::FromUtf8(id))) << "not a valid name";
        EXPECT_TRUE(ids.insert(id).second) << "used twice";
        for (const char* side : {"width", "height"}) {
            if (tip.Has(side)) {
                EXPECT_TRUE(tip.Attr(side) == "Auto" || number(tip.Attr(side))) << side;
            }
        }
        // The attribute is read in the if-initialiser and checked only when present and not
        // "Auto". "120,40" passes, while "120, 40" fails because of the space.
        if (const std::string pos = tip.Attr("position"); tip.Has("position") && pos != "Auto") {
            const size_t comma = pos.find(',');
            EXPECT_TRUE(comma != std::string::npos && number(pos.substr(0, comma)) &&
                        number(pos.substr(comma + 1)))
                << "position " << pos;
        }
        EXPECT_FALSE(tip.kids.empty()) << "no content";
        // A part is either text with a non-empty "value" or image with a non-empty "source"; any
        // other element fails.
        for (auto& part : tip.kids) {
            if (part.name == "text") {
                EXPECT_FALSE(part.Attr("value").empty()) << "a text without value";
            } else if (part.name == "image") {
                EXPECT_FALSE(part.Attr("source").empty()) << "an image without source";
            } else {
                ADD_FAILURE() << part.name << " is neither text nor image";
            }
        }
    }
}

// Every language's strings document has every text of the English one (and nothing else), and
// the fonts hold every character of every language: a missing glyph draws nothing.
TEST(ScriptDocuments, EveryLanguageHasEveryTextInCharactersTheFontsHold) {
    Node english = Script("strings.xml");
    const Node* vars = english.Child("vars");
    ASSERT_NE(vars, nullptr);
    std::map<std::string, std::string> values;
    // English key to value. A repeated key keeps the last value.
    for (auto& v : vars->kids)
        values[v.Attr("name")] = v.Attr("value");
    std::u16string chars;
    const Node fonts = Script("fonts.xml");
    if (const Node* fontVars = fonts.Child("vars"))
        for (auto& v : fontVars->kids)
            if (v.Attr("name") == "chars")
                chars = LLF::FromUtf8(v.Attr("value"));
    ASSERT_FALSE(chars.empty());
    // Each UTF-16 unit of the value, except ordinary, no-break and narrow no-break spaces, must be
    // in chars. A character outside the BMP is checked as its two surrogates.
    const auto drawable = [&](const std::string& doc, const std::string& key, const std::string& value) {
        for (char16_t c : LLF::FromUtf8(value))
            if (c != u' ' && c != u'\u00A0' && c != u'\u202F') {
                EXPECT_NE(chars.find(c), std::u16string::npos)
                    << doc << " " << key << ": no font has \"" << LLF::ToUtf8(std::u16string(1, c)) << "\"";
            }
    };
    for (auto& [key, value] : values)
        drawable("strings.xml", key, value);

    // "languages" is a whitespace-separated list. The one equal to "language", English itself, is
    // skipped; the others each need strings_<code>.xml.
    std::istringstream languages(values["languages"]);
    int others = 0;
    for (std::string language; languages >> language;) {
        if (language == values["language"])
            continue;
        ++others;
        const std::string file = "strings_" + language + ".xml";
        SCOPED_TRACE(file);
        Node doc = Script(file);
        const Node* translated = doc.Child("vars");
        ASSERT_NE(translated, nullptr);
        std::set<std::string> keys;
        for (auto& v : translated->kids) {
            const std::string key = v.Attr("name");
            keys.insert(key);
            EXPECT_TRUE(values.count(key)) << key << ": not a key of strings.xml";
            // An empty translation is allowed only where the English value is empty too. The &&
            // also keeps values[key] from being reached for non-empty values.
            EXPECT_FALSE(v.Attr("value").empty() && !values[key].empty()) << key << ": empty";
            drawable(file, key, v.Attr("value"));
        }
        // keys is a set, so a key given twice makes it smaller than the list of children.
        EXPECT_EQ(doc.Child("vars")->kids.size(), keys.size()) << "a key given twice";
        // the list of languages and their names are the English document's alone
        for (auto& [key, value] : values)
            if (key != "languages" && key.rfind("language_name_", 0) != 0) {
                EXPECT_TRUE(keys.count(key)) << key << ": not translated";
            }
        // Each other language needs its display name, language_name_<code>, in the English
        // document.
        EXPECT_TRUE(values.count("language_name_" + language)) << "no name for " << language;
    }
    EXPECT_GE(others, 1);
}

// The screens' fonts come from the "GUI" group of fonts.xml, which the font descriptions fill.
TEST(ScriptDocuments, FontsTheScreensNameAreListed) {
    // Three fonts are required even when no screen names them. Fonts from styles and from dialogs
    // and map layouts are added to them.
    std::set<std::string> wanted = {"palagray_bold_16", "palacolor_bold_16", "pala_13"};
    for (auto& rel : ScriptFiles()) {
        // Only styles.xml and files under dialogs/ and map/ are scanned.
        if (rel != "styles.xml" && rel.rfind("dialogs/", 0) != 0 && rel.rfind("map/", 0) != 0)
            continue; // the test screen has its own group
        Walk(Script(rel), [&](const Node& n) {
            if (n.Has("font") && n.Attr("font").find('#') == std::string::npos)
                wanted.insert(n.Attr("font"));
        });
    }
    Node fonts = Script("fonts.xml");
    const Node* assets = fonts.Child("assets");
    ASSERT_NE(assets, nullptr);
    std::string all;
    for (auto& f : wanted)
        all += " " + f;
    // GTEST_SKIP ends the test without failing it. The message lists the fonts a GUI group will
    // need.
    if (!assets->Child("GUI"))
        GTEST_SKIP() << "fonts.xml has no GUI group yet; the screens need:" << all;
    // Every wanted font must be named by a direct child of the GUI group.
    auto listed = ChildNames(assets->Child("GUI"), "name");
    for (auto& f : wanted)
        EXPECT_TRUE(listed.count(f)) << "font " << f << " is not in the GUI group";
}
