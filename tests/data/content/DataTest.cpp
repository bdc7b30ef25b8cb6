// Checks the content the build generates: the layered scene folders are what the scene importer
// expects (file names, formats, sizes, ids), the objects are placed where the player can click
// them and can be seen, every file of the manifest exists with a valid frame grid, and the
// generator gives the same bytes on a second run.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using LLFTest::ReadFileBytes;
using LLFTest::TempDir;

namespace {

const std::string kData = LLF_GENERATED_DATA_DIR;

struct Picture {
    int w = 0, h = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> rgba; // always 4 bytes a pixel after reading
    uint8_t A(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

bool ReadPicture(const std::string& path, Picture& pic) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    pic.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    pic.w = static_cast<int>(img.width);
    pic.h = static_cast<int>(img.height);
    pic.rgba.resize(PNG_IMAGE_SIZE(img));
    bool ok = png_image_finish_read(&img, nullptr, pic.rgba.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

bool IsJpeg(const std::string& path) {
    std::string b = ReadFileBytes(path);
    return b.size() > 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8;
}

// What the scene importer makes of a layer file name.
struct LayerName {
    std::string file, base, text, type;
    bool jpeg = false;
};

LayerName Parse(const std::string& file) {
    LayerName n;
    n.file = file;
    std::string b = file.substr(file.rfind('_') + 1);
    b = b.substr(0, b.rfind('.'));
    if (!b.empty())
        b[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(b[0])));
    n.base = b;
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
        n.type = (t == "Jpeg" || t == "0") ? "staticobj" : t;
        n.text = b.substr(0, dd);
    }
    return n;
}

bool IsWeight(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), ::isdigit);
}
bool IsIdentifier(const std::string& s) {
    return !s.empty() && std::isalpha(static_cast<unsigned char>(s[0])) &&
           std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// "NN_Name.png" or "NN_Name.jpg": two digits, one underscore, no other underscore.
bool IsLayerFileName(const std::string& f) {
    return f.size() > 7 && std::isdigit(static_cast<unsigned char>(f[0])) &&
           std::isdigit(static_cast<unsigned char>(f[1])) && f[2] == '_' &&
           f.find('_', 3) == std::string::npos &&
           (f.substr(f.size() - 4) == ".png" || f.substr(f.size() - 4) == ".jpg");
}

struct Layer {
    LayerName name;
    Picture pic;
    int x0 = 800, y0 = 600, x1 = -1, y1 = -1; // bounds of the non-transparent pixels
};

// Layers of a scene folder, topmost first (the importer adds them from the last file to the
// first, so the first file name is drawn on top).
std::vector<Layer> LoadScene(const std::string& dir) {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<Layer> layers;
    for (auto& f : files) {
        Layer l;
        l.name = Parse(f);
        std::string path = dir + "/" + f;
        if (l.name.jpeg) {
            EXPECT_TRUE(IsJpeg(path)) << path << " is flagged JPEG but is not one";
            EXPECT_EQ(fs::path(f).extension(), ".jpg") << path;
            layers.push_back(std::move(l));
            continue;
        }
        EXPECT_EQ(fs::path(f).extension(), ".png") << path;
        EXPECT_TRUE(ReadPicture(path, l.pic)) << path << " is not a readable PNG";
        EXPECT_EQ(l.pic.w, 800) << path;
        EXPECT_EQ(l.pic.h, 600) << path;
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

std::vector<std::string> SceneFolders() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(kData + "/scenes_raw"))
        if (e.is_directory())
            v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

bool IsMirror(const std::vector<Layer>& layers) {
    return std::any_of(layers.begin(), layers.end(), [](const Layer& l) { return l.name.text == "Left"; });
}

} // namespace

TEST(GeneratedScenes, FoldersAreWhatTheImporterReads) {
    auto folders = SceneFolders();
    ASSERT_EQ(folders.size(), 5u);
    for (auto& dir : folders) {
        SCOPED_TRACE(dir);
        auto layers = LoadScene(dir);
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
            EXPECT_GE(l.x1, 0) << l.name.file << " is empty";
            // the importer names the layer's control "id_" + counter: a valid identifier as long as
            // the counter is a plain number, which the two-digit prefix keeps it
            EXPECT_LE(n, 99);
        }
        EXPECT_EQ(bases, 1);
        EXPECT_EQ(layers.back().name.base, "LevelBase") << "the background must be the bottom layer";
    }
}

TEST(GeneratedScenes, HiddenObjectScenesArePlayable) {
    int checked = 0;
    for (auto& dir : SceneFolders()) {
        auto layers = LoadScene(dir);
        if (IsMirror(layers))
            continue;
        SCOPED_TRACE(dir);
        ++checked;
        std::map<std::string, int> perText;
        std::set<std::string> weights;
        int coins = 0, scenery = 0;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& l = layers[i];
            if (l.name.base == "LevelBase")
                continue;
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
            for (int y = std::max(0, l.y0); y <= l.y1; ++y)
                for (int x = std::max(0, l.x0); x <= l.x1; ++x) {
                    if (l.pic.A(x, y) < 128)
                        continue;
                    bool covered = false;
                    for (size_t j = 0; j < i && !covered; ++j)
                        covered = !layers[j].name.jpeg && layers[j].pic.A(x, y) >= 200;
                    visible += !covered;
                }
            EXPECT_GE(visible, gold ? 60 : 150) << l.name.file << " is hidden too well";
        }
        EXPECT_GE(perText.size(), 15u);
        EXPECT_LE(perText.size(), 20u);
        EXPECT_TRUE(std::any_of(perText.begin(), perText.end(), [](auto& p) { return p.second == 3; }))
            << "one kind of object appears three times";
        EXPECT_EQ(weights, (std::set<std::string>{"1", "2", "3"}));
        EXPECT_GE(coins, 2);
        EXPECT_GE(scenery, 2) << "scenery layers in front of objects";
    }
    EXPECT_EQ(checked, 3);
}

TEST(GeneratedScenes, DifferenceScenesHaveHalvesAndSevenDifferences) {
    int checked = 0;
    for (auto& dir : SceneFolders()) {
        auto layers = LoadScene(dir);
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
            ++diffs;
            EXPECT_NE(l.name.text.find('-'), std::string::npos) << l.name.file;
            bool left = l.name.text.rfind("Left-", 0) == 0, right = l.name.text.rfind("Right-", 0) == 0;
            EXPECT_TRUE(left || right) << l.name.file;
            EXPECT_GE(l.x0, left ? 0 : 400) << l.name.file;
            EXPECT_LT(l.x1, left ? 400 : 800) << l.name.file;
            EXPECT_LT(l.y1, 556) << l.name.file << " would sit under the bottom panel";
        }
        EXPECT_EQ(diffs, 7);
    }
    EXPECT_EQ(checked, 2);
}

TEST(GeneratedContent, EveryManifestEntryExistsWithAValidGrid) {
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
        ASSERT_TRUE(fs::exists(full));
        EXPECT_GT(fs::file_size(full), 0u);
        if (s >> cells >> loops) {
            ++images;
            if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
                Picture p;
                ASSERT_TRUE(ReadPicture(full, p));
                EXPECT_EQ(p.w % cells, 0);
                EXPECT_EQ(p.h % loops, 0);
            } else {
                EXPECT_TRUE(IsJpeg(full));
            }
        } else if (path.rfind("sounds/", 0) == 0) {
            ++sounds;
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
    std::string cmd = std::string(LLF_ARTGEN_CHECKED) + " --out " + tmp.Path() + "data " +
                      LLF_ARTGEN_FONT_ARGS + " > " + tmp.Path() + "log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFileBytes(tmp.Path() + "log.txt");
    std::vector<std::string> differ, missing;
    size_t compared = 0;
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
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(differ.empty()) << differ.size() << " files differ, first " << differ.front();
}
