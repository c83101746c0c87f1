#pragma once
// Which vector instructions a context's shadows are blurred with. The widest the processor has are used (found at run time; the build
// targets the baseline); a narrower limit makes the narrower paths run on
// any processor, so that they can be checked against the wide ones. Every
// path gives the same bytes.

namespace platform {

enum class ShadowInstructions {
    Baseline,  // SSE2 where the build has it, else plain C++
    AVX2,
    AVX512,  // AVX-512 F and BW
};

// The widest set this processor offers that the build has paths for (AVX2
// at most in a build without the AVX-512 paths).
ShadowInstructions widestShadowInstructions();
// The set in use: the widest, or the limit when it is narrower. Process-wide.
ShadowInstructions shadowInstructions();
void setShadowInstructionsLimit(ShadowInstructions limit);

} // namespace platform
