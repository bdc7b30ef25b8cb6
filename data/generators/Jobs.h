// The generator's units of work. Each job writes its own files, so jobs run in parallel and the
// output does not depend on their order.
#pragma once

#include "Paint.h"

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Job {
    std::string name;
    std::function<void(Out&)> run;
};
using Jobs = std::vector<Job>;

void AddSceneJobs(Jobs& jobs);
// One line per hidden-object scene written so far: objects, the range of their visible
// fractions, their sizes and the largest overlap of two different objects' silhouettes.
std::string FairnessReport();
void AddInterfaceJobs(Jobs& jobs);
void AddMenuMapJobs(Jobs& jobs);
void AddMiniGameJobs(Jobs& jobs);
void AddAudioJobs(Jobs& jobs);

// Overview pictures for people: one per group, drawn from the files already written.
void WriteSheets(const Out& out, const std::string& dir);

} // namespace art
