#pragma once
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"

#include <string>

namespace LLF {

enum CpuFeature {
    CPU_FEATURE_RDTSC = 1,
    CPU_FEATURE_MMX = 2,
    CPU_FEATURE_MMX_EXT = 4,
    CPU_FEATURE_3DNOW = 8,
    CPU_FEATURE_3DNOW_EXT = 16,
    CPU_FEATURE_SSE = 32,
    CPU_FEATURE_SSE2 = 64,
    CPU_FEATURE_SSE3 = 128,
    CPU_FEATURE_HT = 256,
    CPU_FEATURE_ALTIVEC = 512,
};

// The processor description written to the log at start-up, detected once.
class CPU : public Object, public Singleton<CPU> {
    LLF_OBJECT(CPU, Object)
public:
    WString Dump() const override;
    bool HasFeature(unsigned mask) const { return (features_ & mask) == mask; }
    const std::string& GetVendor() const { return vendor_; }
    const std::string& GetBrand() const { return brand_; }
    // Clock speed in MHz, measured from the time-stamp counter on first request.
    float GetSpeed() const;
    int GetFamily() const { return family_; }
    int GetModel() const { return model_; }
    int GetStepping() const { return stepping_; }

private:
    friend class Singleton<CPU>;
    CPU();
    std::string vendor_ = "VENDOR NOT DETECTED";
    std::string brand_ = "BRAND NOT DETECTED";
    int family_ = 0, model_ = 0, stepping_ = 0;
    unsigned features_ = 0;
    mutable float speed_ = 0.0f;
};

} // namespace LLF
