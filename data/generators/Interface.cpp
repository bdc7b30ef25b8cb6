#include "Jobs.h"
namespace art {
void AddInterfaceJobs(Jobs&) {}
} // namespace art
