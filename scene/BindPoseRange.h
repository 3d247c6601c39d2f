// What the bind poses holding one node have held as its matrix, summed up so that a pose can
// tell whether another bind pose holds the node with another matrix without visiting every
// pose that holds it (thousands of bind poses may hold one node).
//
// Per element it keeps the least and the greatest value seen, each with the index among the
// node's links of a pose that held it. Values only gather: a matrix that changes or leaves
// stays counted, so a matrix within the tolerance of both bounds of every element is within it
// of every matrix the poses hold now. A bound the matrix is beyond answers only when the pose
// at its link still holds another matrix and counts; the owner surveys the poses otherwise.
#pragma once

#include "foundation/Matrix4d.h"

#include <cmath>
#include <cstdint>

namespace kit
{

class BindPoseRange
{
public:
    static constexpr int32_t kNoLink = -1;
    // The tolerance of Matrix4d's equality, element by element.
    static constexpr double kTolerance = 1e-6;

    enum class Verdict
    {
        AllWithin,
        Differs,
        Unsure,
    };

    BindPoseRange() { Clear(); }

    void Clear();
    // A NaN element is within the tolerance of every value, so it widens nothing. With
    // replaceOnTie the link replaces the one kept for a bound the value equals.
    void Add(const Matrix4d& matrix, int32_t link, bool replaceOnTie = false);

    // AllWithin when the matrix is within the tolerance of both bounds of every element;
    // Differs when holderDiffers(link) confirms it for the link of a bound it is beyond (the
    // pose there counts and holds another matrix); Unsure when no such link confirms it.
    template <class HolderDiffers>
    Verdict Judge(const Matrix4d& matrix, HolderDiffers&& holderDiffers) const
    {
        const double* values = matrix.Data();
        const double* const bounds[] = {low_, high_};
        const int32_t* const links[] = {lowLinks_, highLinks_};
        bool unsure = false;
        int32_t askedLink = kNoLink;
        for (int e = 0; e < 16; ++e)
            for (int side = 0; side < 2; ++side)
            {
                const int32_t link = links[side][e];
                // The test of Matrix4d's equality; NaN on either side is never beyond.
                if (!(std::fabs(bounds[side][e] - values[e]) > kTolerance) ||
                    (unsure && link == askedLink))
                    continue;
                if (link != kNoLink && holderDiffers(link))
                    return Verdict::Differs;
                unsure = true;
                askedLink = link;
            }
        return unsure ? Verdict::Unsure : Verdict::AllWithin;
    }

private:
    // Apart from the links, so that a range stays small: nodes in many bind poses own one.
    double low_[16];
    double high_[16];
    int32_t lowLinks_[16];
    int32_t highLinks_[16];
};

} // namespace kit
