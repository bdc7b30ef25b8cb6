/*
 * Reads the processor's identity and features through CPUID on x86 builds and measures its clock
 * speed with the timestamp counter on request; other builds only log that nothing can be detected.
 * The constructor queries the vendor leaf, the signature and feature leaf, then the extended
 * leaves for the 3DNow! bits and the brand string. Dump formats the stored fields, and GetSpeed
 * caches its measurement in speed_.
 */
#include "engine/core/CPU.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <chrono>
#include <cstring>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define LLF_HAVE_CPUID 1
#endif

namespace LLF {

CPU::CPU() {
#ifdef LLF_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d)) {
        Log::GetInstance().PrintLine(
            u"Processor doesn't support CPUID instruction. Features can't be detected.");
        return;
    }
    char vendor[13] = {};
    // The vendor string lies in EBX, EDX, ECX in that order; the zeroed 13th byte terminates it.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor_ = vendor;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        // Signature 0x000306C3 gives stepping 3, base model 0xC, family 6, and the extended-model
        // nibble 3 then raises the model to 0x3C.
        stepping_ = int(a & 0xF);
        model_ = int((a >> 4) & 0xF);
        family_ = int((a >> 8) & 0xF);
        // Extended family and model, as processors since the mid-2000s report them.
        if (family_ == 0xF)
            family_ += int((a >> 20) & 0xFF);
        if (family_ >= 0x6)
            model_ += int(((a >> 16) & 0xF) << 4);
        if (d & (1u << 4))
            features_ |= CPU_FEATURE_RDTSC;
        if (d & (1u << 23))
            features_ |= CPU_FEATURE_MMX;
        if (d & (1u << 22))
            features_ |= CPU_FEATURE_MMX_EXT;
        if (d & (1u << 25))
            features_ |= CPU_FEATURE_SSE;
        if (d & (1u << 26))
            features_ |= CPU_FEATURE_SSE2;
    }
    // Leaf 0x80000000 returns the highest extended leaf, so a larger value means at least one
    // extended leaf exists.
    unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
    if (maxExt > 0x80000000u) {
        if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
            if (d & (1u << 31))
                features_ |= CPU_FEATURE_3DNOW;
            if (d & (1u << 30))
                features_ |= CPU_FEATURE_3DNOW_EXT;
        }
        if (maxExt >= 0x80000004u) {
            char brand[49] = {};
            // Leaves 0x80000002 to 0x80000004 each hold 16 brand characters, 48 in all, with the
            // last byte left zero.
            for (unsigned leaf = 0; leaf < 3; ++leaf) {
                unsigned r[4];
                __get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]);
                std::memcpy(brand + leaf * 16, r, 16);
            }
            brand_ = brand;
        } else {
            brand_ = "Brand could not be detected.";
        }
    }
#else
    Log::GetInstance().PrintLine(u"Processor doesn't support CPUID instruction. Features can't be detected.");
#endif
}

WString CPU::Dump() const {
    static const char* kNames[] = {"RDTSC ", "MMX ",  "MMX_EXT ", "3DNOW! ", "3DNOW!EXT ",
                                   "SSE ",   "SSE2 ", "SSE3 ",    "HT ",     "AltiVec "};
    std::string s =
        Format("CPU: Vendor: %s Brand: %s Family: %d Model: %d Stepping: %d Features: ", vendor_.c_str(),
               brand_.c_str(), family_, model_, stepping_);
    // Bit n of features_ is printed as kNames[n].
    for (int bit = 0; bit < 10; ++bit)
        if (features_ & (1u << bit))
            s += kNames[bit];
    return FromUtf8(s);
}

float CPU::GetSpeed() const {
    // Measured on first request only: it takes a quarter of a second.
    if (speed_ == 0.0f && (features_ & CPU_FEATURE_RDTSC)) {
#ifdef LLF_HAVE_CPUID
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        uint64_t t0 = __rdtsc();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        uint64_t t1 = __rdtsc();
        // Ticks over 250 ms divided by 250000 give ticks per microsecond, i.e. MHz: 750000000
        // ticks become 3000.
        speed_ = float(uint32_t(t1 - t0)) / 250000.0f;
#endif
    }
    return speed_;
}

} // namespace LLF
