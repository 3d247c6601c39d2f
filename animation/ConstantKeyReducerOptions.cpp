/*
 * Sets the defaults the reducers share, and swaps one channel's tolerance and band for the life of
 * a scope.
 */
#include "animation/ConstantKeyReducerOptions.h"

namespace kit
{

void ConstantKeyReducerOptions::ResetOptions(bool keyStorageLevel)
{
    // At the curve level each default passes through float, so 0.009 becomes its nearest
    // single-precision value. The key-storage level keeps the double and sets floatBand, so that
    // Run rounds the band it builds.
    const auto defaultOf = [keyStorageLevel](double value)
    { return keyStorageLevel ? value : double(float(value)); };
    tolerance_ = defaultOf(0.009);
    // Brings the reduction back to its member defaults (keep flags off, autoKeysOnly on) before
    // the band is written over it.
    reduction_ = ConstantKeyReduction();
    reduction_.valueTolerance = defaultOf(0.009);
    reduction_.floatBand = keyStorageLevel;
    precisions_.translation = defaultOf(9e-5);
    precisions_.rotation = defaultOf(0.009);
    precisions_.scaling = defaultOf(0.004);
    precisions_.other = defaultOf(0.009);
}

ConstantKeyReducerOptions::ChannelBand::ChannelBand(ConstantKeyReducerOptions& options, double band)
    : options_(options), savedTolerance_(options.tolerance_),
      savedBand_(options.reduction_.valueTolerance)
{
    // Tolerance and band both take the channel's value. The destructor restores the saved pair, so
    // the next channel starts from the originals.
    options_.tolerance_ = band;
    options_.reduction_.valueTolerance = band;
}

ConstantKeyReducerOptions::ChannelBand::~ChannelBand()
{
    options_.tolerance_ = savedTolerance_;
    options_.reduction_.valueTolerance = savedBand_;
}

} // namespace kit
