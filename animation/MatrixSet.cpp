/*
 * Holds thirteen matrices, a per-slot identity flag and a running all-identity flag. Store can
 * only lower the all-identity flag; only Reset or ResetFlags raises it again.
 */
#include "animation/MatrixSet.h"

namespace kit
{

void MatrixSet::Reset()
{
    for (AffineMatrix& matrix : matrices_)
        matrix.MakeIdentity();
    ResetFlags();
}

void MatrixSet::ResetFlags()
{
    for (bool& identity : identity_)
        identity = true;
    allIdentity_ = true;
}

void MatrixSet::Store(int slot, const AffineMatrix& matrix)
{
    if (slot < 0 || slot >= kSlots)
        return;
    matrices_[slot] = matrix;
    identity_[slot] = matrix == AffineMatrix::Identity;
    // Storing an identity matrix over a slot that was not the identity leaves allIdentity_ false.
    allIdentity_ = allIdentity_ && identity_[slot];
}

const AffineMatrix& MatrixSet::At(int slot) const
{
    return slot < 0 || slot >= kSlots ? AffineMatrix::Identity : matrices_[slot];
}

// Only the matrices are compared; the identity flags are not.
bool MatrixSet::Equal(const MatrixSet& a, const MatrixSet& b)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (a.matrices_[slot] != b.matrices_[slot])
            return false;
    return true;
}

} // namespace kit
