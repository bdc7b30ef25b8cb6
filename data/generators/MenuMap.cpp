#include "Jobs.h"
namespace art {
void AddMenuMapJobs(Jobs&) {}
} // namespace art
