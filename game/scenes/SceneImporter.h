#pragma once
// Turns a folder of layered pictures, exported one layer per file from a painting program, into a
// scene folder: "scene.xml" and one picture per layer, each cut down to its visible pixels.
//
// Layer files are "NN_<name>.<ext>", taken in name order; the lower NN, the nearer the viewer
// (layers are added from the last file to the first, so the first ends up on top). The base name
// is the part after the last "_" without the extension, first letter upper-cased:
//   "LevelBase"         the background (saved whole as "scene_image_1.jpg"; object type
//                       "background"), parent of every other layer. Without one the layers go
//                       into a plain control "ObjectsKeeper".
//   "<Name>--<weight>"  a findable object of that weight, text <Name>
//   "<coins>--gold"     hidden gold, text <coins>
//   "<Name>"            scenery ("staticobj")
//   "<Name>--Jpeg"      scenery saved whole as JPEG (other layers are trimmed and saved as PNG)
// Every layer N becomes "scene_image_<N>" with control and object id "id_<N>"; the planes
// "id_frontplane" (above everything) and "id_backplane" (just above the background) are added
// for the scenes' own pictures. Image sources are written as "#scenefolder;<file>", with
// "scenefolder" declared in "vars" as the folder the game loads the scene from.
//
// Safety: the input folder is only read, and an output folder that is the input folder (by any
// name) is refused. Files that are not pictures are skipped with a warning, as are layers without
// a visible pixel. Every layer is read and cut before anything is written, so an unreadable layer
// (one "Error: Can't open image file" line) leaves the output untouched; the pictures are saved
// next and "scene.xml" last, atomically, so a failed picture save never leaves a new "scene.xml"
// behind.
#include "engine/core/Types.h"

namespace RR {

// The base name of a layer file as described above.
LLF::WString SceneLayerBaseName(const LLF::WString& fileName);

// Builds the scene of inputFolder into outputFolder (created when missing). sceneFolder is the
// folder the game will load the scene from, relative to its data folder ("scenes/harbour/");
// empty: the output folder as given. False, with an error line, when nothing was written.
bool CreateScene(const LLF::WString& inputFolder, const LLF::WString& outputFolder,
                 const LLF::WString& sceneFolder = {});

// The console command "createscene <layers folder> [<scene folder>]": the scene folder defaults to
// "scenes/<name of the layers folder>/" in the data folder. Without arguments it prints its use.
void CreateSceneCommand(const LLF::WString& line);

} // namespace RR
