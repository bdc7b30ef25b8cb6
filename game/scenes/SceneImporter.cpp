/*
 * Builds a playable scene folder from a folder of layer pictures. CreateScene checks the two
 * folders, lists and sorts the input files and keeps only pictures. It then reads every layer into
 * memory, trimming most of them, while it fills one XML document with the scene's variables, view
 * controls, object records and image assets. Only after every layer has been read does it create
 * the output folder, save each picture and finally save "scene.xml". CreateSceneCommand turns a
 * console line into one CreateScene call and picks a default output folder.
 */
#include "game/scenes/SceneImporter.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/console/Console.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace RR {

using LLF::WString;

namespace {

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

WString Quoted(const WString& text) {
    return u"\"" + text + u"\"";
}

// Appends '/' unless the path already ends in '/' or '\\', so later paths can be built by plain
// concatenation: "raw" becomes "raw/", and an empty folder becomes "/".
WString WithSeparator(const WString& folder) {
    if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\'))
        return folder + u'/';
    return folder;
}

// Lower-cases ASCII letters only and leaves every other character unchanged, e.g. "JPEG" becomes
// "jpeg".
WString Lower(WString text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

// Only the text after the last dot counts, compared without case: "shot.JPG" is a picture,
// "shot.png.txt" is not, and a name without a dot never is.
bool IsPictureFile(const WString& name) {
    const size_t dot = name.rfind(u'.');
    if (dot == WString::npos)
        return false;
    const WString ext = Lower(name.substr(dot + 1));
    return ext == u"png" || ext == u"jpg" || ext == u"jpeg" || ext == u"bmp" || ext == u"gif" ||
           ext == u"mng";
}

// True when both name the same folder on disk (a folder that does not exist yet names no other).
bool SameFolder(const WString& a, const WString& b) {
    // The error_code overloads make a failing path return false instead of throwing. The second
    // test appends an empty element to both normalized paths, so "a/b" and "a/b/" still match.
    std::error_code error;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(LLF::ToNativePath(a), error);
    if (error)
        return false;
    const std::filesystem::path pb = std::filesystem::weakly_canonical(LLF::ToNativePath(b), error);
    if (error)
        return false;
    return pa == pb || pa.lexically_normal() / "" == pb.lexically_normal() / "";
}

// Drops spaces, tabs, CR and LF anywhere in the text, e.g. " 150 " becomes "150".
WString RemoveBlanks(const WString& text) {
    WString out;
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            out += c;
    return out;
}

// A layer read and cut, waiting to be saved.
struct Layer {
    std::unique_ptr<LLF::Image> image;
    WString fileName; // in the output folder
};

// Reads a picture the caller owns; logs the open error (the game's own documents are no pictures
// and are never reported).
std::unique_ptr<LLF::Image> OpenPicture(const WString& path) {
    // The raw pointer from LoadImage is wrapped at once, so the caller owns the picture; a null
    // result gives an empty unique_ptr. The error line is left out only for paths that contain
    // ".xml".
    LLF::Image* image = LLF::ImagesManager::GetInstance().LoadImage(path, {}, true, true);
    if (!image && path.find(u".xml") == WString::npos)
        Log(u"Error: Can't open image file " + Quoted(path));
    return std::unique_ptr<LLF::Image>(image);
}

// One cell and one loop per picture. The "#scenefolder;" prefix lets the game resolve the file
// against the "scenefolder" variable that CreateScene writes into "vars".
LLF::XmlElement* AddImageAsset(LLF::XmlElement* assets, const WString& imageName) {
    LLF::XmlElement* image = assets->AddChild(u"image");
    image->AddAttribute(u"name", imageName);
    image->AddAttribute(u"src", u"#scenefolder;" + imageName);
    image->AddAttribute(u"cells", WString(u"1"));
    image->AddAttribute(u"loops", WString(u"1"));
    return image;
}

// An invisible (renderable "false") control at the origin. Without a LevelBase the size is 0,0.
LLF::XmlElement* AddPlane(LLF::XmlElement* parent, const WString& name, LLF::Point size) {
    LLF::XmlElement* plane = parent->AddChild(u"control");
    plane->AddAttribute(u"name", name);
    plane->AddAttribute(u"pos", WString(u"0,0"));
    plane->AddAttribute(u"size", LLF::ToString(size));
    plane->AddAttribute(u"renderable", WString(u"false"));
    return plane;
}

} // namespace

// Trace: "raw/03_ring--150.png" is cut after the last slash to "03_ring--150.png", then after the
// last '_' to "ring--150.png", then before the last dot to "ring--150", and finally becomes
// "Ring--150". Because the cut is at the last '_', "04_old_ship.png" yields "Ship". Only an ASCII
// first letter is upper-cased.
WString SceneLayerBaseName(const WString& fileName) {
    WString name = fileName;
    const size_t slash = name.find_last_of(u"/\\");
    if (slash != WString::npos)
        name = name.substr(slash + 1);
    const size_t underscore = name.rfind(u'_');
    if (underscore != WString::npos)
        name = name.substr(underscore + 1);
    const size_t dot = name.rfind(u'.');
    if (dot != WString::npos)
        name = name.substr(0, dot);
    if (!name.empty() && name[0] >= u'a' && name[0] <= u'z')
        name[0] = char16_t(name[0] - u'a' + u'A');
    return name;
}

bool CreateScene(const WString& inputFolder, const WString& outputFolder, const WString& sceneFolder) {
    // Both folders get a trailing separator here. Every later path is the folder plus a bare file
    // name.
    const WString input = WithSeparator(LLF::NormalizePath(inputFolder));
    const WString output = WithSeparator(LLF::NormalizePath(outputFolder));
    const WString loadFolder = sceneFolder.empty() ? output : WithSeparator(LLF::NormalizePath(sceneFolder));
    if (!LLF::OS_DirExists(input)) {
        Log(u"Error: createscene: no layers folder " + Quoted(input) + u".");
        return false;
    }
    // Compares the resolved folders, so another spelling of the input folder is refused as well.
    if (SameFolder(input, output)) {
        Log(u"Error: createscene: the scene folder must not be the layers folder " + Quoted(input) + u".");
        return false;
    }

    // Name order, so that the layer numbers do not depend on the file system.
    LLF::WStringList all = LLF::OS_ListFiles(input + u"*");
    // Sorts by plain character-code comparison of the names.
    std::sort(all.begin(), all.end());
    Log(u"Scene files found:");
    std::vector<WString> files;
    for (const WString& name : all) {
        Log(name);
        if (IsPictureFile(name))
            files.push_back(name);
        else
            Log(u"Warning: createscene skips " + Quoted(name) + u": not a picture.");
    }

    // The document is built as root > game > vars/var, scene > view, animations and resources, and
    // assets > SceneAssets. The loops below only append to these elements.
    LLF::XmlDoc doc;
    LLF::XmlElement* game = doc.GetRoot()->AddChild(u"game");
    LLF::XmlElement* var = game->AddChild(u"vars")->AddChild(u"var");
    var->AddAttribute(u"name", WString(u"scenefolder"));
    var->AddAttribute(u"value", loadFolder);
    LLF::XmlElement* scene = game->AddChild(u"scene");
    LLF::XmlElement* view = scene->AddChild(u"view");
    scene->AddChild(u"animations");
    LLF::XmlElement* resources = scene->AddChild(u"resources");
    LLF::XmlElement* assets = game->AddChild(u"assets")->AddChild(u"SceneAssets");
    Log(u"Analyzing files...");

    // Layers are kept in the order they are read, and that is also the order in which they are
    // saved. counter stays 0 without a LevelBase, so the first layer is then id_1; with one it is
    // set to 1, so the first layer becomes id_2.
    std::vector<Layer> layers;
    int counter = 0;
    LLF::Point pictureSize(0, 0);
    LLF::XmlElement* objectsParent = nullptr;
    // The search runs from the back, so the last file in name order whose base name is "LevelBase"
    // becomes the background. Any other such file goes through the loop as an ordinary layer.
    auto base = std::find_if(files.rbegin(), files.rend(),
                             [](const WString& f) { return SceneLayerBaseName(f) == u"LevelBase"; });
    if (base == files.rend()) {
        Log(u"Warning: No LevelBase image in Scene.");
        objectsParent = view->AddChild(u"control");
        objectsParent->AddAttribute(u"name", WString(u"ObjectsKeeper"));
        objectsParent->AddAttribute(u"pos", WString(u"0,0"));
        objectsParent->AddAttribute(u"size", WString(u"800,600"));
        objectsParent->AddAttribute(u"renderable", WString(u"false"));
    } else {
        const WString path = input + *base;
        // std::next(base).base() is the forward iterator of the same element. path was copied
        // first, and base is not used after the erase.
        files.erase(std::next(base).base());
        counter = 1;
        const WString imageName = u"scene_image_1.jpg";
        const WString id = u"id_1";
        // The background is neither trimmed nor checked for visible pixels. If it cannot be read,
        // false is returned before anything has been written.
        std::unique_ptr<LLF::Image> picture = OpenPicture(path);
        if (!picture)
            return false;
        pictureSize = LLF::Point(int(picture->GetWidth()), int(picture->GetHeight()));
        objectsParent = view->AddChild(u"staticimage");
        objectsParent->AddAttribute(u"name", id);
        objectsParent->AddAttribute(u"imageName", imageName);
        objectsParent->AddAttribute(u"pos", WString(u"0,0"));
        LLF::XmlElement* object = resources->AddChild(u"object");
        object->AddAttribute(u"id", id);
        object->AddAttribute(u"type", WString(u"background"));
        object->AddAttribute(u"text", WString(u"LevelBase"));
        object->AddAttribute(u"dims", LLF::ToString(pictureSize));
        AddImageAsset(assets, imageName);
        layers.push_back({std::move(picture), imageName});
    }
    // Both planes are added before the layer loop, so in objectsParent the back plane comes before
    // every layer control.
    AddPlane(view, u"id_frontplane", pictureSize);
    AddPlane(objectsParent, u"id_backplane", pictureSize);

    // Files are walked from last to first, so the last name in the sorted order gets the lowest
    // free number.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const WString path = input + *it;
        const WString baseName = SceneLayerBaseName(*it);
        const bool jpeg = baseName.find(u"--Jpeg") != WString::npos;
        std::unique_ptr<LLF::Image> picture = OpenPicture(path);
        if (!picture)
            return false;
        // The visible part of the layer; a JPEG layer keeps its whole picture.
        LLF::Rect area(0, 0, int(picture->GetWidth()), int(picture->GetHeight()));
        if (picture->GetFormat() == LLF::IMGFORMAT_R8G8B8A8) {
            bool visible = false;
            if (jpeg) {
                LLF::Canvas probe;
                // A JPEG layer is trimmed on a Canvas copy, so the picture that is saved stays
                // uncut. A failed copy counts as no visible pixel.
                visible = probe.CopyFrom(*picture) && probe.Trim(area, false);
            } else {
                visible = picture->Trim(area, false);
            }
            if (!visible) {
                Log(u"Warning: createscene skips " + Quoted(*it) + u": it has no visible pixel.");
                continue;
            }
        }

        // The counter grows only for layers that are kept, so skipped layers leave no gaps: with a
        // background, the second kept layer is "scene_image_3.png" with id "id_3".
        const WString n = LLF::ToString(++counter);
        const WString imageName = u"scene_image_" + n + (jpeg ? u".jpg" : u".png");
        const WString id = u"id_" + n;
        LLF::XmlElement* image = objectsParent->AddChild(u"staticimage");
        image->AddAttribute(u"name", id);
        image->AddAttribute(u"imageName", imageName);
        // The trimmed area's top-left corner is its position, so the cut picture stays where it
        // was in the full layer.
        image->AddAttribute(u"pos", LLF::ToString(LLF::Point(area.x, area.y)));
        image->AddAttribute(u"doAlphaPixelCheck", WString(u"true"));

        // Only the first "--" splits the name. "Ring--150" gives type "150" and text "Ring".
        // "Tree--Jpeg" and "Tree--0" keep type "staticobj" with text "Tree". Blanks inside the
        // type are removed, so "--1 5" gives "15".
        WString type = u"staticobj";
        WString text = baseName;
        const size_t dashes = baseName.find(u"--");
        if (dashes != WString::npos) {
            const WString given = RemoveBlanks(baseName.substr(dashes + 2));
            if (given != u"Jpeg" && given != u"0")
                type = given;
            text = baseName.substr(0, dashes);
        }
        LLF::XmlElement* object = resources->AddChild(u"object");
        object->AddAttribute(u"id", id);
        object->AddAttribute(u"type", type);
        object->AddAttribute(u"text", text);
        object->AddAttribute(u"dims", LLF::ToString(LLF::Point(area.width, area.height)));
        AddImageAsset(assets, imageName);
        layers.push_back({std::move(picture), imageName});
    }

    // Everything was read: now write, pictures first and the scene description last.
    LLF::OS_CreateDirTree(output);
    if (!LLF::OS_DirExists(output)) {
        Log(u"Error: createscene: can't create the scene folder " + Quoted(output) + u".");
        return false;
    }
    // Saving stops at the first picture that fails, so pictures saved before it stay on disk while
    // "scene.xml" is never written.
    for (const Layer& layer : layers) {
        if (!LLF::ImagesManager::GetInstance().SaveImage(layer.image.get(), output + layer.fileName)) {
            Log(u"Error: Can't save image file " + Quoted(output + layer.fileName));
            return false;
        }
    }
    if (!doc.Save(output + u"scene.xml")) {
        Log(u"Error: createscene: can't write " + Quoted(output + u"scene.xml") + u".");
        return false;
    }
    Log(u"Scene export complete.");
    return true;
}

// Takes the words at GetWord positions 2 and 3. Errors are reported by CreateScene's own log
// lines, and its result is dropped. The empty sceneFolder makes the "scenefolder" variable equal
// to the output folder.
void CreateSceneCommand(const WString& line) {
    const WString input = HLF::GetWord(line, 2);
    if (input.empty()) {
        Log(u"Command createscene use: createscene raw_scene_images_folder [scene_folder]");
        return;
    }
    WString output = HLF::GetWord(line, 3);
    if (output.empty()) {
        // Only '/' is stripped and searched for here. "raw/harbour/" becomes "raw/harbour", and
        // the output folder becomes "scenes/harbour/".
        WString name = LLF::NormalizePath(input);
        while (!name.empty() && name.back() == u'/')
            name.pop_back();
        const size_t slash = name.rfind(u'/');
        output = u"scenes/" + (slash == WString::npos ? name : name.substr(slash + 1)) + u"/";
    }
    CreateScene(input, output);
}

} // namespace RR
