// The evaluator that composes node transforms from static values or from the curve nodes of
// the current stack's layers. At a finite time with a current stack, the considered layers are
// the unmuted ones that hold anything: the first of them replaces the local translation,
// rotation and scaling it animates, every later one blends onto them by its mode and weight
// (LayerBlending); a value no considered layer animates keeps its static value. Then come the
// node's limits, pivots, pre- and post-rotation, inherit type and, when asked, look-at and
// up-vector targets. Properties blend every unmuted layer onto zero once any of them animates
// the property.
#pragma once

#include "animation/FbxAnimEvaluator.h"

namespace kit
{

class FbxAnimEvalClassic : public ObjectClass<FbxAnimEvalClassic, FbxAnimEvaluator>
{
public:
    // Whether the layer holds a curve node for the property.
    bool HasCurveNodeInLayer(const PropertyRef& property, const FbxAnimLayer* layer);

    // The evaluator is never stored in files.
    void InitProperties(FbxObject* source) override;

    // Only for allocators.
    FbxAnimEvalClassic(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name)
    {
    }

protected:
    void EvaluateNodeState(NodeEvalRecord& record, FbxNode* node, TimeValue time,
                           FbxAnimStack* stack, int pivotSet, bool applyTargets) override;
    void EvaluatePropertyState(PropertyEvalRecord& record, const PropertyRef& property,
                               TimeValue time) override;

private:
    enum class BlendKind
    {
        kValues,
        kTranslation,
        kRotation,
        kScaling,
    };
    // A layer as blending reads it; kept until the animation graph changes.
    struct LayerState
    {
        FbxAnimLayer* layer;
        bool muted;
        bool holdsObjects;
        int32_t blendMode;
        uint64_t bypass;
        double weight; // percent
        // The layer's own "Weight" curve node in the layer, when the weight is animated.
        FbxAnimCurveNode* weightCurveNode;
        int32_t rotationAccumulation;
        int32_t scaleAccumulation;
    };

    // The stack's layers in order.
    const KitArray<LayerState>& LayersOf(FbxAnimStack* stack);
    void ComputeLocalTRS(NodeEvalRecord& record, FbxNode* node, TimeValue time,
                         FbxAnimStack* stack);
    // Whether the binding was made for this stack and animation graph, and the curve nodes
    // it copied channels from have kept them.
    static bool BindingCurrent(NodeEvalRecord::Binding& binding, const FbxAnimStack* stack);
    // Finds the curve nodes of the local translation, rotation and scaling in the first
    // considered layer with their channels, and whether any considered layer animates each.
    void BindFirstLayer(NodeEvalRecord::Binding& binding, const PropertyRef* const properties[3],
                        const KitArray<LayerState>& layers, int first);
    // The first layer's channels of the local translation (k 0), rotation (1) or scaling (2)
    // into values[0 .. count - 1], from the kept curve segments where they hold the time;
    // returns the leaving bits (Binding::leaving) of the channels whose segments end before
    // the ticks expected next.
    static unsigned EvaluateBoundChannels(NodeEvalRecord::Binding& binding, int k, double* values,
                                          TimeValue time, int64_t nextTicks);
    // Fetches ahead what the records likely evaluated next will read, in the stages of
    // EvaluationHintStage: the record's first line and the node's queried fields 10 evaluations
    // on; its settings and binding and the node's transform data 4 on; its results and the
    // curves leaving their kept segments 2 on; those curves' keys 1 on.
    static void FetchAhead(const AnimEvalStateCache::EvaluationHints& hints);
    // The record's node settings, read again after any node property was written.
    static const NodeEvalRecord::Settings& SettingsOf(NodeEvalRecord& record,
                                                      const FbxNode* node);
    // The record's global and local matrices from its local values; above: the parent's
    // record, null for a node without parent. The local matrix is the parent's inverse times
    // the global one; under a singular parent, which has no inverse, it is the matrix of the
    // node's own local values (what it is under the identity), look-at aside.
    void ComputeMatrices(NodeEvalRecord& record, FbxNode* node, const NodeEvalRecord* above,
                         TimeValue time, int pivotSet, bool applyTargets);
    // The global rotation that turns the node's X axis to the target at the translation.
    bool LookAtRotation(AffineMatrix& rotation, FbxNode* node, FbxNode* target,
                        const Vec4d& translation, TimeValue time, int pivotSet);
    // Blends the layer's curve node of the property onto values[0 .. count - 1]; false when the
    // layer holds none for it.
    bool BlendLayerCurveNode(double* values, int count, const PropertyRef& property,
                             const NodeEvalRecord* record, TimeValue time,
                             const LayerState& layer, BlendKind kind);
    double WeightAt(const LayerState& layer, TimeValue time);

    KitArray<LayerState> layers_;
    const FbxAnimStack* layersStack_ = nullptr;
    uint64_t layersVersion_ = 0;
};

} // namespace kit
