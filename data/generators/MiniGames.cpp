#include "Jobs.h"
namespace art {
void AddMiniGameJobs(Jobs&) {}
} // namespace art
