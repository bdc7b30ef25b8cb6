// The high-level framework library. Its modules live in the folders beside this file.
namespace HLF {
const char* FrameworkName() {
    return "HLF";
}
} // namespace HLF
