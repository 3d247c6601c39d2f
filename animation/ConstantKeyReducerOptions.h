// The options both constant key reducers share: the tolerance, the reduction's band and
// switches, and the precisions of the four kinds of channel that set the band of a channel.
#pragma once

#include "animation/ConstantKeyReduction.h"

namespace kit
{

class ConstantKeyReducerOptions
{
public:
    double Tolerance() const { return tolerance_; }
    void SetTolerance(double tolerance) { tolerance_ = tolerance; }
    double ValueBand() const { return reduction_.valueTolerance; }
    void SetValueBand(double band) { reduction_.valueTolerance = band; }
    bool KeepFirstAndLast() const { return reduction_.keepFirstAndLast; }
    void SetKeepFirstAndLast(bool on) { reduction_.keepFirstAndLast = on; }
    bool KeepOneKey() const { return reduction_.keepOneKey; }
    void SetKeepOneKey(bool on) { reduction_.keepOneKey = on; }
    void SetAutoKeysOnly(bool on) { reduction_.autoKeysOnly = on; }
    double PrecisionT() const { return precisions_.translation; }
    void SetPrecisionT(double precision) { precisions_.translation = precision; }
    double PrecisionR() const { return precisions_.rotation; }
    void SetPrecisionR(double precision) { precisions_.rotation = precision; }
    double PrecisionS() const { return precisions_.scaling; }
    void SetPrecisionS(double precision) { precisions_.scaling = precision; }
    double PrecisionOther() const { return precisions_.other; }
    void SetPrecisionOther(double precision) { precisions_.other = precision; }

protected:
    // The defaults: no first-and-last or one key kept, auto keys only. The curve level rounds
    // its default band and precisions to single precision; the key-storage level keeps them
    // exact and rounds the band it applies instead.
    void ResetOptions(bool keyStorageLevel);

    // Sets the tolerance and band of one channel for the scope's life, then restores them.
    class ChannelBand
    {
    public:
        ChannelBand(ConstantKeyReducerOptions& options, double band);
        ~ChannelBand();
        ChannelBand(const ChannelBand&) = delete;
        ChannelBand& operator=(const ChannelBand&) = delete;

    private:
        ConstantKeyReducerOptions& options_;
        double savedTolerance_;
        double savedBand_;
    };

    double tolerance_ = 0.0;
    ConstantKeyReduction reduction_;
    ChannelPrecisions precisions_;
};

} // namespace kit
