#include "Jobs.h"
namespace art {
void AddAudioJobs(Jobs&) {}
} // namespace art
