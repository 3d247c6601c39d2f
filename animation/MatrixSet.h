// The thirteen pivot matrices a node's transform is composed with (their roles are the
// caller's), each with whether it is the identity (within 1e-6 per element).
#pragma once

#include "foundation/AffineMatrix.h"

namespace kit
{

class MatrixSet
{
public:
    static constexpr int kSlots = 13;

    MatrixSet() { Reset(); }
    // Every matrix the identity.
    void Reset();
    // Every slot counted as the identity again; the matrices keep their values.
    void ResetFlags();
    // Slots outside 0 .. 12 are ignored.
    void Store(int slot, const AffineMatrix& matrix);
    // The identity outside the slots.
    const AffineMatrix& At(int slot) const;
    bool IsIdentity(int slot) const { return slot < 0 || slot >= kSlots || identity_[slot]; }
    bool AllIdentity() const { return allIdentity_; }
    // All thirteen matrices equal within 1e-6.
    static bool Equal(const MatrixSet& a, const MatrixSet& b);

private:
    AffineMatrix matrices_[kSlots];
    bool identity_[kSlots];
    bool allIdentity_ = true;
};

} // namespace kit
